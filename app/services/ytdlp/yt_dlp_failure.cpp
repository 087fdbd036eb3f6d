/*
 * Turns what yt-dlp wrote when it failed into an exception with a kind and a sentence for the
 * user. from() picks the line that tells the reason, records it in the diagnostics, then looks for
 * known phrases in the order of a fixed table. The constructor builds the message from the kind
 * through sentence(), and adds yt-dlp's own words only when no kind was recognised. newerMayHelp()
 * then answers from the kind alone, without reading the text again.
 */
#include "services/ytdlp/yt_dlp_failure.h"

#include "core/diagnostics.h"

#include <QRegularExpression>
#include <initializer_list>

namespace {

// A phrase is sought in a lowercased line, so one written here with a capital letter would never
// match.
struct Sign {
    YtDlpFailure::Kind kind;
    std::initializer_list<const char *> phrases; // any of them, in lower case
};

// In this order: a line may hold the words of a later kind too ("Video unavailable. The uploader
// has not made this video available in your country"; a bot check that names the cookie options).
const Sign signs[] = {
    {YtDlpFailure::Kind::cookies,
     {"cookies database", "cookie database", "could not find firefox", "could not find chrome", "could not find chromium", "could not find edge",
      "could not find brave", "failed to decrypt", "keyring", "cookies from browser", "unsupported browser"}},
    {YtDlpFailure::Kind::botCheck, {"not a bot", "confirm you're not a robot", "confirm you’re not a bot"}},
    {YtDlpFailure::Kind::ageRestricted, {"confirm your age", "age-restricted", "age restricted", "inappropriate for some users"}},
    {YtDlpFailure::Kind::membersOnly, {"members-only", "members only", "join this channel", "channel's members", "channel’s members"}},
    {YtDlpFailure::Kind::privateVideo, {"private video", "video is private"}},
    {YtDlpFailure::Kind::regionBlocked,
     {"in your country", "geo restrict", "geo-restrict", "not available in your region", "from your location"}},
    {YtDlpFailure::Kind::notYetLive, {"live event will begin", "premieres in", "premiere will begin", "is upcoming", "not started yet"}},
    {YtDlpFailure::Kind::removed,
     {"video unavailable", "has been removed", "has been terminated", "no longer available", "does not exist",
      "http error 404", "video has been deleted"}},
    {YtDlpFailure::Kind::tooManyRequests, {"http error 429", "too many requests"}},
    {YtDlpFailure::Kind::forbidden, {"http error 403", "403: forbidden"}},
    {YtDlpFailure::Kind::noNetwork,
     {"name resolution", "name or service not known", "network is unreachable", "no route to host", "getaddrinfo failed",
      "nodename nor servname", "connection refused", "timed out", "connection reset"}},
    {YtDlpFailure::Kind::formatUnavailable, {"requested format is not available", "requested format not available", "no video formats found"}},
    {YtDlpFailure::Kind::unsupportedSite, {"unsupported url"}},
    {YtDlpFailure::Kind::extractor,
     {"signature extraction failed", "nsig extraction failed", "unable to extract", "please report this issue",
      "on the latest version", "failed to extract any player response", "unable to decrypt nsig"}},
};

} // namespace

// The base class is built first, so the message still reads the whole line before the last
// initialiser moves it away. A known kind shows its sentence alone. Kind::other gives "yt-dlp nu a
// reușit: " and the line, or just a full stop after the sentence when the line is empty.
YtDlpFailure::YtDlpFailure(Kind kind, QString line)
    : ApiException(kind != Kind::other ? sentence(kind) : line.isEmpty() ? sentence(kind) + u'.' : sentence(kind) + QStringLiteral(": ") + line),
      kind(kind), line(std::move(line))
{
}

