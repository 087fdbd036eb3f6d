#pragma once

#include "core/platform/installable.h"

#include <QObject>
#include <QString>

// The platform's speech engine: reads a text aloud in the voice of a language. The host's plugin
// installs the implementation; its events arrive on the UI thread.
class TextToSpeech : public QObject, public Installable<TextToSpeech> {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts reading `text` with a voice for `localeTag` ("ro-RO", "de-DE"). `rate`: 0.5 is the
    // voice's normal speed (0 slowest, 1 fastest); `pitch`: 1.0 is its normal pitch (0.5 to 2).
    // Throws a Failure when there is no working engine or no voice for that language.
    virtual void speak(const QString &text, const QString &localeTag, double rate, double pitch) = 0;
    // Stops reading; `finished` follows when something was being read.
    virtual void stop() = 0;

signals:
    // Reading completed or was stopped.
    void finished();
    // The engine failed while reading.
    void failed(const QString &reason);
};

extern template class Installable<TextToSpeech>;
