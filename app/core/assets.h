#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The asset folder the engine was started with: artwork, icons and the font.
class Assets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static void setFolder(const QString &folder);
    static QString folder();
    // Adds the bundled font files to the application; false when none could be read.
    static bool loadFonts();

    Q_INVOKABLE QUrl url(const QString &relativePath) const;
    Q_INVOKABLE QUrl icon(const QString &name) const;
};
