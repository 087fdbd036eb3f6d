#pragma once

#include "core/api_exception.h"
#include "core/cancel_signal.h"
#include "core/platform/audio_output.h"

#include <QSet>
#include <QStringList>
#include <chrono>

// An audio output that plays nothing: it records what it was asked, can take its time to start,
// and fails the sources it is told to.
class FakeAudioOutput : public AudioOutput {
public:
    QStringList opened;        // every source it started, in order
    QSet<QString> failing;     // sources that cannot be played
    std::chrono::milliseconds startTime{0};
    int stops = 0, releases = 0, resumes = 0;
    bool looping = false;
    qint64 seekedTo = -1;

    QCoro::Task<> playFile(QString path) override { co_await start(path); }
    QCoro::Task<> playUrl(QString url) override { co_await start(url); }
    void pause() override { setState(State::paused); }
    void resume() override
    {
        ++resumes;
        setState(State::playing);
    }
    void stop() override
    {
        ++stops;
        setState(State::stopped);
    }
    void seek(qint64 positionMs) override { seekedTo = positionMs; }
    void release() override
    {
        ++releases;
        m_loaded = false;
    }
    bool hasSource() const override { return m_loaded; }
    State state() const override { return m_state; }
    void setLooping(bool on) override { looping = on; }
    std::unique_ptr<AudioOutput> another() const override { return std::make_unique<FakeAudioOutput>(); }

    // The current source reached its end.
    void finish()
    {
        setState(State::completed);
        emit completed();
    }

private:
    QCoro::Task<> start(QString source)
    {
        if (startTime.count() > 0) {
            CancelSignal::Ptr never = CancelSignal::make(); // named: g++ 12 and co_await temporaries
            co_await cancellableDelay(startTime, never);
        }
        if (failing.contains(source))
            throw ApiException(QStringLiteral("cannot play"));
        opened << source;
        m_loaded = true;
        setState(State::playing);
    }
    void setState(State state)
    {
        if (m_state == state)
            return;
        m_state = state;
        emit stateChanged(state);
    }

    bool m_loaded = false;
    State m_state = State::stopped;
};
