/*
 * Drives the editing of one media file: measuring it, choosing a range and pitch, rendering a
 * preview to listen to, and saving the result. Previews and saves share one slot: m_processing
 * admits a single run, m_cancel stops it, and m_done tells close() that it has ended. A new range
 * or pitch makes the preview stale, so the next play renders again, while an unchanged one just
 * resumes. The loading and rendering coroutines may outlast the object, so they hold a QPointer
 * and check it after waiting before they touch members.
 */
#include "features/editor/editor_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/language.h"
#include "core/time_text.h"
#include "services/downloads/download_folder.h"
#include "services/player/app_player.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QLoggingCategory>
#include <cmath>

// The "sonivra." prefix keeps these messages out of the toolkit errors that the startup message
// handler records.
Q_LOGGING_CATEGORY(lcEditor, "sonivra.editor")

EditorScreenState::EditorScreenState(QString path, QString name, bool video, AppPlayer &player, FFmpegRunner *ffmpeg,
                                     std::unique_ptr<AudioOutput> output, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_name(std::move(name)), m_video(video), m_player(player), m_ffmpeg(ffmpeg),
      m_output(output ? std::move(output) : player.anotherOutput()), m_service(ffmpeg)
{
    if (!m_output)
        throw FileError(QStringLiteral("no audio output to preview with"));
    // pitchText() is translated on each read, so `changed` is enough to make the page fetch it in
    // the new language.
    connect(&Language::changes(), &LanguageChanges::changed, this, &EditorScreenState::changed);
    connect(m_output.get(), &AudioOutput::positionChanged, this, [this](qint64 ms) {
        m_previewPosition = double(ms) / 1000.0;
        emit positionChanged();
    });
    // Every state but `playing` counts as not playing, and only a flip between the two is
    // signalled.
    connect(m_output.get(), &AudioOutput::stateChanged, this, [this](AudioOutput::State state) {
        const bool playing = state == AudioOutput::State::playing;
        if (playing == m_previewPlaying)
            return;
        m_previewPlaying = playing;
        emit changed();
    });
}

// Unlike close(), this cannot wait for a run to end, so it cancels and leaves the folder alone
// while m_processing is set.
EditorScreenState::~EditorScreenState()
{
    m_waveformCancel->cancel(QStringLiteral("page closed"));
    if (m_cancel)
        m_cancel->cancel(QStringLiteral("page closed"));
    // A run still going writes into the folder: it is left to the system's clean-up then.
    if (m_previewFolder && !m_processing)
        m_previewFolder->remove();
}

QString EditorScreenState::clockText(double seconds)
{
    // Rounds to whole milliseconds first, because minutesAndSeconds() cuts off the rest: 59.9996 s
    // becomes 60000 ms and shows "01:00".
    return minutesAndSeconds(std::llround(seconds * 1000.0));
}

QString EditorScreenState::pitchTitle(double pitch)
{
    return tr("Pitch (ton): %1 semitonuri").arg((pitch >= 0 ? QStringLiteral("+") : QString()) + QString::number(std::lround(pitch)));
}

// On success the whole file is selected. On failure m_duration and m_end stay 0, which makes
// setRange(), the preview and the save return early.
QCoro::Task<> EditorScreenState::open()
{
    m_output->setLooping(true);
    QPointer<EditorScreenState> self(this);
    LocalMediaProcessor processor(m_ffmpeg);
    try {
        const double found = co_await processor.duration(m_path);
        if (!self)
            co_return;
        m_duration = found;
        m_start = 0;
        m_end = found;
        Async::spawn(loadWaveform());
    } catch (...) {
        if (!self)
            co_return;
        m_message = tr("Nu pot citi fișierul: %1").arg(errorText(std::current_exception()));
    }
    emit changed();
    emit positionChanged();
}

QCoro::Task<> EditorScreenState::loadWaveform()
{
    QPointer<EditorScreenState> self(this);
    // The handler below reads the token before `self` is checked, so it needs its own copy. The
    // destructor cancels this token first, so an uncancelled one also means m_path can still be
    // read for the log.
    const CancelSignal::Ptr token = m_waveformCancel;
    m_waveformLoading = true;
    emit peaksChanged();
    QList<float> found;
    try {
        LocalMediaProcessor processor(m_ffmpeg);
        found = co_await processor.peaks(m_path, waveformStretches, token);
    } catch (...) {
        // The page works without it.
        if (!token->isCancelled())
            qCInfo(lcEditor) << "no waveform for" << m_path << errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_peaks = QList<qreal>(found.begin(), found.end());
    m_waveformLoading = false;
    emit peaksChanged();
}

// Clearing m_previewReady forces a new render; the old file stays until its replacement plays.
// Callers emit `changed` themselves once their new value is set.
void EditorScreenState::_invalidatePreview()
{
    m_output->pause();
    m_previewReady = false;
    m_previewPlaying = false;
    m_previewPosition = 0;
    m_message.reset();
    emit positionChanged();
}

void EditorScreenState::setRange(double start, double end)
{
    if (m_processing || m_duration <= 0 || (start == m_start && end == m_end))
        return;
    _invalidatePreview();
    m_start = std::clamp(start, 0.0, m_duration);
    // The end is held at or after the start: with a duration of 10, setRange(8, 5) gives 8 to 8,
    // an empty selection that neither preview nor save accepts.
    m_end = std::clamp(end, m_start, m_duration);
    emit changed();
    emit positionChanged(); // the time text's length is the selection's
}

void EditorScreenState::setPitch(double pitch)
{
    // Whole semitones within an octave either way: 2.5 becomes 3 and 13.7 becomes 12. Comparing
    // after rounding keeps the preview when a small move lands on the same step.
    const double semitones = std::clamp(std::round(pitch), -12.0, 12.0);
    if (m_processing || semitones == m_pitch)
        return;
    _invalidatePreview();
    m_pitch = semitones;
    emit changed();
}

void EditorScreenState::_progressChanged(double fraction)
{
    // An unusable fraction is dropped, so the last good progress stays on show.
    if (fraction < 0 || !std::isfinite(fraction))
        return;
    m_progress = fraction;
    emit changed();
}

QCoro::Task<> EditorScreenState::playOrPausePreview()
{
    if (m_processing || m_end <= m_start)
        co_return;
    // Pausing leaves m_previewReady set, so the next call resumes the same file instead of
    // rendering it again.
    if (m_previewPlaying) {
        m_output->pause();
        co_return;
    }
    const auto signal = CancelSignal::make();
    const auto done = OneShot<bool>::make();
    m_cancel = signal;
    m_done = done;
    // Set before the first wait, so a second click finds the slot taken.
    m_processing = true;
    m_progress = 0;
    m_message.reset();
    emit changed();
    co_await runPreview(signal, done);
}

QCoro::Task<> EditorScreenState::runPreview(CancelSignal::Ptr signal, OneShot<bool>::Ptr done)
{
    QPointer<EditorScreenState> self(this);
    m_player.pause();
    try {
        if (m_previewReady && m_previewFile) {
            m_output->resume();
        } else {
            m_output->stop();
            if (!m_previewFolder) {
                QDir().mkpath(QDir::tempPath());
                m_previewFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/sonivra-preview-XXXXXX"));
                m_previewFolder->setAutoRemove(false); // removed once no run writes into it
                if (!m_previewFolder->isValid())
                    throw FileError(m_previewFolder->errorString());
            }
            // A name taken from the clock keeps a new render from overwriting the file of the
            // previous preview.
            const QString path = m_previewFolder->path() + QStringLiteral("/preview-")
                + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + QStringLiteral(".mp3");
            LocalMediaProcessor::Options options;
            options.cancelToken = signal;
            options.start = m_start;
            options.end = m_end;
            options.pitch = m_pitch;
            options.onProgress = [self](double fraction) {
                if (self)
                    self->_progressChanged(fraction);
            };
            co_await m_service.editFile(m_path, path, options);
            if (self && !signal->isCancelled()) {
                // The earlier preview is deleted only after the player has moved on to the new
                // file.
                const std::optional<QString> old = std::exchange(m_previewFile, path);
                co_await m_output->playFile(path);
                if (self) {
                    m_previewReady = true;
                    if (old && *old != path)
                        QFile::remove(*old);
                }
            }
        }
    } catch (...) {
        if (self)
            m_message = signal->isCancelled() ? tr("Procesare anulată.")
                                              : tr("Previzualizarea a eșuat: %1").arg(errorText(std::current_exception()));
    }
    // Completed through the parameter, on success and failure alike, since close() waits for it
    // and the object may already be gone.
    done->complete(true);
    if (self) {
        m_processing = false;
        emit changed();
    }
}

QCoro::Task<> EditorScreenState::saveEdited()
{
    if (m_processing || m_duration <= 0 || m_end <= m_start)
        co_return;
    const auto done = OneShot<bool>::make();
    const auto signal = CancelSignal::make();
    m_done = done;
    m_cancel = signal;
    m_processing = true;
    m_progress = 0;
    m_message.reset();
    emit changed();
    QPointer<EditorScreenState> self(this);
    m_output->pause();
    try {
        static const QRegularExpression extension(QStringLiteral(R"(\.[^.]+$)"));
        // Works on a copy, as remove() changes the string in place. Only the last extension goes:
        // "a.b.mp3" gives "a.b", and so "a.b (edit).mp3" when sanitize() alters nothing.
        const QString base = DownloadFolder::sanitize(QString(m_name).remove(extension));
        const QString target = DownloadFolder::reservePath(base + QStringLiteral(" (edit).") + (m_video ? QStringLiteral("mp4") : QStringLiteral("mp3")));
        LocalMediaProcessor::Options options;
        options.cancelToken = signal;
        options.start = m_start;
        options.end = m_end;
        options.pitch = m_pitch;
        options.video = m_video;
        options.onProgress = [self](double fraction) {
            if (self)
                self->_progressChanged(fraction);
        };
        co_await m_service.editFile(m_path, target, options);
        if (self)
            m_message = tr("Salvat: %1").arg(QFileInfo(target).fileName());
    } catch (const ApiException &e) {
        if (self)
            m_message = e.error;
    } catch (...) {
        if (self)
            m_message = tr("Eroare: %1").arg(errorText(std::current_exception()));
    }
    done->complete(true);
    if (self) {
        m_processing = false;
        emit changed();
    }
}

// Only asks the run to stop: m_processing stays set until the run itself ends. The waveform has
// its own token and carries on.
void EditorScreenState::cancel()
{
    if (m_cancel)
        m_cancel->cancel(EditorScreenState::tr("Anulat de utilizator."));
}

QCoro::Task<> EditorScreenState::close()
{
    m_waveformCancel->cancel(QStringLiteral("page closed"));
    if (m_cancel)
        m_cancel->cancel(QStringLiteral("page closed"));
    m_output->release();
    // The folder may be removed only after this wait, because a cancelled run can still be writing
    // into it.
    if (m_done)
        co_await OneShot<bool>::wait(m_done);
    if (m_previewFolder) {
        m_previewFolder->remove();
        m_previewFolder.reset();
    }
}

void EditorScreenState::togglePlay() { Async::spawn(playOrPausePreview()); }

void EditorScreenState::process() { Async::spawn(saveEdited()); }

void EditorScreenState::closeAndDelete()
{
    // `self` is a parameter, not a capture: the coroutine keeps its parameters, while captures
    // would die with the temporary lambda at the end of this statement.
    Async::spawn([](EditorScreenState *self) -> QCoro::Task<> {
        co_await self->close();
        self->deleteLater();
    }(this));
}