// Takes the whole output or a single line. Empty text is accepted too: it matches no phrase and
// ends as Kind::other with an empty line.
YtDlpFailure YtDlpFailure::from(const QString &text)
{
    // The last "ERROR:" line says why; without one, the last line written.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    QString line = lines.isEmpty() ? QString() : lines.last().trimmed();
    // Searched from the end, so that of several errors the last one counts, even if other output
    // follows it.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->trimmed().startsWith(QLatin1String("ERROR:"))) {
            line = it->trimmed();
            break;
        }
    }
    // The prefix is six characters long: "ERROR: [youtube] x: Private video" becomes "[youtube] x:
    // Private video", which the table reads as privateVideo.
    if (line.startsWith(QLatin1String("ERROR:")))
        line = line.mid(6).trimmed();
    // Lowercased before the cut below, so a phrase past the 500th character is still found.
    const QString lower = line.toLower();
    line = line.left(500); // as much as the diagnostics keep
    Diagnostics::record(QStringLiteral("yt-dlp"), line);
    // The first phrase found decides. "HTTP Error 403: Forbidden; please report this issue" holds
    // signs of both forbidden and extractor, and becomes forbidden because that entry stands
    // earlier.
    for (const Sign &sign : signs) {
        for (const char *phrase : sign.phrases) {
            // Some phrases hold a typographic apostrophe, so they must be decoded as UTF-8 to
            // match.
            if (lower.contains(QString::fromUtf8(phrase)))
                return YtDlpFailure(sign.kind, line);
        }
    }
    return YtDlpFailure(Kind::other, line);
}

// Looked up when called, so an exception keeps the language that was in use when it was made.
QString YtDlpFailure::sentence(Kind kind)
{
    // There is no default label, which lets a compiler warn about a kind left out. Such a kind
    // would get the general sentence below, and the constructor would not add yt-dlp's line to it.
    switch (kind) {
    case Kind::botCheck:
        return YtDlpFailure::tr("YouTube cere autentificare: vrea să știe că nu ești un robot. Folosește cookie-urile din "
                              "browser (Setări → yt-dlp) și reîncearcă.");
    case Kind::ageRestricted:
        return YtDlpFailure::tr("Clipul are restricție de vârstă: YouTube îl arată doar unui cont conectat. Folosește "
                              "cookie-urile din browser (Setări → yt-dlp) și reîncearcă.");
    case Kind::regionBlocked:
        return YtDlpFailure::tr("Clipul nu este disponibil în țara ta.");
    case Kind::privateVideo:
        return YtDlpFailure::tr("Clipul este privat: îl pot vedea doar cei cărora autorul le-a dat acces.");
    case Kind::removed:
        return YtDlpFailure::tr("Clipul nu mai există: a fost șters sau contul autorului a fost închis.");
    case Kind::membersOnly:
        return YtDlpFailure::tr("Clipul este doar pentru membrii canalului. Dacă ești membru, folosește cookie-urile din "
                              "browser (Setări → yt-dlp).");
    case Kind::notYetLive:
        return YtDlpFailure::tr("Transmisiunea nu a început încă. Reîncearcă după ce pornește.");
    case Kind::forbidden:
        return YtDlpFailure::tr("Site-ul a refuzat descărcarea (HTTP 403). Actualizează yt-dlp din Setări și reîncearcă.");
    case Kind::tooManyRequests:
        return YtDlpFailure::tr("Prea multe cereri către site (HTTP 429). Așteaptă câteva minute și reîncearcă.");
    case Kind::noNetwork:
        return YtDlpFailure::tr("Site-ul nu răspunde sau nu există conexiune la internet. Verifică conexiunea și reîncearcă.");
    case Kind::formatUnavailable:
        return YtDlpFailure::tr("Formatul cerut nu este disponibil pentru acest clip.");
    case Kind::unsupportedSite:
        return YtDlpFailure::tr("yt-dlp nu cunoaște acest site.");
    case Kind::extractor:
        return YtDlpFailure::tr("yt-dlp nu mai înțelege pagina site-ului; o versiune nouă de yt-dlp o poate citi. "
                              "Actualizează yt-dlp din Setări și reîncearcă.");
    case Kind::cookies:
        return YtDlpFailure::tr("Nu pot citi cookie-urile browserului ales: browserul lipsește sau își ține cookie-urile "
                              "încuiate. Alege alt browser în Setări sau oprește opțiunea.");
    case Kind::other:
        break;
    }
    // Ends without a full stop because the constructor continues it with either ": " and the line
    // or a full stop.
    return YtDlpFailure::tr("yt-dlp nu a reușit");
}

// These kinds share none with cookiesMayHelp(), so a failure suggests at most one of the two
// remedies.
bool YtDlpFailure::newerMayHelp() const
{
    return kind == Kind::extractor || kind == Kind::forbidden || kind == Kind::unsupportedSite || kind == Kind::formatUnavailable;
}
