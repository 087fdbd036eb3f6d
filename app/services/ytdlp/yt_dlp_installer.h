#pragma once

#include "core/async.h"
#include "core/cancel_signal.h"

#include <QCoro/QCoroTask>
#include <QString>

// "Instalează yt-dlp actual": the current standalone release for this machine, installed for
// this user after its checksum list's signature (by yt-dlp's release key, which we ship) and its
// checksum both hold. Nothing is installed when any step fails.
namespace YtDlpInstaller {

struct Release {
    QString base; // where the release's files are: HTTPS only
    QString keyFile; // the release key, armoured or not
};
// yt-dlp's own release address (a build setting) and the key in the asset folder.
Release standard();

// The release file for this machine: "yt-dlp_linux" and its ARM forms, else the Python zip
// application "yt-dlp".
QString releaseName();

// Downloads, checks and installs the release at YtDlpProgram::installedPath(); `onProgress`
// hears the download of the program, 0 to 1. Throws ApiException "Instalarea yt-dlp a eșuat: "
// and the reason, or the cancel's reason.
QCoro::Task<> install(Release release, ProgressCallback onProgress, CancelSignal::Ptr cancel = {});

} // namespace YtDlpInstaller
