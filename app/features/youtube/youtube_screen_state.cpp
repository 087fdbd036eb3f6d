/*
 * Holds the page's mode, texts, format and error line, and turns the main button into one of three
 * jobs: resolving a link, searching for songs or reading a playlist. The card, the search and the
 * playlist do the work and report by signals joined in the constructor. Each of the three jobs
 * catches its exception, checks that the page still exists and hands the failure to failWith(),
 * which may offer a remedy. Taking that remedy changes a setting or updates yt-dlp, then runs the
 * main job again.
 */
#include "features/youtube/youtube_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "services/ytdlp/yt_dlp_failure.h"
#include "services/ytdlp/yt_dlp_updater.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QUrlQuery>

YoutubeScreenState::YoutubeScreenState(DownloadService &downloads, VideoPlatformClientFactory clients, AppPlayer &player,
                                       AppSettings &settings, YtDlpUpdater *updater, QObject *parent)
    : QObject(parent), m_settings(settings), m_updater(updater), m_service(&downloads, std::move(clients)),
      m_card(m_service, downloads, player), m_playlist(m_service, downloads),
      m_format(audioFormatFromText(settings.ytFormat())), m_quality(settings.ytQuality())
{
    m_card.setQuality(m_quality);
    connect(&m_settings, &AppSettings::changed, this, &YoutubeScreenState::followSettings);
    // The parts are joined here once: their changes are the page's, their words its error line.
    connect(&m_card, &LinkCard::changed, this, &YoutubeScreenState::changed);
    connect(&m_songs, &YoutubeSearch::changed, this, &YoutubeScreenState::changed);
    connect(&m_playlist, &PlaylistRun::runChanged, this, &YoutubeScreenState::changed);
    connect(&m_card, &LinkCard::failed, this, [this](const QString &message) { setError(message); });
    connect(&m_card, &LinkCard::cleared, this, [this] { setError(std::nullopt); });
    connect(&m_card, &LinkCard::snack, this, &YoutubeScreenState::snack);
    connect(&m_playlist, &PlaylistRun::snack, this, &YoutubeScreenState::snack);
}

void YoutubeScreenState::setLinkText(const QString &text)
{
    if (text == m_linkText)
        return;
    m_linkText = text;
    // Text edited here may be offered the yt-dlp update again; while it stays the same, the offer
    // is not repeated once taken.
    m_updatedForThis = false;
    emit changed();
}

void YoutubeScreenState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit changed();
}

QString YoutubeScreenState::mainLabel() const
{
    switch (m_mode) {
    case Search:
        return tr("Caută");
    case List:
        return tr("Încarcă lista");
    default:
        return m_format == AudioFormat::mp3 ? tr("Obține MP3") : tr("Obține audio");
    }
}

QString YoutubeScreenState::mainGlyph() const
{
    return m_mode == List ? QStringLiteral("playlist_add_check") : QStringLiteral("search");
}

QString YoutubeScreenState::downloadAllLabel() const
{
    return tr("Descarcă toate (%1)").arg(format().toUpper());
}

void YoutubeScreenState::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    // A new error, or none, withdraws the action offered for the previous one.
    m_errorAction = ErrorAction::none;
    emit changed();
}

void YoutubeScreenState::failWith(std::exception_ptr failure)
{
    // Comes first, because setError() resets the action chosen below. Rethrowing is the way to
    // learn the type inside the exception_ptr; a failure of another type keeps its message and
    // gets no action.
    setError(userMessage(failure, tr("Eroare: ")));
    try {
        std::rethrow_exception(failure);
    } catch (const YtDlpFailure &said) {
        // Cookies go first, but only while none are set; the update needs an updater and must not
        // have been tried already. A failure that both may help therefore offers cookies, and if
        // it returns once they are set, the update.
        if (said.cookiesMayHelp() && m_settings.ytDlpCookies().isEmpty())
            m_errorAction = ErrorAction::cookies;
        else if (said.newerMayHelp() && m_updater && !m_updatedForThis)
            m_errorAction = ErrorAction::update;
    } catch (...) {
    }
    emit changed();
}

QString YoutubeScreenState::errorAction() const
{
    switch (m_errorAction) {
    case ErrorAction::cookies: return tr("Folosește cookie-urile din Firefox și reîncearcă");
    case ErrorAction::update: return tr("Actualizează yt-dlp și reîncearcă");
    case ErrorAction::none: break;
    }
    return {};
}

QString YoutubeScreenState::errorActionNote() const
{
    switch (m_errorAction) {
    case ErrorAction::cookies:
        return tr("yt-dlp citește cookie-urile Firefox doar pentru site-urile de pe care descarci, pe acest "
                  "calculator: ești conectat ca în browser. Alt browser se alege în Setări.");
    case ErrorAction::update:
        return tr("Se instalează cea mai nouă versiune yt-dlp, verificată cu semnătura echipei yt-dlp.");
    case ErrorAction::none: break;
    }
    return {};
}

