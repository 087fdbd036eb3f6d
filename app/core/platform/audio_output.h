#pragma once

#include "core/platform/installable.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

// The platform's audio output: one source at a time. The host's plugin installs the
// implementation; its events arrive on the UI thread.
class AudioOutput : public QObject, public Installable<AudioOutput> {
    Q_OBJECT
public:
    enum class State { stopped, playing, paused, completed };
    Q_ENUM(State)

    using QObject::QObject;

    // Loads the source and starts playing it; completes once it plays. Throws when it cannot be
    // played (missing or unreadable file, unreachable address, no decoder).
    virtual QCoro::Task<> playFile(QString path) = 0;
    virtual QCoro::Task<> playUrl(QString url) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 positionMs) = 0;
    // Lets go of the source and the device.
    virtual void release() = 0;
    virtual bool hasSource() const = 0;
    virtual State state() const = 0;
    // Where the source plays now, in milliseconds, between position reports; -1: only the reports
    // tell.
    virtual qint64 position() const { return -1; }
    // Whether a source starts again from its beginning when it ends (no "completed" then).
    virtual void setLooping(bool looping) = 0;
    // A new output of the same kind, apart from this one: a page's own player.
    virtual std::unique_ptr<AudioOutput> another() const = 0;

signals:
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void stateChanged(AudioOutput::State state);
    void completed();
};

extern template class Installable<AudioOutput>;
