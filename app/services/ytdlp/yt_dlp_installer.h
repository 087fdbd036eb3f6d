#pragma once

#include "core/async.h"
#include "core/cancel_signal.h"

#include <QCoro/QCoroTask>
#include <QString>

// "Instalează yt-dlp actual": the current standalone release for this machine, installed for
// this user after its checksum list's signature (by yt-dlp's release key, which we ship) and its
// checksum both hold. Nothing is installed when any step fails.
struct ServiceAddresses;

namespace YtDlpInstaller {

struct Release {
    QString base; // where the release's files are: HTTPS only
    QString keyFile; // the release key, armoured or not
};
// The release address of `addresses` (a build setting) and the key in the asset folder.
Release standard(const ServiceAddresses &addresses);

// The release file for this machine: "yt-dlp_linux" and its ARM forms, else the Python zip
// application "yt-dlp".
QString releaseName();

struct Installed {
    QString release; // the release's name: the last part of its folder's address ("2026.12.01")
    bool replaced = true; // false: the copy in place (`current`) already was that release
};

// Downloads, checks and installs the release at YtDlpProgram::installedPath(); `onProgress`
// hears the download of the program, 0 to 1. Every file comes from the one release the checksum
// list's address led to, even when a newer one is published meanwhile. `current`: the version
// of the copy in place, which is kept when it is the release's. Throws ApiException
// "Instalarea yt-dlp a eșuat: " and the reason, or the cancel's reason.
QCoro::Task<Installed> install(Release release, ProgressCallback onProgress, CancelSignal::Ptr cancel = {}, QString current = {});

// What an install cut short left beside the program (its work folders) goes. For the start, on
// a thread of its own.
QCoro::Task<> removeLeftovers();

} // namespace YtDlpInstaller
