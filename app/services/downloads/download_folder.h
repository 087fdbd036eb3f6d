#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QString>

// The download folder and the files in it: safe names, reservations, small files, real types.
class ShareSheet;

class DownloadFolder {
    Q_DECLARE_TR_FUNCTIONS(DownloadFolder)

public:
    // "Sonivra" inside the user's Downloads folder (else Documents), created when missing.
    static QDir sonivraDir();
    static QString folderPath();
    // A safe file name, never empty.
    static QString sanitize(const QString &name);
    // Creates an empty file under a free form of `name` in the download folder and returns its
    // path. Exclusive creation keeps two reservations from ever getting the same path.
    static QString reservePath(const QString &name);
    // Writes through a ".part" file into a reserved path; leaves nothing behind when it fails.
    static QString saveBytes(const QByteArray &bytes, const QString &name);
    static QString saveText(const QString &text, const QString &name);
    // Through `sheet`; none: fails with "Partajarea nu este disponibilă pe acest sistem."
    static QCoro::Task<> shareFile(ShareSheet *sheet, QString path);
    // Copies a local audio or video file into the folder under its own name made safe (and free:
    // nothing there is overwritten) and returns the new path; only a name that says nothing of
    // audio or video takes the extension of its content. Throws ApiException with the user's
    // message for anything that is not audio or video, or for a file already in the folder.
    static QCoro::Task<QString> importFile(QString source);
    // The extensions the library shows as audio and as video, in lower case.
    static const QStringList &audioExtensions();
    static const QStringList &videoExtensions();
    // The media type of a file from its first bytes ("mp3", "m4a", …); `name` only tells an MP4
    // video from M4A audio.
    static QString detectedExtension(const QString &filePath, const QString &name);
};
