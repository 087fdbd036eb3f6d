/*
 * Keeps the yt-dlp in the user's data folder current and remembers when it last checked and how
 * that went. load() restores the last check from the store, checkIfDue() decides whether a new one
 * is needed, and updateNow() installs and passes the outcome to record(). A check that meets a
 * running save waits for the download service's change signal. load(), checkIfDue() and
 * updateNow() may resume after the object is gone, so they test a QPointer before touching members
 * again.
 */
#include "services/ytdlp/yt_dlp_updater.h"

#include "core/app_settings.h"
#include "core/ordered_json.h"
#include "core/preferences.h"
#include "services/downloads/download_service.h"
#include "services/ytdlp/yt_dlp_program.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

const QString YtDlpUpdater::storeKey = QStringLiteral("ytDlpUpdateCheckV1");

YtDlpUpdater::YtDlpUpdater(AppSettings &settings, DownloadService &downloads, PreferencesStore &store,
                           YtDlpInstaller::Release release, QObject *parent)
    : QObject(parent), m_settings(settings), m_downloads(downloads), m_store(store), m_release(std::move(release))
{
    // A check put off for a save runs once no save through yt-dlp does.
    connect(&m_downloads, &DownloadService::changed, this, [this] {
        // The flag is cleared before the check starts, so further change signals do not start it
        // again.
        if (m_waiting && !aSaveThroughYtDlpRuns()) {
            m_waiting = false;
            Async::spawn(checkIfDue());
        }
    });
}

// updateNow() holds its own reference to the signal, so it can still read it after this object is
// gone.
YtDlpUpdater::~YtDlpUpdater() { m_cancel->cancel(QStringLiteral("closing")); }

// A queued save counts although its yt-dlp has not started yet.
bool YtDlpUpdater::aSaveThroughYtDlpRuns() const
{
    const QList<Transfer::Ptr> all = m_downloads.tasks();
    return std::any_of(all.cbegin(), all.cend(), [](const Transfer::Ptr &t) {
        return t->kind == TransferKind::ytDlp
            && (t->state == TransferState::queued || t->state == TransferState::preparing || t->state == TransferState::downloading
                || t->state == TransferState::converting);
    });
}

QCoro::Task<> YtDlpUpdater::load()
{
    QPointer self(this);
    std::optional<QString> text;
    try {
        PreferencesStore *store = &m_store;
        text = co_await store->getString(storeKey);
    } catch (...) {
        co_return; // nothing known of earlier checks: one is due
    }
    if (!self || !text)
        co_return;
    const QJsonObject stored = QJsonDocument::fromJson(text->toUtf8()).object();
    // A missing or malformed value reads as 0 and leaves m_last unset, so a check is due.
    const qint64 at = qint64(stored.value(QStringLiteral("at")).toDouble());
    if (at > 0)
        self->m_last = Check{at, stored.value(QStringLiteral("outcome")).toString()};
    emit self->checked();
}

QCoro::Task<> YtDlpUpdater::record(Check check)
{
    // Set and announced before the write, so listeners see the outcome even when storing it fails.
    m_last = check;
    emit checked();
    try {
        PreferencesStore *store = &m_store;
        OrderedJson::Members members{{"at", check.at}, {"outcome", check.outcome}};
        co_await store->setString(storeKey, OrderedJson::object(members));
    } catch (...) {
        // Then the next start checks again, which does no harm.
    }
}

QCoro::Task<> YtDlpUpdater::checkIfDue()
{
    // With the environment variable set, path() never picks the installed copy, so updating it
    // would change nothing in use.
    if (m_checking || !m_settings.ytDlpAutoUpdate() || !qEnvironmentVariableIsEmpty("SONIVRA_YT_DLP"))
        co_return;
    if (aSaveThroughYtDlpRuns()) {
        m_waiting = true;
        co_return;
    }
    QPointer self(this);
    // Set before the first suspension: a second call made while load() waits returns at once.
    m_checking = true;
    if (!m_last)
        co_await load();
    if (!self)
        co_return;
    const QString ours = YtDlpProgram::installedPath();
    const bool haveOurs = QFileInfo(ours).isExecutable();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Without our copy a check is due whatever the last time was. A clock set back also makes it
    // due: last 5000, now 4000 gives -1000, which fails the first bound.
    if (haveOurs && m_last && now - m_last->at >= 0 && now - m_last->at < qint64(std::chrono::milliseconds(interval).count())) {
        m_checking = false;
        co_return;
    }
    try {
        co_await updateNow();
    } catch (...) {
        // Told by the check's outcome, on the settings page only.
    }
    if (self)
        self->m_checking = false;
}

QCoro::Task<YtDlpInstaller::Installed> YtDlpUpdater::updateNow()
{
    // Members needed after a suspension are copied to locals first, since `this` may be gone by
    // then.
    QPointer self(this);
    const CancelSignal::Ptr cancel = m_cancel;
    const YtDlpInstaller::Release from = m_release;
    const QString ours = YtDlpProgram::installedPath();
    QString current;
    if (QFileInfo(ours).isExecutable()) {
        try {
            current = co_await YtDlpProgram::versionOf(ours, cancel);
        } catch (...) {
            // One that does not answer is replaced whatever its version.
        }
    }
    // The time is taken before the install, and a failed check is recorded too, so it also counts
    // towards the interval.
    Check check{QDateTime::currentMSecsSinceEpoch(), {}};
    std::exception_ptr failure;
    YtDlpInstaller::Installed installed;
    try {
        const ProgressCallback unheard;
        installed = co_await YtDlpInstaller::install(from, unheard, cancel, current);
        check.outcome = (installed.replaced ? tr("Instalată versiunea %1") : tr("La zi (%1)")).arg(installed.release);
    } catch (...) {
        failure = std::current_exception();
        check.outcome = errorText(failure);
    }
    // A cancelled check leaves the earlier record in place. Other failures are recorded first and
    // then rethrown to the caller.
    if (self && !cancel->isCancelled())
        co_await self->record(check);
    if (failure)
        std::rethrow_exception(failure);
    co_return installed;
}
