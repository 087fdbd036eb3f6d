#include "text_to_speech/qt_text_to_speech.h"

#include "core/api_exception.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QTextToSpeech>
#include <QVoice>
#include <algorithm>

Q_LOGGING_CATEGORY(lcSpeech, "sonivra.speech")


QtTextToSpeech::QtTextToSpeech(QStringList engines, QObject *parent) : TextToSpeech(parent), m_candidates(std::move(engines)) {}

QtTextToSpeech::~QtTextToSpeech()
{
    // flite's reading thread must not outlive its engine.
    if (m_speech && m_speech->state() == QTextToSpeech::Speaking)
        m_speech->stop();
}

bool QtTextToSpeech::ensureEngine()
{
    // One engine for the process: flite keeps its voices in globals that a second engine's end
    // pulls from under the first.
    if (m_speech && m_speech->state() != QTextToSpeech::Error)
        return true;
    m_speech.reset();
    m_engineName.clear();
    const QStringList available = QTextToSpeech::availableEngines();
    for (const QString &name : std::as_const(m_candidates)) {
        if (!available.contains(name))
            continue;
        auto speech = std::make_unique<QTextToSpeech>(name);
        // An engine that cannot work (no daemon, no audio) says so as it is made.
        if (speech->state() == QTextToSpeech::Error) {
            qCInfo(lcSpeech) << "speech engine" << name << "does not work here";
            continue;
        }
        connect(speech.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Ready && m_speaking) {
                m_speaking = false;
                emit finished();
            } else if (state == QTextToSpeech::Error && m_speaking) {
                m_speaking = false;
                emit failed(QStringLiteral("speech engine failed"));
            }
        });
        m_speech = std::move(speech);
        m_engineName = name;
        return true;
    }
    return false;
}

void QtTextToSpeech::speak(const QString &text, const QString &localeTag, double rate, double pitch)
{
    if (m_speaking)
        stop();
    if (!ensureEngine())
        throw ApiException(QStringLiteral("Nu există un motor de voce pe acest sistem."));
    // The exact locale when the engine has it, else one of the same language.
    const QLocale wanted(QString(localeTag).replace(u'-', u'_'));
    const QList<QLocale> locales = m_speech->availableLocales();
    auto found = std::find(locales.begin(), locales.end(), wanted);
    if (found == locales.end())
        found = std::find_if(locales.begin(), locales.end(), [&](const QLocale &l) { return l.language() == wanted.language(); });
    if (found == locales.end())
        throw ApiException(QStringLiteral("Nu există o voce pentru %1.").arg(localeTag));
    m_speech->setLocale(*found);
    const QList<QVoice> voices = m_speech->availableVoices();
    if (!voices.isEmpty())
        m_speech->setVoice(voices.first());
    m_voiceLocale = found->name().replace(u'_', u'-');
    // Qt's scale has 0 for normal on both.
    m_speech->setRate(std::clamp((rate - 0.5) * 2, -1.0, 1.0));
    m_speech->setPitch(std::clamp(pitch - 1.0, -1.0, 1.0));
    m_speaking = true;
    m_speech->say(text);
}

void QtTextToSpeech::stop()
{
    // Whatever the engine says about being cut off (flite calls it a streaming error) is no
    // failure: the reading simply ends.
    const bool reading = std::exchange(m_speaking, false);
    if (m_speech)
        m_speech->stop();
    if (reading)
        QMetaObject::invokeMethod(this, &TextToSpeech::finished, Qt::QueuedConnection);
}

struct SonivraPluginRegistrar;

extern "C" __attribute__((visibility("default"))) void sonivra_register_text_to_speech(SonivraPluginRegistrar *)
{
    static QtTextToSpeech *speech = nullptr;
    delete speech;
    speech = new QtTextToSpeech;
    TextToSpeech::install(speech);
}
