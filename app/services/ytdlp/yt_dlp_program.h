#pragma once

#include "core/cancel_signal.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// The yt-dlp program itself: which one runs, running it, and what the settings page shows of it
// (its version, updating a standalone release in place, never on its own).
namespace YtDlpProgram {

// The program: $SONIVRA_YT_DLP, else the current release installed for this user, else one
// beside our program, else one on PATH.
QString path();
// Where "Instalează yt-dlp actual" puts the release: the user's data folder.
QString installedPath();

// The browser whose cookies every run that reads a site passes on (empty: none); set by whoever
// holds the user's settings.
void useCookiesFrom(const QString &browser);
// What a run that reads a site adds to its arguments: the cookies, when chosen.
QStringList siteArguments();

// What a run may take besides its overall time: a silence (nothing written) and an output size.
struct Bounds {
    std::optional<std::chrono::milliseconds> silence;
    qint64 maxOutputBytes = 64 * 1024 * 1024; // a page's whole description is far less
    QString program; // another yt-dlp than the one in use (a release not yet in place); empty: path()
};

// Runs yt-dlp with `arguments` (never through a shell) and returns its standard output; throws
// when it fails, is cancelled (the signal's reason), outlives `limit` or a bound. The process and
// its children never outlive the call, nor our program. `onLine` hears each line of either output
// as it comes; the standard output is then not kept.
QCoro::Task<QByteArray> run(QStringList arguments, CancelSignal::Ptr cancel, std::chrono::milliseconds limit,
                            std::function<void(const QString &line)> onLine = {}, Bounds bounds = {});

struct Info {
    QString path; // the program that runs, symbolic links followed
    QString version; // empty: not found, or it would not say
    bool canUpdate = false;
    // The copy "Instalează yt-dlp actual" put there: updated through the same verified install.
    bool ours = false;
    // A distribution's or pip's yt-dlp, or none: a current release can be installed for this user.
    bool canInstall = false;
};

// What `program` (a yt-dlp, in use or not) says its version is: the first line of "--version".
// Throws when it does not answer within a minute, or the cancel's reason.
QCoro::Task<QString> versionOf(QString program, CancelSignal::Ptr cancel);

// Asks the program for its version (within `limit`); cancelled, it ends the program and throws
// the signal's reason.
QCoro::Task<Info> inspect(CancelSignal::Ptr cancel = nullptr, std::chrono::milliseconds limit = std::chrono::seconds(20));

// A release that updates itself with "-U" (a one-file executable or a Python zip application)
// that this user may replace; a packaged or pip-installed yt-dlp updates through its installer.
bool isStandaloneRelease(const QString &path);

// Runs "yt-dlp -U": each line of its output reaches `onLine` as it comes. Throws ApiException
// with the reason when it fails, is cancelled or outlives `limit`.
QCoro::Task<> update(std::function<void(const QString &line)> onLine, CancelSignal::Ptr cancel,
                     std::chrono::milliseconds limit = std::chrono::minutes(5));

} // namespace YtDlpProgram
