#pragma once

#include "core/platform/text_to_speech.h"

#include <QStringList>
#include <memory>

class QTextToSpeech;

// Speech through Qt TextToSpeech: speech-dispatcher (espeak-ng's voices, Romanian among them)
// where its daemon answers, else flite (English only, no daemon).
class QtTextToSpeech final : public TextToSpeech {
    Q_OBJECT
public:
    // `engines`: the Qt engines to try, in order; the first that works is kept.
    explicit QtTextToSpeech(QStringList engines = {QStringLiteral("speechd"), QStringLiteral("flite")},
                            QObject *parent = nullptr);
    ~QtTextToSpeech() override;

    void speak(const QString &text, const QString &localeTag, double rate, double pitch) override;
    void stop() override;

    // The engine in use; empty when none works.
    QString engine() const { return m_engineName; }
    // The locale of the voice chosen by the last `speak`, as a tag ("en-US").
    QString voiceLocale() const { return m_voiceLocale; }

private:
    bool ensureEngine();

    QStringList m_candidates;
    std::unique_ptr<QTextToSpeech> m_speech;
    QString m_engineName;
    QString m_voiceLocale;
    bool m_speaking = false; // from `speak` until the reading ends or is stopped
};
