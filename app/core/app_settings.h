#pragma once

#include "core/audio_format.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

class PreferencesStore;

// The user's lasting choices: the YouTube defaults (format, MP3 quality) and the switches.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ytFormat READ ytFormat NOTIFY changed)
    Q_PROPERTY(QString ytQuality READ ytQuality NOTIFY changed)
    Q_PROPERTY(bool notifyTransfers READ notifyTransfers NOTIFY changed)
    Q_PROPERTY(bool audioTags READ audioTags NOTIFY changed)
    Q_PROPERTY(bool ytDlpFallback READ ytDlpFallback NOTIFY changed)
    Q_PROPERTY(QString ytDlpCookies READ ytDlpCookies NOTIFY changed)
    Q_PROPERTY(bool ytDlpAutoUpdate READ ytDlpAutoUpdate NOTIFY changed)
    // Whether a saved song's lyrics are looked up and kept with it.
    Q_PROPERTY(bool lyricsWithSongs READ lyricsWithSongs NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)

public:
    static AppSettings &I();
    // No store: the settings live in memory only.
    explicit AppSettings(PreferencesStore *store = nullptr, QObject *parent = nullptr);

    static const QStringList formats;
    static const QStringList qualities;
    // The browsers whose cookies yt-dlp may read ("" first: none), as yt-dlp names them.
    static const QStringList cookieBrowsers;

    QString ytFormat() const { return m_ytFormat; }
    QString ytQuality() const { return m_ytQuality; }
    // A desktop notification when a transfer ends while the window is in the background.
    bool notifyTransfers() const { return m_notifyTransfers; }
    // Title, artist and cover written into saved audio files.
    bool audioTags() const { return m_audioTags; }
    // A link the backend cannot analyse or save goes through the local yt-dlp.
    bool ytDlpFallback() const { return m_ytDlpFallback; }
    // The browser whose cookies yt-dlp reads for the sites it reads (signed in as the user is
    // there); empty: none.
    QString ytDlpCookies() const { return m_ytDlpCookies; }
    // A current yt-dlp installed, and kept current, on its own (checked at most once a day).
    bool ytDlpAutoUpdate() const { return m_ytDlpAutoUpdate; }
    bool lyricsWithSongs() const { return m_lyricsWithSongs; }
    // "auto" (the desktop's language) or a language's code (Language::available()).
    QString language() const { return m_language; }

    QCoro::Task<> load();
    QCoro::Task<> setYtFormat(QString value);
    QCoro::Task<> setYtQuality(QString value);
    QCoro::Task<> setNotifyTransfers(bool value);
    QCoro::Task<> setAudioTags(bool value);
    QCoro::Task<> setYtDlpFallback(bool value);
    QCoro::Task<> setYtDlpCookies(QString browser);
    QCoro::Task<> setYtDlpAutoUpdate(bool value);
    QCoro::Task<> setLyricsWithSongs(bool value);
    QCoro::Task<> setLanguage(QString value);

signals:
    void changed();

private:
    QCoro::Task<> set(QString *field, QString key, QStringList allowed, QString value);
    QCoro::Task<> setSwitch(bool *field, QString key, bool value);

    PreferencesStore *m_given;
    PreferencesStore *m_store = nullptr; // written to once loaded
    QString m_ytFormat = QStringLiteral("m4a");
    QString m_language = QStringLiteral("auto");
    QString m_ytQuality = QStringLiteral("320");
    bool m_notifyTransfers = true;
    bool m_audioTags = true;
    bool m_ytDlpFallback = true;
    QString m_ytDlpCookies;
    bool m_ytDlpAutoUpdate = true;
    bool m_lyricsWithSongs = true;
};
