/*
 * Tells the user through the desktop which transfers ended while the window was not active. Each
 * ending is added to a list and restarts a timer; when the timer runs out, flush turns the whole
 * list into one notice, so a burst of downloads does not become a burst of notifications. Pressing
 * the notice's button comes back through the notifier and calls openFolder, if one is set.
 */
#include "services/desktop/transfer_notices.h"

#include "core/app_settings.h"
#include "services/desktop/notifier.h"
#include "services/downloads/download_service.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace {
const QString openFolderKey = QStringLiteral("open-folder");
constexpr int namesShown = 5;

} // namespace

TransferNotices::TransferNotices(DownloadService &downloads, AppSettings &settings, Notifier &desktop, QObject *parent)
    : QObject(parent), m_settings(settings), m_desktop(desktop)
{
    // Asked when a transfer ends, not when the notice is shown: returning to the window in between
    // does not cancel endings already gathered.
    windowActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    m_gather.setSingleShot(true);
    connect(&m_gather, &QTimer::timeout, this, &TransferNotices::flush);
    connect(&downloads, &DownloadService::ended, this, &TransferNotices::ended);
    connect(&desktop, &Notifier::actionInvoked, this, [this](uint, const QString &key) {
        // Only our own notifications carry this key.
        if (key == openFolderKey && openFolder)
            openFolder();
    });
}

void TransferNotices::ended(const Transfer::Ptr &t)
{
    // A preview is for listening inside the window, not a file the user asked for.
    if (t->kind == TransferKind::youtubePreview || !m_settings.notifyTransfers() || (windowActive && windowActive()))
        return;
    // A finished file goes by its name on disk; anything else keeps the transfer's own name.
    const QString fileName = t->path && t->state == TransferState::done ? QFileInfo(*t->path).fileName() : t->name;
    // Having an error at all, even an empty text, is what marks a failure. A failed transfer
    // without a message therefore stores an empty string, not nullopt.
    m_gathered.append({fileName, t->state == TransferState::failed ? std::optional<QString>(t->error.value_or(QString())) : std::nullopt});
    // Starting a running timer restarts it, so the notice waits for a pause after the latest
    // ending.
    m_gather.start(gatherFor);
}

void TransferNotices::flush()
{
    // Takes the list and leaves it empty, so later endings start a new batch and none is told
    // twice.
    const QList<Ending> endings = std::exchange(m_gathered, {});
    if (endings.isEmpty())
        return;
    // One failure among several endings is enough to give the whole notice the error category.
    const bool anyFailed = std::any_of(endings.begin(), endings.end(), [](const Ending &e) { return e.error.has_value(); });
    Notifier::Notice notice{summary(endings), body(endings), {openFolderKey, tr("Deschide folderul")},
                                        anyFailed ? QStringLiteral("transfer.error") : QStringLiteral("transfer.complete")};
    m_desktop.show(notice);
}

QString TransferNotices::summary(const QList<Ending> &endings)
{
    if (endings.size() == 1)
        return endings.first().fileName;
    return tr("%n descărcări s-au încheiat", "", int(endings.size()));
}

// A single ending gets its error or a fixed sentence, since summary already carries its name. For
// several, 7 endings with 2 failures give a line counting 5 and 2, then the first 5 names with
// their marks, then a line for the remaining 7 - 5 = 2.
QString TransferNotices::body(const QList<Ending> &endings)
{
    if (endings.size() == 1) {
        const Ending &e = endings.first();
        return e.error ? *e.error : tr("Salvat în folderul Sonivra");
    }
    const auto failed = std::count_if(endings.begin(), endings.end(), [](const Ending &e) { return e.error.has_value(); });
    const auto saved = endings.size() - failed;
    QStringList counts;
    // A count of zero is left out, so the first line has no stray comma.
    if (saved > 0)
        counts << tr("%n salvate în folderul Sonivra", "", int(saved));
    if (failed > 0)
        counts << tr("%n eșuate", "", int(failed));
    QStringList lines{counts.join(QStringLiteral(", "))};
    for (qsizetype i = 0; i < endings.size() && i < namesShown; ++i)
        lines << (endings[i].error ? QStringLiteral("✗ ") : QStringLiteral("✓ ")) + endings[i].fileName;
    if (endings.size() > namesShown)
        lines << tr("și încă %1").arg(endings.size() - namesShown);
    return lines.join(u'\n');
}
