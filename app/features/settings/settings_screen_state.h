#pragma once

#include "core/cancel_signal.h"
#include "services/ytdlp/yt_dlp_installer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The settings page: where files go, the YouTube defaults, the switches, the yt-dlp in use, the
// diagnostics copy.
class AppSettings;
class YtDlpUpdater;
class QJSEngine;
class QQmlEngine;

class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Empty until the download folder is known.
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderPathChanged)
    Q_PROPERTY(QString ytFormat READ ytFormat NOTIFY settingsChanged)
    Q_PROPERTY(QString ytQuality READ ytQuality NOTIFY settingsChanged)
    Q_PROPERTY(QStringList qualities READ qualities CONSTANT)
    Q_PROPERTY(bool notifyTransfers READ notifyTransfers NOTIFY settingsChanged)
    Q_PROPERTY(bool audioTags READ audioTags NOTIFY settingsChanged)
    Q_PROPERTY(bool ytDlpFallback READ ytDlpFallback NOTIFY settingsChanged)
    Q_PROPERTY(bool ytDlpAutoUpdate READ ytDlpAutoUpdate NOTIFY settingsChanged)
    Q_PROPERTY(bool lyricsWithSongs READ lyricsWithSongs NOTIFY settingsChanged)
    // When yt-dlp was last checked for a newer release, and what came of it; empty: never.
    Q_PROPERTY(QString ytDlpLastCheck READ ytDlpLastCheck NOTIFY ytDlpChanged)
    // "Folosește cookie-urile din browser": the choices shown, and the one chosen (0: none).
    Q_PROPERTY(QStringList cookieChoices READ cookieChoices NOTIFY settingsChanged)
    // "auto" or a language's code; the choices as {label, value}, "Automat" first.
    Q_PROPERTY(QString language READ language NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList languageChoices READ languageChoices NOTIFY settingsChanged)
    Q_PROPERTY(int cookieChoice READ cookieChoice NOTIFY settingsChanged)
    // Sonivra's own version, as its programs and packages carry it ("1.2.0+4").
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    // The yt-dlp in use: nothing until asked; the version "negăsit" when there is none.
    Q_PROPERTY(bool ytDlpKnown MEMBER m_ytDlpKnown NOTIFY ytDlpChanged)
    Q_PROPERTY(QString ytDlpPath MEMBER m_ytDlpPath NOTIFY ytDlpChanged)
    Q_PROPERTY(QString ytDlpVersion MEMBER m_ytDlpVersion NOTIFY ytDlpChanged)
    Q_PROPERTY(bool ytDlpCanUpdate MEMBER m_ytDlpCanUpdate NOTIFY ytDlpChanged)
    // The copy Sonivra installed: its update is the verified install; else "yt-dlp -U".
    Q_PROPERTY(bool ytDlpOurs MEMBER m_ytDlpOurs NOTIFY ytDlpChanged)
    Q_PROPERTY(bool ytDlpUpdating MEMBER m_ytDlpUpdating NOTIFY ytDlpChanged)
    // A distribution's yt-dlp, or none: "Instalează yt-dlp actual" is offered.
    Q_PROPERTY(bool ytDlpCanInstall MEMBER m_ytDlpCanInstall NOTIFY ytDlpChanged)
    Q_PROPERTY(bool ytDlpInstalling MEMBER m_ytDlpInstalling NOTIFY ytDlpChanged)
    Q_PROPERTY(double ytDlpInstallProgress MEMBER m_ytDlpInstallProgress NOTIFY ytDlpChanged)
    // What "yt-dlp -U" printed, and why it failed.
    Q_PROPERTY(QString ytDlpOutput MEMBER m_ytDlpOutput NOTIFY ytDlpChanged)
    Q_PROPERTY(QString ytDlpError MEMBER m_ytDlpError NOTIFY ytDlpChanged)
    Q_PROPERTY(bool shown MEMBER m_shown NOTIFY shownChanged)
    // The system's file manager; tests point it elsewhere.
    Q_PROPERTY(QString fileManager MEMBER m_fileManager NOTIFY fileManagerChanged)
public:
    // `release`: where a yt-dlp installed by hand comes from.
    SettingsScreenState(AppSettings &settings, YtDlpInstaller::Release release, YtDlpUpdater *updater = nullptr,
                        QObject *parent = nullptr);
    ~SettingsScreenState() override;
    // One per engine, made by the composition root with that engine's settings.
    static SettingsScreenState *create(QQmlEngine *engine, QJSEngine *);

    QString folderPath() const { return m_folderPath; }
    QString ytFormat() const;
    QString language() const;
    QVariantList languageChoices() const;
    QString ytQuality() const;
    QStringList qualities() const;
    bool notifyTransfers() const;
    bool audioTags() const;
    bool ytDlpFallback() const;
    bool ytDlpAutoUpdate() const;
    bool lyricsWithSongs() const;
    QString ytDlpLastCheck() const;
    QStringList cookieChoices() const;
    int cookieChoice() const;

    // Asks for the folder; the answer is kept only while the page is shown.
    Q_INVOKABLE void load();
    // The page went: what it was waiting for ends.
    Q_INVOKABLE void leave();
    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void copyPath();
    Q_INVOKABLE void copyDiagnostics();
    Q_INVOKABLE void chooseFormat(const QString &value);
    Q_INVOKABLE void chooseLanguage(const QString &value);
    Q_INVOKABLE void chooseQuality(const QString &value);
    Q_INVOKABLE void chooseNotifyTransfers(bool on);
    Q_INVOKABLE void chooseAudioTags(bool on);
    Q_INVOKABLE void chooseYtDlpFallback(bool on);
    Q_INVOKABLE void chooseCookies(int choice);
    Q_INVOKABLE void chooseYtDlpAutoUpdate(bool on);
    Q_INVOKABLE void chooseLyricsWithSongs(bool on);
    Q_INVOKABLE void updateYtDlp();
    Q_INVOKABLE void installYtDlp();

    QCoro::Task<> loadFolder();
    QCoro::Task<> setFormat(QString value);
    QCoro::Task<> setQuality(QString value);
    QCoro::Task<> inspectYtDlp();
    QCoro::Task<> runYtDlpUpdate();
    QCoro::Task<> runYtDlpInstall();

    // Where the installer takes the release from; tests point it at their server and key.
    YtDlpInstaller::Release m_ytDlpRelease;

signals:
    void folderPathChanged();
    void settingsChanged();
    void shownChanged();
    void fileManagerChanged();
    void ytDlpChanged();
    void snack(const QString &text); // a snack bar with this text

public:
    static QString appVersion();

private:
    AppSettings &m_settings;
    YtDlpUpdater *m_updater;
    CancelSignal::Ptr m_looking; // ends the look at yt-dlp when the page goes
    QString m_folderPath;
    bool m_shown = true;
    bool m_ytDlpKnown = false;
    QString m_ytDlpPath;
    QString m_ytDlpVersion;
    bool m_ytDlpCanUpdate = false;
    bool m_ytDlpOurs = false;
    bool m_ytDlpUpdating = false;
    bool m_ytDlpCanInstall = false;
    bool m_ytDlpInstalling = false;
    double m_ytDlpInstallProgress = 0.0;
    QString m_ytDlpOutput;
    QString m_ytDlpError;
#ifdef Q_OS_WIN
    QString m_fileManager = QStringLiteral("explorer");
#else
    QString m_fileManager = QStringLiteral("xdg-open");
#endif
};
