#pragma once

#include "core/api_exception.h"

#include <QCoreApplication>
#include <QString>

// What went wrong in a run of yt-dlp, in the user's words: one sentence in the interface's
// language that says what happened and what to do. yt-dlp's own line is kept for the diagnostics.
class YtDlpFailure : public ApiException {
    Q_DECLARE_TR_FUNCTIONS(YtDlpFailure)

public:
    enum class Kind {
        botCheck,          // "Sign in to confirm you're not a bot"
        ageRestricted,
        regionBlocked,
        privateVideo,
        removed,           // deleted, its account closed, or not found
        membersOnly,
        notYetLive,        // a live stream or premiere that has not begun
        forbidden,         // HTTP 403 on the page or the stream
        tooManyRequests,   // HTTP 429
        noNetwork,
        formatUnavailable,
        unsupportedSite,
        extractor,         // yt-dlp no longer reads the site's page: a newer one may
        cookies,           // the chosen browser's cookies cannot be read
        other,
    };

    YtDlpFailure(Kind kind, QString line);
    // The failure yt-dlp's error line (its "ERROR: …", or the end of what it wrote) describes.
    static YtDlpFailure from(const QString &line);
    static QString sentence(Kind kind);

    // Whether a newer yt-dlp may mend it.
    bool newerMayHelp() const;
    // Whether signing in through the browser's cookies may.
    bool cookiesMayHelp() const { return kind == Kind::botCheck || kind == Kind::ageRestricted || kind == Kind::membersOnly; }

    Kind kind;
    QString line;
};
