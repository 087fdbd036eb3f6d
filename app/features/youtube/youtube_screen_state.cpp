#include "features/youtube/youtube_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "services/downloads/download_service.h"
#include "services/player/app_player.h"
#include "services/ytdlp/yt_dlp_failure.h"
#include "services/ytdlp/yt_dlp_updater.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrlQuery>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {


} // namespace

YoutubeScreenState::YoutubeScreenState(DownloadService &downloads, VideoPlatformClientFactory clients, AppPlayer &player,
                                       AppSettings &settings, YtDlpUpdater *updater, QObject *parent)
    : QObject(parent), m_downloads(downloads), m_player(player), m_settings(settings), m_updater(updater),
      m_service(&downloads, std::move(clients)),
      m_format(audioFormatFromText(settings.ytFormat())), m_quality(settings.ytQuality())
{
    connect(&m_settings, &AppSettings::changed, this, &YoutubeScreenState::_settingsChanged);
    connect(&m_player, &AppPlayer::stateChanges, this, &YoutubeScreenState::followPlayer);
    connect(&m_playlist, &PlaylistRun::runChanged, this, &YoutubeScreenState::changed);
    connect(&m_playlist, &PlaylistRun::snack, this, &YoutubeScreenState::snack);
}

YoutubeScreenState::~YoutubeScreenState()
{
    if (m_previewSignal)
        m_previewSignal->cancel(QStringLiteral("page closed"));
}

void YoutubeScreenState::setLinkText(const QString &text)
{
    if (text == m_linkText)
        return;
    m_linkText = text;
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
        return QStringLiteral("Caută");
    case List:
        return QStringLiteral("Încarcă lista");
    default:
        return m_format == AudioFormat::mp3 ? QStringLiteral("Obține MP3") : QStringLiteral("Obține audio");
    }
}

QString YoutubeScreenState::mainGlyph() const
{
    return m_mode == List ? QStringLiteral("playlist_add_check") : QStringLiteral("search");
}

bool YoutubeScreenState::mainBusy() const { return m_mode == Link ? m_resolving : m_listBusy; }

QString YoutubeScreenState::audioInfo() const
{
    if (!m_audio)
        return {};
    const QString ext = m_audio->ext.toUpper();
    return m_audio->format == AudioFormat::mp3 ? m_quality + QStringLiteral(" kbps • ") + ext : ext;
}

QString YoutubeScreenState::saveLabel() const
{
    return m_audio ? QStringLiteral("Salvează ") + m_audio->ext.toUpper() : QString();
}

QString YoutubeScreenState::progressText() const
{
    const double percent = std::isfinite(m_progress) ? std::clamp(m_progress * 100.0, 0.0, 100.0) : 0.0;
    return QString::number(qRound(percent)) + u'%';
}

QString YoutubeScreenState::downloadAllLabel() const
{
    return QStringLiteral("Descarcă toate (") + format().toUpper() + u')';
}

void YoutubeScreenState::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorAction = ErrorAction::none;
    emit changed();
}

void YoutubeScreenState::failWith(std::exception_ptr failure)
{
    setError(userMessage(failure, QStringLiteral("Eroare: ")));
    try {
        std::rethrow_exception(failure);
    } catch (const YtDlpFailure &said) {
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
    case ErrorAction::cookies: return QStringLiteral("Folosește cookie-urile din Firefox și reîncearcă");
    case ErrorAction::update: return QStringLiteral("Actualizează yt-dlp și reîncearcă");
    case ErrorAction::none: break;
    }
    return {};
}

QString YoutubeScreenState::errorActionNote() const
{
    switch (m_errorAction) {
    case ErrorAction::cookies:
        return QStringLiteral("yt-dlp citește cookie-urile Firefox doar pentru site-urile de pe care descarci, pe acest "
                              "calculator: ești conectat ca în browser. Alt browser se alege în Setări.");
    case ErrorAction::update:
        return QStringLiteral("Se instalează cea mai nouă versiune yt-dlp, verificată cu semnătura echipei yt-dlp.");
    case ErrorAction::none: break;
    }
    return {};
}

