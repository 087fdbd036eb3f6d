#pragma once

#include "core/cancel_signal.h"
#include "core/one_shot.h"
#include "core/platform/audio_output.h"
#include "services/media/edit_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AppPlayer;

// The editor: a range of a library file, shifted in pitch, heard as a processed preview on a
// looping player of its own, then saved next to the file.
class EditorScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library page for one file")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool video READ video CONSTANT)
    Q_PROPERTY(QString timeText READ timeText NOTIFY positionChanged)
    Q_PROPERTY(QString pitchText READ pitchText NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(double start READ start NOTIFY changed)
    Q_PROPERTY(double end READ end NOTIFY changed)
    Q_PROPERTY(double pitch READ pitch NOTIFY changed)
    Q_PROPERTY(bool processing READ processing NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool previewPlaying READ previewPlaying NOTIFY changed)
    Q_PROPERTY(double previewPosition READ previewPosition NOTIFY positionChanged)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The whole file's waveform, 0…1 per stretch; empty until it has been computed, and for good
    // when it cannot be.
    Q_PROPERTY(QList<qreal> peaks READ peaks NOTIFY peaksChanged)
    Q_PROPERTY(bool waveformLoading READ waveformLoading NOTIFY peaksChanged)
public:
    // Stretches in the waveform: more than a wide window has pixels to draw them.
    static constexpr int waveformStretches = 1200;

    // `output`: the preview's own player (none: another of the kind `player` plays through).
    EditorScreenState(QString path, QString name, bool video, AppPlayer &player, FFmpegRunner *ffmpeg,
                      std::unique_ptr<AudioOutput> output = nullptr, QObject *parent = nullptr);
    ~EditorScreenState() override;

    // "01:15" for 75.4 s: minutes within the hour and seconds, to the nearest millisecond.
    Q_INVOKABLE static QString clockText(double seconds);
    // "Pitch (ton): +0 semitonuri", "Pitch (ton): -3 semitonuri".
    static QString pitchTitle(double pitch);

    QString name() const { return m_name; }
    bool video() const { return m_video; }
    QString timeText() const { return clockText(m_previewPosition) + QStringLiteral(" / ") + clockText(m_end - m_start); }
    QString pitchText() const { return pitchTitle(m_pitch); }
    double duration() const { return m_duration; }
    double start() const { return m_start; }
    double end() const { return m_end; }
    double pitch() const { return m_pitch; }
    bool processing() const { return m_processing; }
    double progress() const { return m_progress; }
    bool previewPlaying() const { return m_previewPlaying; }
    double previewPosition() const { return m_previewPosition; }
    QString message() const { return m_message.value_or(QString()); }
    QList<qreal> peaks() const { return m_peaks; }
    bool waveformLoading() const { return m_waveformLoading; }
    std::optional<QString> previewFile() const { return m_previewFile; }
    std::optional<QString> previewFolder() const { return m_previewFolder ? std::optional<QString>(m_previewFolder->path()) : std::nullopt; }
    AudioOutput &output() { return *m_output; }

    // Reads the duration and makes the preview player loop; the waveform follows on its own.
    QCoro::Task<> open();
    void setRange(double start, double end);
    void setPitch(double pitch);
    QCoro::Task<> playOrPausePreview();
    QCoro::Task<> saveEdited();
    Q_INVOKABLE void cancel();
    // Cancels what runs, lets the player go, and removes the previews once the run has ended.
    QCoro::Task<> close();

    // For the page: not awaited.
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void process();
    Q_INVOKABLE void chooseRange(double start, double end) { setRange(start, end); }
    Q_INVOKABLE void choosePitch(double pitch) { setPitch(pitch); }
    // The page is gone: close, then go.
    Q_INVOKABLE void closeAndDelete();

signals:
    void changed();
    void positionChanged();
    void peaksChanged();

private:
    void _invalidatePreview();
    void _progressChanged(double fraction);
    QCoro::Task<> runPreview(CancelSignal::Ptr signal, OneShot<bool>::Ptr done);
    QCoro::Task<> loadWaveform();

    QString m_path;
    QString m_name;
    bool m_video;
    AppPlayer &m_player;
    FFmpegRunner *m_ffmpeg;
    std::unique_ptr<AudioOutput> m_output;
    EditService m_service;
    double m_duration = 0;
    double m_start = 0;
    double m_end = 0;
    double m_pitch = 0;
    bool m_processing = false;
    double m_progress = 0;
    bool m_previewPlaying = false;
    double m_previewPosition = 0;
    bool m_previewReady = false;
    std::optional<QString> m_previewFile;
    std::unique_ptr<QTemporaryDir> m_previewFolder;
    std::optional<QString> m_message;
    CancelSignal::Ptr m_cancel;
    OneShot<bool>::Ptr m_done;
    QList<qreal> m_peaks;
    bool m_waveformLoading = false;
    CancelSignal::Ptr m_waveformCancel = CancelSignal::make();
};
