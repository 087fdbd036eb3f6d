#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The settings page: where files go, the YouTube defaults, the diagnostics copy.
class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Empty until the download folder is known.
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderPathChanged)
    Q_PROPERTY(QString ytFormat READ ytFormat NOTIFY settingsChanged)
    Q_PROPERTY(QString ytQuality READ ytQuality NOTIFY settingsChanged)
    Q_PROPERTY(QStringList qualities READ qualities CONSTANT)
    Q_PROPERTY(bool shown MEMBER m_shown NOTIFY shownChanged)
    // The system's file manager; tests point it elsewhere.
    Q_PROPERTY(QString fileManager MEMBER m_fileManager NOTIFY fileManagerChanged)
public:
    explicit SettingsScreenState(QObject *parent = nullptr);

    QString folderPath() const { return m_folderPath; }
    QString ytFormat() const;
    QString ytQuality() const;
    QStringList qualities() const;

    // Asks for the folder; the answer is kept only while the page is shown.
    Q_INVOKABLE void load();
    Q_INVOKABLE void _openFolder();
    Q_INVOKABLE void copyPath();
    Q_INVOKABLE void copyDiagnostics();
    Q_INVOKABLE void chooseFormat(const QString &value);
    Q_INVOKABLE void chooseQuality(const QString &value);

    QCoro::Task<> loadFolder();
    QCoro::Task<> setFormat(QString value);
    QCoro::Task<> setQuality(QString value);

signals:
    void folderPathChanged();
    void settingsChanged();
    void shownChanged();
    void fileManagerChanged();
    void snack(const QString &text); // a snack bar with this text

private:
    QString m_folderPath;
    bool m_shown = true;
#ifdef Q_OS_WIN
    QString m_fileManager = QStringLiteral("explorer");
#else
    QString m_fileManager = QStringLiteral("xdg-open");
#endif
};