QCoro::Task<> YoutubeScreenState::retryWithErrorAction()
{
    if (m_errorActionBusy || m_errorAction == ErrorAction::none)
        co_return;
    const ErrorAction action = m_errorAction;
    QPointer self(this);
    m_errorActionBusy = true;
    emit changed();
    std::exception_ptr failure;
    try {
        if (action == ErrorAction::cookies) {
            co_await m_settings.setYtDlpCookies(QStringLiteral("firefox"));
        } else {
            // Marked before the update runs, so that a failure of the update itself, or of the
            // retry after it, does not offer it again.
            m_updatedForThis = true;
            co_await m_updater->updateNow();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_errorActionBusy = false;
    if (failure) {
        failWith(failure);
        co_return;
    }
    setError(std::nullopt);
    runMain(); // the failed step again
}

QCoro::Task<> YoutubeScreenState::findAudio()
{
    if (m_card.resolving())
        co_return;
    emit dropFocus();
    const QString text = m_linkText.trimmed();
    if (text.isEmpty()) {
        setError(tr("Lipește un link sau ID YouTube."));
        co_return;
    }
    // Cleared without a signal of its own: resolve() drops the old card at once, and the card's
    // changed() is passed on as the page's.
    m_error.reset();
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await m_card.resolve(text, m_format);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure)
        failWith(failure);
}

QCoro::Task<> YoutubeScreenState::findSongs()
{
    if (m_songs.busy())
        co_return;
    const QString text = m_searchText.trimmed();
    if (text.isEmpty()) {
        setError(tr("Scrie ce melodie cauți."));
        co_return;
    }
    emit dropFocus();
    m_error.reset();
    m_card.drop();
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await m_songs.search(text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure)
        failWith(failure);
}

QCoro::Task<> YoutubeScreenState::readPlaylist()
{
    // Loading during a run would swap the list whose size the run's progress is divided by.
    if (listBusy() || m_playlist.downloading())
        co_return;
    emit dropFocus();
    const QString text = m_linkText.trimmed();
    if (text.isEmpty()) {
        setError(tr("Lipește un link de playlist."));
        co_return;
    }
    m_readingList = true;
    m_error.reset();
    emit changed();
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await m_playlist.load(text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_readingList = false;
    if (failure)
        failWith(failure);
    emit changed();
}

QCoro::Task<> YoutubeScreenState::savePlaylist()
{
    if (!m_playlist.loaded() || m_playlist.downloading())
        co_return;
    m_error.reset();
    emit changed();
    // Failed videos are counted inside download(), so they do not arrive here as exceptions.
    // Format and quality are passed by value: a change made during the run applies to the next
    // one.
    co_await m_playlist.download(m_format, m_quality);
}

void YoutubeScreenState::pickResult(int index)
{
    const std::optional<YtSearchResult> picked = m_songs.at(index);
    if (!picked)
        return;
    m_linkText = picked->url;
    m_error.reset();
    m_card.show(*picked, m_format);
    emit changed();
}

void YoutubeScreenState::paste()
{
    // An empty clipboard, or one with only spaces, leaves the field untouched. Pasting the same
    // text again still emits pasted(), so the cursor moves to the end.
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty())
        return;
    m_linkText = text;
    emit changed();
    emit pasted();
}

void YoutubeScreenState::receiveLink(const QString &link)
{
    // A playlist's own page has a list and no video: the playlist mode reads it.
    const QUrlQuery query(QUrl(link).query());
    // A query of list=abc alone selects List; v=xyz&list=abc names a video as well and selects
    // Link. Search mode is left in both cases, since neither result is Search.
    const Mode mode = query.hasQueryItem(QStringLiteral("list")) && !query.hasQueryItem(QStringLiteral("v")) ? List : Link;
    if (mode != m_mode) {
        m_mode = mode;
        m_card.drop();
    }
    m_linkText = link;
    emit changed();
    emit pasted();
}

void YoutubeScreenState::followSettings()
{
    // The settings replace a format or quality chosen on the page, as those choices are not
    // written back here. The card goes because its record carries the format it was made for.
    m_format = audioFormatFromText(m_settings.ytFormat());
    m_quality = m_settings.ytQuality();
    m_card.setQuality(m_quality);
    m_card.drop();
    emit changed();
}

void YoutubeScreenState::runMain()
{
    // The jobs are spawned, not awaited, so each has to turn its own failure into the error line;
    // no caller is there to catch it.
    switch (m_mode) {
    case Search:
        Async::spawn(findSongs());
        break;
    case List:
        Async::spawn(readPlaylist());
        break;
    default:
        Async::spawn(findAudio());
    }
}

void YoutubeScreenState::search() { Async::spawn(findSongs()); }

void YoutubeScreenState::save() { Async::spawn(m_card.save()); }

void YoutubeScreenState::togglePreview() { Async::spawn(m_card.togglePreview()); }

void YoutubeScreenState::downloadPlaylist() { Async::spawn(savePlaylist()); }

void YoutubeScreenState::takeErrorAction() { Async::spawn(retryWithErrorAction()); }

void YoutubeScreenState::chooseMode(Mode mode)
{
    if (mode == m_mode)
        return;
    // The card belongs to the mode it was found in. The link, the search text and a loaded list
    // stay, so coming back finds them again.
    m_mode = mode;
    m_card.drop();
    emit changed();
}

void YoutubeScreenState::chooseFormat(const QString &format)
{
    const auto chosen = audioFormatFromText(format);
    if (chosen == m_format)
        return; // the card and its preview stay
    // The record keeps the format it was resolved in, and saving uses that one, so the audio has
    // to be found again for the new format.
    m_format = chosen;
    m_card.drop();
    emit changed();
}

void YoutubeScreenState::chooseQuality(const QString &quality)
{
    // Unlike the format, the quality is read only when a save starts, so the card and its preview
    // can stay, and a save already running keeps the old value.
    m_quality = quality;
    m_card.setQuality(quality);
    emit changed();
}
