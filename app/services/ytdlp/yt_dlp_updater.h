#pragma once

#include "core/cancel_signal.h"
#include "core/preferences.h"
#include "services/ytdlp/yt_dlp_installer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class AppSettings;
class DownloadService;

// Keeps a current yt-dlp without being asked: the first check after the window shows installs
// the verified release when Sonivra has none yet (a distribution's copy stays, and is used until
// ours answers), and a copy of ours is checked against the newest release at most once a day
// and replaced the same verified way. Never while a save through yt-dlp runs (the check waits
// until none does), never when the user turned it off or named his own yt-dlp. A failure is
// only told on the settings page, by the last check's outcome.
class YtDlpUpdater : public QObject {
    Q_OBJECT
public:
    struct Check {
        qint64 at = 0; // milliseconds since the epoch
        QString outcome; // what the settings page says of it
    };

    // The last check is kept in `store`.
    YtDlpUpdater(AppSettings &settings, DownloadService &downloads, PreferencesStore &store, YtDlpInstaller::Release release,
                 QObject *parent = nullptr);
    ~YtDlpUpdater() override;

    // Checks and installs when a check is due; a check that must wait for a save runs after it.
    QCoro::Task<> checkIfDue();
    // Installs the newest release now, verified, unless the copy of ours already is it (for a
    // page whose step failed in a way a newer yt-dlp may mend). Throws the install's failure.
    QCoro::Task<YtDlpInstaller::Installed> updateNow();
    std::optional<Check> lastCheck() const { return m_last; }
    // Reads what the last check said (for the settings page before any check of this run).
    QCoro::Task<> load();

    static constexpr std::chrono::hours interval{24};
    static const QString storeKey;

signals:
    void checked();

private:
    bool aSaveThroughYtDlpRuns() const;
    QCoro::Task<> record(Check check);

    AppSettings &m_settings;
    DownloadService &m_downloads;
    PreferencesStore &m_store;
    YtDlpInstaller::Release m_release;
    std::optional<Check> m_last;
    bool m_checking = false;
    bool m_waiting = false; // for the saves through yt-dlp to end
    CancelSignal::Ptr m_cancel = CancelSignal::make();
};
