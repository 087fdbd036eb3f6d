/*
 * Holds the user's settings in memory and mirrors them to a key-value store of strings. load reads
 * the stored texts, accepts those it recognises and emits changed once; after that the setters
 * write through the same store. The text setters share set, which checks the value against a list
 * of choices, and the switches share setSwitch.
 */
#include "core/app_settings.h"

#include "core/audio_format.h"
#include "core/language.h"
#include "core/preferences.h"

#include <QPointer>

namespace {
// The names under which values are stored; changing one would leave the user's saved choice
// unread.
const QString formatKey = QStringLiteral("ytFormat");
const QString qualityKey = QStringLiteral("ytQuality");
const QString notifyKey = QStringLiteral("notifyTransfers");
const QString tagsKey = QStringLiteral("audioTags");
const QString ytDlpFallbackKey = QStringLiteral("ytDlpFallback");
const QString ytDlpCookiesKey = QStringLiteral("ytDlpCookiesBrowser");
const QString ytDlpAutoUpdateKey = QStringLiteral("ytDlpAutoUpdate");
const QString lyricsWithSongsKey = QStringLiteral("lyricsWithSongs");
const QString languageKey = QStringLiteral("language");

// Built anew at each call, with "auto" put before the codes the language module offers.
QStringList languageChoices()
{
    return QStringList{QStringLiteral("auto")} + Language::available();
}

// A switch is stored as "true" or "false"; anything else leaves the default.
void readSwitch(const std::optional<QString> &stored, bool *field)
{
    // An empty optional equals neither text, so a key that was never stored also keeps the
    // default.
    if (stored == QStringLiteral("true"))
        *field = true;
    else if (stored == QStringLiteral("false"))
        *field = false;
}
} // namespace

const QStringList AppSettings::formats{QStringLiteral("m4a"), QStringLiteral("mp3")};
const QStringList AppSettings::cookieBrowsers{QString(), QStringLiteral("firefox"), QStringLiteral("chrome"), QStringLiteral("chromium"),
                                              QStringLiteral("edge"), QStringLiteral("brave")};
// The bit rates as texts in the order of mp3Bitrates, so first is "64" and last is "320"; load
// relies on that order for its fallback.
const QStringList AppSettings::qualities = [] {
    QStringList texts;
    for (int rate : mp3Bitrates())
        texts << QString::number(rate);
    return texts;
}();

AppSettings::AppSettings(PreferencesStore *store, QObject *parent) : QObject(parent), m_given(store) {}

QCoro::Task<> AppSettings::load()
{
    if (!m_given)
        co_return;
    QPointer self(this);
    PreferencesStore *store = m_given;
    // The setters write only from here on: before load has run, a change stays in memory and a
    // stored value can replace it.
    m_store = store;
    // Everything is read into locals before a field is touched, so the settings change together
    // and listeners never see a half-loaded mix.
    const auto format = co_await store->getString(formatKey);
    const auto quality = co_await store->getString(qualityKey);
    const auto notify = co_await store->getString(notifyKey);
    const auto tags = co_await store->getString(tagsKey);
    const auto ytDlpFallback = co_await store->getString(ytDlpFallbackKey);
    const auto cookies = co_await store->getString(ytDlpCookiesKey);
    const auto autoUpdate = co_await store->getString(ytDlpAutoUpdateKey);
    const auto lyrics = co_await store->getString(lyricsWithSongsKey);
    const auto language = co_await store->getString(languageKey);
    // The object may have been destroyed while a read was suspended, so no member is used before
    // this check.
    if (!self)
        co_return;
    // A language that is no longer offered is ignored and the current value stays.
    if (language && languageChoices().contains(*language))
        m_language = *language;
    readSwitch(autoUpdate, &m_ytDlpAutoUpdate);
    readSwitch(lyrics, &m_lyricsWithSongs);
    if (cookies && cookieBrowsers.contains(*cookies))
        m_ytDlpCookies = *cookies;
    readSwitch(notify, &m_notifyTransfers);
    readSwitch(tags, &m_audioTags);
    readSwitch(ytDlpFallback, &m_ytDlpFallback);
    // Format and quality are taken as stored and checked below: a stored "wav" becomes "m4a", and
    // a stored "100" becomes "320".
    if (format)
        m_ytFormat = *format;
    if (quality)
        m_ytQuality = *quality;
    // Repaired in memory only: the stored value stays until the user picks another.
    if (!formats.contains(m_ytFormat))
        m_ytFormat = formats.first();
    if (!qualities.contains(m_ytQuality))
        m_ytQuality = qualities.last();
    emit changed();
}

QCoro::Task<> AppSettings::setLanguage(QString value)
{
    // Hands back the task of set itself. A QCoro task starts at once, so an accepted value is
    // already in the field when this returns.
    return set(&m_language, languageKey, languageChoices(), std::move(value));
}

QCoro::Task<> AppSettings::setYtFormat(QString value)
{
    return set(&m_ytFormat, formatKey, formats, std::move(value));
}

QCoro::Task<> AppSettings::setYtQuality(QString value)
{
    return set(&m_ytQuality, qualityKey, qualities, std::move(value));
}

QCoro::Task<> AppSettings::setNotifyTransfers(bool value) { return setSwitch(&m_notifyTransfers, notifyKey, value); }

QCoro::Task<> AppSettings::setAudioTags(bool value) { return setSwitch(&m_audioTags, tagsKey, value); }

QCoro::Task<> AppSettings::setYtDlpFallback(bool value) { return setSwitch(&m_ytDlpFallback, ytDlpFallbackKey, value); }

QCoro::Task<> AppSettings::setYtDlpAutoUpdate(bool value) { return setSwitch(&m_ytDlpAutoUpdate, ytDlpAutoUpdateKey, value); }

QCoro::Task<> AppSettings::setLyricsWithSongs(bool value) { return setSwitch(&m_lyricsWithSongs, lyricsWithSongsKey, value); }

QCoro::Task<> AppSettings::setYtDlpCookies(QString browser)
{
    return set(&m_ytDlpCookies, ytDlpCookiesKey, cookieBrowsers, std::move(browser));
}

// The new value is announced before the write, so listeners do not wait for the store. The key is
// taken by value because the coroutine outlives the caller's arguments.
QCoro::Task<> AppSettings::setSwitch(bool *field, QString key, bool value)
{
    *field = value;
    emit changed();
    QPointer self(this);
    if (m_store)
        co_await m_store->setString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

// Unlike setSwitch, this emits changed only after the write has finished, though the field holds
// the new value from the start.
QCoro::Task<> AppSettings::set(QString *field, QString key, QStringList allowed, QString value)
{
    // A value outside the list ends the task quietly: nothing is stored and no signal is sent.
    if (!allowed.contains(value))
        co_return;
    *field = value;
    QPointer self(this);
    if (m_store)
        co_await m_store->setString(key, value); // the outcome is not ours to act on
    // The settings may be gone by the time the write returns, and emitting would then touch a
    // destroyed object.
    if (self)
        emit changed();
}