void YoutubeScreenState::takeErrorAction() { Async::spawn(_takeErrorAction()); }

QCoro::Task<> YoutubeScreenState::_takeErrorAction()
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

QCoro::Task<> YoutubeScreenState::_resolve()
{
    if (m_resolving)
        co_return;
    emit dropFocus();
    const QString text = m_linkText.trimmed();
    if (text.isEmpty()) {
        setError(QStringLiteral("Lipește un link sau ID YouTube."));
        co_return;
    }
    m_resolving = true;
    m_error.reset();
    dropAudio();
    emit changed();

    QPointer<YoutubeScreenState> self(this);
    std::exception_ptr failure;
    std::optional<YtAudio> found;
    try {
        found = co_await m_service.resolve(text, m_format);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (found) {
        m_audio = std::move(found);
        ++m_audioRecord;
    } else {
        failWith(failure);
    }
    m_resolving = false;
    emit changed();
}

QCoro::Task<> YoutubeScreenState::_search()
{
    if (m_listBusy)
        co_return;
    const QString text = m_searchText.trimmed();
    if (text.isEmpty()) {
        setError(QStringLiteral("Scrie ce melodie cauți."));
        co_return;
    }
    emit dropFocus();
    m_listBusy = true;
    m_error.reset();
    m_results.reset({});
    dropAudio();
    emit changed();

    QPointer<YoutubeScreenState> self(this);
    std::exception_ptr failure;
    std::optional<QList<YtSearchResult>> found;
    try {
        found = co_await m_service.search(text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (found) {
        m_results.reset(*found);
    } else
        failWith(failure);
    m_listBusy = false;
    emit changed();
}

QCoro::Task<> YoutubeScreenState::_loadPlaylist()
{
    if (m_listBusy || m_playlist.downloading())
        co_return;
    emit dropFocus();
    const QString text = m_linkText.trimmed();
    if (text.isEmpty()) {
        setError(QStringLiteral("Lipește un link de playlist."));
        co_return;
    }
    m_listBusy = true;
    m_error.reset();
    emit changed();
    QPointer<YoutubeScreenState> self(this);
    std::exception_ptr failure;
    try {
        co_await m_playlist.load(text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        failWith(failure);
    m_listBusy = false;
    emit changed();
}

void YoutubeScreenState::_pickResult(int index)
{
    if (index < 0 || index >= m_results.count())
        return;
    const YtSearchResult picked = m_results.results().at(index);
    m_linkText = picked.url;
    _cancelPreview();
    m_error.reset();
    m_audio = YtAudio{picked.title, picked.url, m_format, picked.thumbnail, audioFormatName(m_format)};
    ++m_audioRecord;
    emit changed();
}

QCoro::Task<> YoutubeScreenState::_save()
{
    if (!m_audio || m_saving)
        co_return;
    m_saving = true;
    m_progress = 0.0;
    m_error.reset();
    emit changed();
    emit progressChanged();

    QPointer<YoutubeScreenState> self(this);
    YoutubeService::DownloadOptions options;
    options.format = m_audio->format;
    options.quality = m_quality;
    options.tags = AudioTags{m_audio->title, m_audio->author, {}, 0, m_audio->thumbnail};
    const QString id = Transfer::newId();
    options.id = id;
    const TransferWatch watch(m_downloads, id, this, [this](double fraction) {
        if (!std::isfinite(fraction) || fraction < 0)
            return;
        const auto percent = [](double f) { return qRound(std::clamp(f, 0.0, 1.0) * 100.0); };
        const bool shows = percent(fraction) != percent(m_progress) || (m_progress == 0) != (fraction == 0);
        m_progress = fraction;
        if (shows)
            emit progressChanged();
    });
    const YtAudio audio = *m_audio;
    std::exception_ptr failure;
    try {
        co_await YoutubeService::downloadAudioToFolder(&m_downloads, audio.url, audio.title, std::move(options));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        setError(QStringLiteral("Descărcarea a eșuat: ") + errorText(failure));
    else
        emit snack(QStringLiteral("Salvat în folderul Sonivra ✓"));
    m_saving = false;
    emit changed();
}

QCoro::Task<> YoutubeScreenState::_downloadPlaylist()
{
    if (!m_playlist.loaded() || m_playlist.downloading())
        co_return;
    m_error.reset();
    emit changed();
    co_await m_playlist.download(m_format, m_quality);
}

QCoro::Task<> YoutubeScreenState::_togglePreview()
{
    if (!m_audio)
        co_return;
    if (m_previewLoading) {
        if (m_previewSignal)
            m_previewSignal->cancel(QStringLiteral("preview stopped"));
        co_return;
    }
    if (m_previewPlaying) {
        m_player.pause();
        co_return;
    }
    const CancelSignal::Ptr signal = CancelSignal::make();
    m_previewSignal = signal;
    m_previewLoading = true;
    m_error.reset();
    emit changed();

    QPointer<YoutubeScreenState> self(this);
    const int record = m_audioRecord;
    const YtAudio audio = *m_audio;
    auto sameAudio = [&] { return self && !signal->isCancelled() && self->m_audioRecord == record; };
    m_player.pause();
    std::exception_ptr failure;
    try {
        const QString path = co_await m_service.previewFile(audio.url, audio.title, signal);
        if (sameAudio()) {
            m_previewPath = path;
            QList<PlayerTrack> queue;
            queue.append(PlayerTrack{path, audio.title, true});
            AppPlayer &player = m_player;
            co_await player.playTracks(std::move(queue), 0);
            if (!player.error().isEmpty())
                throw ApiException(player.error());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && sameAudio())
        setError(QStringLiteral("Redarea a eșuat: ") + errorText(failure));
    if (m_previewSignal == signal) {
        m_previewLoading = false;
        emit changed();
    }
}

void YoutubeScreenState::dropAudio()
{
    _cancelPreview();
    m_audio.reset();
    ++m_audioRecord;
}

void YoutubeScreenState::_cancelPreview()
{
    if (m_previewSignal)
        m_previewSignal->cancel(QStringLiteral("preview cancelled"));
    m_previewSignal.reset();
    m_previewLoading = false;
    m_previewPlaying = false;
    m_previewPath.reset();
    emit changed();
}

void YoutubeScreenState::followPlayer(AudioOutput::State state)
{
    const auto track = m_player.current();
    const bool playing = state == AudioOutput::State::playing && track && m_previewPath && track->source == *m_previewPath;
    if (playing == m_previewPlaying)
        return;
    m_previewPlaying = playing;
    emit changed();
}

void YoutubeScreenState::_paste()
{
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
    const Mode mode = query.hasQueryItem(QStringLiteral("list")) && !query.hasQueryItem(QStringLiteral("v")) ? List : Link;
    if (mode != m_mode) {
        m_mode = mode;
        dropAudio();
    }
    m_linkText = link;
    emit changed();
    emit pasted();
}

void YoutubeScreenState::_settingsChanged()
{
    m_format = audioFormatFromText(m_settings.ytFormat());
    m_quality = m_settings.ytQuality();
    dropAudio();
    emit changed();
}

void YoutubeScreenState::runMain()
{
    switch (m_mode) {
    case Search:
        Async::spawn(_search());
        break;
    case List:
        Async::spawn(_loadPlaylist());
        break;
    default:
        Async::spawn(_resolve());
    }
}

void YoutubeScreenState::search() { Async::spawn(_search()); }

void YoutubeScreenState::save() { Async::spawn(_save()); }

void YoutubeScreenState::downloadPlaylist() { Async::spawn(_downloadPlaylist()); }

void YoutubeScreenState::togglePreview() { Async::spawn(_togglePreview()); }

void YoutubeScreenState::chooseMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    dropAudio();
    emit changed();
}

void YoutubeScreenState::chooseFormat(const QString &format)
{
    const auto chosen = audioFormatFromText(format);
    if (chosen == m_format)
        return; // the card and its preview stay
    m_format = chosen;
    dropAudio();
    emit changed();
}

void YoutubeScreenState::chooseQuality(const QString &quality)
{
    m_quality = quality;
    emit changed();
}

