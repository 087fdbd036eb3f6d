#include "core/app_settings.h"

#include "core/audio_format.h"
#include "core/preferences.h"

#include <QPointer>

namespace {
const QString formatKey = QStringLiteral("ytFormat");
const QString qualityKey = QStringLiteral("ytQuality");
} // namespace

const QStringList AppSettings::formats{QStringLiteral("m4a"), QStringLiteral("mp3")};
const QStringList AppSettings::qualities = [] {
    QStringList texts;
    for (int rate : mp3Bitrates())
        texts << QString::number(rate);
    return texts;
}();

AppSettings &AppSettings::I()
{
    static AppSettings *instance = new AppSettings; // lives as long as the process
    return *instance;
}

AppSettings::AppSettings(QObject *parent) : QObject(parent) {}

QCoro::Task<> AppSettings::load()
{
    QPointer self(this);
    PreferencesStore *store = co_await Preferences::obtain();
    if (!self)
        co_return;
    m_store = store;
    const auto format = co_await store->getString(formatKey);
    const auto quality = co_await store->getString(qualityKey);
    if (!self)
        co_return;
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

QCoro::Task<> AppSettings::setYtFormat(QString value)
{
    return set(&m_ytFormat, formatKey, formats, std::move(value));
}

QCoro::Task<> AppSettings::setYtQuality(QString value)
{
    return set(&m_ytQuality, qualityKey, qualities, std::move(value));
}

QCoro::Task<> AppSettings::set(QString *field, QString key, QStringList allowed, QString value)
{
    if (!allowed.contains(value))
        co_return;
    *field = value;
    QPointer self(this);
    if (m_store)
        co_await m_store->setString(key, value); // the outcome is not ours to act on
    if (self)
        emit changed();
}
