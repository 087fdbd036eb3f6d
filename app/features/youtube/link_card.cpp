/*
 * Keeps one audio record, taken from the service by link or from a picked result, and lets it be
 * previewed or saved. The slow steps are coroutines: they copy what they need, hold the card by
 * QPointer and check it before touching it again, because the card may have gone or hold another
 * record by then. Replacing or dropping the record cancels its preview but not a running save.
 * Whether the preview is playing is learnt from the player's signal.
 */
#include "features/youtube/link_card.h"

#include "core/api_exception.h"
#include "core/language.h"
#include "services/downloads/download_service.h"
#include "services/player/app_player.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

LinkCard::LinkCard(YoutubeService &service, DownloadService &downloads, AppPlayer &player, QObject *parent)
    : QObject(parent), m_service(service), m_downloads(downloads), m_player(player)
{
    connect(&m_player, &AppPlayer::stateChanges, this, &LinkCard::followPlayer);
    connect(&Language::changes(), &LanguageChanges::changed, this, [this] {
        emit changed();
        emit progressChanged();
    });
}

LinkCard::~LinkCard()
{
    if (m_previewSignal)
        m_previewSignal->cancel(QStringLiteral("page closed"));
}

QString LinkCard::audioInfo() const
{
    if (!m_audio)
        return {};
    const QString ext = m_audio->ext.toUpper();
    return m_audio->format == AudioFormat::mp3 ? m_quality + QStringLiteral(" kbps • ") + ext : ext;
}

QString LinkCard::saveLabel() const
{
    return m_audio ? tr("Salvează %1").arg(m_audio->ext.toUpper()) : QString();
}

QString LinkCard::progressText() const
{
    // A NaN or infinite fraction reads as 0%, since it cannot be rounded to a number; 0.426 gives
    // 43%.
    const double percent = std::isfinite(m_progress) ? std::clamp(m_progress * 100.0, 0.0, 100.0) : 0.0;
    return QString::number(qRound(percent)) + u'%';
}

void LinkCard::setQuality(const QString &quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    emit changed();
}

QCoro::Task<> LinkCard::resolve(QString text, AudioFormat format)
{
    // Set before drop(), whose changed() announces the busy state and the empty card together. A
    // failure is kept aside so that the flag is cleared before the caller gets it.
    m_resolving = true;
    drop();
    QPointer self(this);
    std::exception_ptr failure;
    std::optional<YtAudio> found;
    try {
        found = co_await m_service.resolve(text, format);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (found) {
        m_audio = std::move(found);
        ++m_audioRecord;
    }
    m_resolving = false;
    emit changed();
    if (failure)
        std::rethrow_exception(failure);
}

void LinkCard::show(const YtSearchResult &picked, AudioFormat format)
{
    cancelPreview();
    m_audio = YtAudio{picked.title, picked.url, format, picked.thumbnail, audioFormatName(format)};
    ++m_audioRecord;
    emit changed();
}

void LinkCard::drop()
{
    cancelPreview();
    m_audio.reset();
    ++m_audioRecord;
    emit changed();
}

QCoro::Task<> LinkCard::save()
{
    if (!m_audio || m_saving)
        co_return;
    m_saving = true;
    m_progress = 0.0;
    emit cleared();
    emit changed();
    emit progressChanged();

    QPointer self(this);
    YoutubeService::DownloadOptions options;
    options.format = m_audio->format;
    options.quality = m_quality;
    options.tags = AudioTags{m_audio->title, m_audio->author, {}, 0, m_audio->thumbnail};
    // The ID is made here so that the watch is listening before the transfer starts.
    options.id = Transfer::newId();
    const TransferWatch watch(m_downloads, *options.id, this, [this](double fraction) {
        if (!std::isfinite(fraction) || fraction < 0)
            return;
        const auto percent = [](double f) { return qRound(std::clamp(f, 0.0, 1.0) * 100.0); };
        // Signals when the shown percent changes or the fraction leaves or returns to zero: 0.424
        // to 0.426 goes from 42 to 43 and signals, 0.426 to 0.429 stays at 43 and does not, 0 to
        // 0.001 signals though both round to 0.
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
    m_saving = false;
    emit changed();
    if (failure)
        emit failed(tr("Descărcarea a eșuat: %1").arg(errorText(failure)));
    else
        emit snack(tr("Salvat în folderul Sonivra ✓"));
}

QCoro::Task<> LinkCard::togglePreview()
{
    if (!m_audio)
        co_return;
    // A second press during the fetch only cancels it; the first call, still waiting, then clears
    // the loading flag itself.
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
    emit cleared();
    emit changed();

    QPointer self(this);
    const int record = m_audioRecord;
    const YtAudio audio = *m_audio;
    // The file counts only for the record it was asked for: a drop or a new pick raises the
    // number, even when the fields match. The check on self comes first, as the rest reads through
    // it.
    auto sameAudio = [&] { return self && !signal->isCancelled() && self->m_audioRecord == record; };
    m_player.pause();
    std::exception_ptr failure;
    try {
        const QString path = co_await m_service.previewFile(audio.url, audio.title, signal);
        if (sameAudio()) {
            // Stored before playback starts, because followPlayer() recognises the preview by this
            // path.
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
        emit failed(tr("Redarea a eșuat: %1").arg(errorText(failure)));
    // Only the latest run may end the loading state. If a second preview began during the first,
    // m_previewSignal holds the second's signal, and the late first run leaves the flag alone.
    if (m_previewSignal == signal) {
        m_previewLoading = false;
        emit changed();
    }
}

void LinkCard::cancelPreview()
{
    if (m_previewSignal)
        m_previewSignal->cancel(QStringLiteral("preview cancelled"));
    m_previewSignal.reset();
    m_previewLoading = false;
    m_previewPlaying = false;
    m_previewPath.reset();
    emit changed();
}

void LinkCard::followPlayer(AudioOutput::State state)
{
    const auto track = m_player.current();
    const bool playing = state == AudioOutput::State::playing && track && m_previewPath && track->source == *m_previewPath;
    if (playing == m_previewPlaying)
        return;
    m_previewPlaying = playing;
    emit changed();
}
