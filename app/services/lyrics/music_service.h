#pragma once

#include "core/cancel_signal.h"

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
// again later, also after a restart.
class MusicService {
public:
    using Status = std::function<void(const QString &)>;

    // `client`: the backend (none: the application's).
    explicit MusicService(ApiClient *client = nullptr);

    QCoro::Task<std::optional<QJsonObject>> pending();
    QCoro::Task<QList<GeneratedSong>> createSong(QString lyrics, Status status, QString style, QString title);
    QCoro::Task<QList<GeneratedSong>> createCover(QString lyrics, Status status, QString referenceUrl);
    QCoro::Task<QList<GeneratedSong>> resume(Status status);
    // Stops following; the pending song stays.
    void cancel();
    QCoro::Task<> dismissPending();

    // The steps, open for their tests.
    static QList<GeneratedSong> _coverSongs(const QJsonValue &value);
    static QList<GeneratedSong> _sunoSongs(const QJsonValue &reply);

    // Between status requests, and how long one following lasts.
    std::chrono::milliseconds pollInterval{8000};
    std::chrono::milliseconds followLimit{360000};

private:
    QCoro::Task<QString> _ensureKey(CancelSignal::Ptr signal);
    QCoro::Task<QString> _register(CancelSignal::Ptr signal);
    QCoro::Task<> _absorbKey(QJsonValue reply);
    QCoro::Task<QList<GeneratedSong>> _poll(QJsonObject record, Status status, CancelSignal::Ptr signal);
    QCoro::Task<QList<GeneratedSong>> _checkStatus(QString taskId, CancelSignal::Ptr signal);
    QCoro::Task<QList<GeneratedSong>> _v37Status(QString token, QString taskId, QString sessionId, CancelSignal::Ptr signal);
    QCoro::Task<> writePending(QString record);
    CancelSignal::Ptr freshSignal();

    ApiClient &m_client;
    std::optional<QString> m_key;
    CancelSignal::Ptr m_cancel = CancelSignal::make();
};
