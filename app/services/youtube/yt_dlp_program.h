#pragma once

#include "core/cancel_signal.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

// The yt-dlp program itself, as the settings page shows it: which one is used, its version, and
// updating it in place when it is a standalone release (never on its own).
namespace YtDlpProgram {

struct Info {
    QString path; // the program that runs, symbolic links followed
    QString version; // empty: not found, or it would not say
    bool canUpdate = false;
};

// Asks the program for its version (within `limit`).
QCoro::Task<Info> inspect(std::chrono::milliseconds limit = std::chrono::seconds(20));

// A release that updates itself with "-U" (a one-file executable or a Python zip application)
// that this user may replace; a packaged or pip-installed yt-dlp updates through its installer.
bool isStandaloneRelease(const QString &path);

// Runs "yt-dlp -U": each line of its output reaches `onLine` as it comes. Throws ApiException
// with the reason when it fails, is cancelled or outlives `limit`.
QCoro::Task<> update(std::function<void(const QString &line)> onLine, CancelSignal::Ptr cancel,
                     std::chrono::milliseconds limit = std::chrono::minutes(5));

} // namespace YtDlpProgram
