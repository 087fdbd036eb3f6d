#pragma once

#include "core/cancel_signal.h"
#include "core/ordered_json.h"
#include "core/preferences.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class ApiClient;

// A song the backend made: its title and the remote address it plays from (which identifies it).
struct GeneratedSong {
    QString title;
    QString url;
    bool operator==(const GeneratedSong &) const = default;
};

// Asks the backend for sung songs ("v29": from a lyric, a title and a style) and covers ("v37":
// a lyric sung on the melody of an audio reference), and follows the job until its songs are
// ready. An accepted job is kept as the pending song ("pendingSongV1") so it can be followed
// again later, also after a restart. The record names the project the song is for, so the
// songs find their project again whatever became of its title or lyric.
class MusicService {
    Q_DECLARE_TR_FUNCTIONS(MusicService)

public:
    using Status = std::function<void(const QString &)>;
    // Takes a finished job's songs into their project. The job stays pending until it has
    // completed: when it throws, the songs can be fetched again with `resume`.
    using Keep = std::function<QCoro::Task<>(QList<GeneratedSong>)>;

    // `client`: the backend (none: the application's).
    // The pending song and the session keys are kept in `store`; both outlive the service.
    MusicService(ApiClient &client, PreferencesStore &store);

    QCoro::Task<std::optional<QJsonObject>> pending();
    // `projectId`: the saved project the songs are for (kept in the pending record as "projectId").
    QCoro::Task<QList<GeneratedSong>> createSong(QString lyrics, Status status, QString style, QString title,
                                                 QString projectId = {}, Keep keep = {});
    QCoro::Task<QList<GeneratedSong>> createCover(QString lyrics, Status status, QString referenceUrl, QString projectId = {},
                                                  Keep keep = {});
    QCoro::Task<QList<GeneratedSong>> resume(Status status, Keep keep = {});
    // Stops following; the pending song stays.
    void cancel();
    QCoro::Task<> dismissPending();

    // The steps, open for their tests.
    static QList<GeneratedSong> coverSongsOf(const QJsonValue &value);
    static QList<GeneratedSong> sunoSongsOf(const QJsonValue &reply);

    // Between status requests, and how long one following lasts.
    std::chrono::milliseconds pollInterval{8000};
    std::chrono::milliseconds followLimit{360000};

private:
    QCoro::Task<QString> _ensureKey(CancelSignal::Ptr signal);
    QCoro::Task<QString> _register(CancelSignal::Ptr signal);
    QCoro::Task<> _absorbKey(QJsonValue reply);
    // `kept`: the record is in the store, so the following may stop and be resumed later.
    QCoro::Task<QList<GeneratedSong>> _poll(QJsonObject record, Status status, CancelSignal::Ptr signal, Keep keep, bool kept = true);
    QCoro::Task<QList<GeneratedSong>> _checkStatus(QString taskId, CancelSignal::Ptr signal);
    QCoro::Task<QList<GeneratedSong>> _v37Status(QString token, QString taskId, QString sessionId, CancelSignal::Ptr signal);
    // Whether the record could be kept.
    QCoro::Task<bool> writePending(QString record);
    // Keeps the record and follows the job; a job the backend accepted is followed even when the
    // record cannot be kept (the user is told it will not survive a restart).
    QCoro::Task<QList<GeneratedSong>> keepAndFollow(OrderedJson::Members record, Status status, CancelSignal::Ptr signal, Keep keep);
    // The job's songs are kept: its record goes, unless it is another job's by now.
    static QCoro::Task<> forget(PreferencesStore &store, QString taskId);
    CancelSignal::Ptr freshSignal();

    ApiClient &m_client;
    PreferencesStore &m_store;
    std::optional<QString> m_key;
    CancelSignal::Ptr m_cancel = CancelSignal::make();
};
