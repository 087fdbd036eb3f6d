/*
 * Asks yt-dlp what a link leads to, without downloading it, and reduces the answer to a title, an
 * uploader, a picture and whether the chosen codecs are H.264 and AAC. describe() runs the program
 * with the format choice of videoChoice(), so the codecs in the JSON belong to the format that
 * choice selects. descriptionFromJson() reads the result and gets the picture from pictureOf().
 */
#include "services/ytdlp/yt_dlp_media.h"

#include "core/api_exception.h"
#include "core/ordered_json.h"
#include "services/ytdlp/yt_dlp_program.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace YtDlpMedia {

// Prefers the narrowest picture at least `width` wide, then the widest, then the last one listed,
// then the single "thumbnail". For 160, widths of 120, 320 and 168 give 168; 120 and 90 give 120.
// Only https addresses count, so the result may be empty.
std::optional<QString> pictureOf(const QJsonObject &json, int width)
{
    const auto secure = [](const QString &url) { return url.startsWith(QLatin1String("https://")); };
    std::optional<QString> fitting, widest, last;
    int fittingWidth = 0, widestWidth = 0;
    for (const QJsonValue &entry : json.value(QStringLiteral("thumbnails")).toArray()) {
        const QString url = entry.toObject().value(QStringLiteral("url")).toString();
        if (!secure(url))
            continue;
        last = url;
        // A missing width reads as 0, so such a picture can only be chosen as the last one.
        const int w = entry.toObject().value(QStringLiteral("width")).toInt();
        if (w >= width && (!fitting || w < fittingWidth)) {
            fitting = url;
            fittingWidth = w;
        }
        if (w > widestWidth) {
            widest = url;
            widestWidth = w;
        }
    }
    if (fitting)
        return fitting;
    if (widest)
        return widest;
    if (last)
        return last;
    const QString single = json.value(QStringLiteral("thumbnail")).toString();
    return secure(single) ? std::optional(single) : std::nullopt;
}

// Alternatives between slashes are tried from left to right: H.264 with AAC up to 1080 lines, then
// any codecs up to 1080, then any height. The "?" in "<=?" also admits formats whose height is
// unknown.
QStringList videoChoice()
{
    const QString h264 = QStringLiteral("[vcodec~='^(avc|h264)']"), aac = QStringLiteral("[acodec~='^(mp4a|aac)']");
    return {QStringLiteral("-f"),
            QStringLiteral("bv*%1[height<=?1080]+ba%2/b%1%2[height<=?1080]/bv*[height<=?1080]+ba/b[height<=?1080]/bv*+ba/b")
                .arg(h264, aac),
            QStringLiteral("-S"), QStringLiteral("res:1080,ext:mp4:m4a"), QStringLiteral("--merge-output-format"), QStringLiteral("mp4")};
}

std::optional<Description> descriptionFromJson(const QJsonObject &json)
{
    // A playlist or a channel is many things; the page saves one.
    const QString type = json.value(QStringLiteral("_type")).toString(QStringLiteral("video"));
    // A missing "_type" counts as a video, so an empty object, which is also what unparsable JSON
    // becomes, must be refused separately.
    if (json.isEmpty() || type != QLatin1String("video"))
        return std::nullopt;
    const auto text = [&json](const char *key) { return OrderedJson::textOf(json.value(QLatin1String(key))); };
    Description found;
    found.title = text("title");
    found.uploader = text("uploader");
    if (!found.uploader)
        found.uploader = text("channel");
    found.thumbnail = pictureOf(json, 160);
    // The codecs of the format yt-dlp chose (joined ones name theirs at the top too).
    static const QRegularExpression h264(QStringLiteral("^(avc|h264)")), aac(QStringLiteral("^(mp4a|aac)"));
    const QString video = json.value(QStringLiteral("vcodec")).toString(), sound = json.value(QStringLiteral("acodec")).toString();
    // "avc1.64001f" with "mp4a.40.2" or with no sound passes; "vp9" with "opus" does not. Without
    // a known video codec the field keeps its default.
    if (!video.isEmpty() && video != QLatin1String("none"))
        found.playsEverywhere = h264.match(video).hasMatch() && (sound.isEmpty() || sound == QLatin1String("none") || aac.match(sound).hasMatch());
    return found;
}

QCoro::Task<Description> describe(QString link, CancelSignal::Ptr cancel)
{
    QStringList arguments{QStringLiteral("--ignore-config"), QStringLiteral("--no-warnings"),
                          QStringLiteral("--socket-timeout"), QStringLiteral("20"),
                          QStringLiteral("--dump-single-json"), QStringLiteral("--no-playlist"),
                          QStringLiteral("--skip-download")};
    // The "--" ends the options, so a link that begins with a dash is still read as an address.
    // Further options must go before it.
    arguments << videoChoice() << YtDlpProgram::siteArguments() << QStringLiteral("--") << link;
    QByteArray json;
    try {
        json = co_await YtDlpProgram::run(arguments, cancel, std::chrono::seconds(90));
    } catch (const ApiException &) {
        // A cancelled run must end as a cancel, not as an unknown link.
        if (cancel)
            cancel->checkpoint();
        throw ApiException(QCoreApplication::translate("YtDlpMedia", "yt-dlp nu cunoaște acest link."));
    }
    const std::optional<Description> found = descriptionFromJson(QJsonDocument::fromJson(json).object());
    if (!found)
        throw ApiException(QCoreApplication::translate("YtDlpMedia", "yt-dlp nu cunoaște acest link."));
    co_return *found;
}

} // namespace YtDlpMedia
