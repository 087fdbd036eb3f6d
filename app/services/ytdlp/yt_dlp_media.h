#pragma once

#include "core/cancel_signal.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

// What the local yt-dlp reads from a page of any site it knows.
namespace YtDlpMedia {

struct Description {
    std::optional<QString> title;
    std::optional<QString> uploader;
    std::optional<QString> thumbnail; // HTTPS only
    // The video a save would take is H.264 with AAC, which every player plays; false when the
    // site has only other codecs (AV1, VP9, Opus), or when yt-dlp does not say.
    bool playsEverywhere = true;
};

// How a save's video is chosen, also for its description: H.264 video with AAC sound, up to
// 1080 lines, before any other codec; MP4 as the container.
QStringList videoChoice();

// yt-dlp's metadata of the one video or song behind `link` (never a whole playlist). Throws
// ApiException when yt-dlp does not know the link, cannot run, or says nothing in time.
QCoro::Task<Description> describe(QString link, CancelSignal::Ptr cancel = {});
// The same from yt-dlp's JSON; none when it describes no single video.
std::optional<Description> descriptionFromJson(const QJsonObject &json);

// The smallest picture at least `width` wide; else the widest; else the last listed (yt-dlp
// lists them from worst to best); else the single "thumbnail". HTTPS only.
std::optional<QString> pictureOf(const QJsonObject &json, int width);

} // namespace YtDlpMedia
