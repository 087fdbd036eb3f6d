// The download folder: safe names, reservations, small files and telling a file's real type.

#include "core/api_exception.h"
#include "core/files.h"
#include "core/platform/playable.h"
#include "core/platform/share_sheet.h"
#include "services/downloads/download_folder.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
constexpr qsizetype maxNameBytes = 200;
} // namespace

QDir DownloadFolder::sonivraDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir dir(QDir(base).filePath(QStringLiteral("Sonivra")));
    if (!dir.mkpath(QStringLiteral(".")))
        throw FileError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(dir.path())));
    return dir;
}

QString DownloadFolder::folderPath()
{
    return QDir::toNativeSeparators(sonivraDir().path());
}

namespace {

// Cuts `text` to at most `units` UTF-16 units and `bytes` UTF-8 bytes, never inside a surrogate pair.
QString cut(QString text, qsizetype units, qsizetype bytes)
{
    const auto chopOne = [&text] { text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1); };
    if (text.size() > units) {
        const bool splitsPair = units > 0 && text.at(units - 1).isHighSurrogate();
        text.truncate(splitsPair ? units - 1 : units);
    }
    while (!text.isEmpty() && text.toUtf8().size() > bytes)
        chopOne();
    return text;
}

} // namespace

QString DownloadFolder::sanitize(const QString &name)
{
    // Separators, the characters Windows refuses, and every control character (C0, DEL, C1).
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x{0}-\\x{1f}\\x{7f}-\\x{9f}]+"));
    static const QRegularExpression trailingDotsAndSpaces(QStringLiteral("[. ]+$"));
    // A leading dot hides the file from the library and the file manager.
    static const QRegularExpression leadingDotsAndSpaces(QStringLiteral("^[. ]+"));
    // Direction controls would show "evil\u202Egpj.mp3" as "evilmp3.jpg".
    static const QRegularExpression directionControls(QStringLiteral("[\\x{061C}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(?:\\.|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // What a caller put after the title ("…mp3", " (edit).mp3" is cut to its ".mp3"): a short
    // run of letters and digits after the last dot. "Artist ft. Someone" has none.
    static const QRegularExpression extensionPattern(QStringLiteral("\\.[A-Za-z0-9]{1,5}$"));
    QString result = name;
    result.replace(forbidden, QStringLiteral(" "));
    result.remove(directionControls);
    result = result.trimmed();
    result.remove(trailingDotsAndSpaces);
    result.remove(leadingDotsAndSpaces);
#ifdef Q_OS_WIN
    constexpr qsizetype maxBytes = 400; // 100 UTF-16 units never reach the 255-unit limit
#else
    // Here a file name may hold 255 bytes, not 255 characters: 100 characters of a Chinese title
    // would not fit, let alone with " (2)" and ".part" after them.
    constexpr qsizetype maxBytes = maxNameBytes;
#endif
    if (result.size() > 100 || result.toUtf8().size() > maxBytes) {
        // The stem is shortened, never the extension: a cut name still opens as what it is.
        const auto match = extensionPattern.match(result);
        const QString extension = match.hasMatch() && match.capturedStart() > 0 ? match.captured() : QString();
        const QString stem = result.chopped(extension.size());
        result = cut(stem, 100 - extension.size(), maxBytes - extension.toUtf8().size()).trimmed() + extension;
        result = result.trimmed();
    }
    if (device.match(result).hasMatch())
        result.prepend(u'_');
    return result.isEmpty() ? QStringLiteral("fisier") : result;
}

QString DownloadFolder::reservePath(const QString &name)
{
    const QDir dir = sonivraDir();
    const QString safe = sanitize(name);
    const qsizetype dot = safe.lastIndexOf(u'.');
    const QString stem = dot > 0 ? safe.left(dot) : safe;
    const QString extension = dot > 0 ? safe.mid(dot) : QString();
    for (int n = 1; n <= 9999; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral(" (%1)").arg(n);
        const QString candidate = dir.filePath(stem + suffix + extension);
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (!QFileInfo::exists(candidate))
            throw FileError(file.errorString());
    }
    throw ApiException(DownloadFolder::tr("Prea multe fișiere cu același nume."));
}

QString DownloadFolder::saveBytes(const QByteArray &bytes, const QString &name)
{
    const QString path = reservePath(name);
    const QString part = path + QStringLiteral(".part");
    try {
        Files::writeDurably(part, bytes);
        Files::replace(part, path);
    } catch (...) {
        QFile::remove(part);
        QFile::remove(path);
        throw;
    }
    return path;
}

QString DownloadFolder::saveText(const QString &text, const QString &name)
{
    return saveBytes(text.toUtf8(), name);
}

QCoro::Task<> DownloadFolder::shareFile(ShareSheet *sheet, QString path)
{
    if (!sheet)
        throw ApiException(DownloadFolder::tr("Partajarea nu este disponibilă pe acest sistem."));
    QStringList paths{path}; // (g++ 12: no braced list inside co_await)
    co_await sheet->shareFiles(std::move(paths));
}

QCoro::Task<QString> DownloadFolder::importFile(QString source)
{
    const QFileInfo info(source);
    const QString name = info.fileName();
    if (!info.isFile())
        throw ApiException(DownloadFolder::tr("Nu găsesc fișierul: ") + name);
    if (info.canonicalPath() == QFileInfo(sonivraDir().path()).canonicalFilePath())
        throw ApiException(DownloadFolder::tr("Fișierul este deja în folderul Sonivra: ") + name);
    QString ext;
    try {
        ext = detectedExtension(source, name);
    } catch (const FileError &) {
        throw ApiException(DownloadFolder::tr("Nu pot citi fișierul: ") + name);
    } catch (const ApiException &) {
    }
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("webp")};
    if (ext.isEmpty() || pictures.contains(ext))
        throw ApiException(DownloadFolder::tr("Nu este un fișier audio sau video: ") + name);
    // A film stays a film: the sniffer tells media from the rest, not a MOV from an M4A.
    const QString own = info.suffix().toLower();
    const bool named = audioExtensions().contains(own) || videoExtensions().contains(own);
    const QString path = reservePath(named ? name : info.completeBaseName() + u'.' + ext);
    const QString part = path + QStringLiteral(".part");
    // A large file takes a while to copy: never on the UI thread.
    QFuture<bool> copying = QtConcurrent::run([source, part] { return QFile::copy(source, part); });
    bool copied = co_await copying;
    try {
        if (!copied)
            throw FileError(QStringLiteral("copy failed"));
        co_await Files::replaceInBackground(part, path);
    } catch (const FileError &) {
        copied = false;
    }
    if (!copied) {
        QFile::remove(part);
        QFile::remove(path);
        throw ApiException(DownloadFolder::tr("Nu pot copia fișierul în folderul Sonivra: ") + name);
    }
    co_return path;
}

const QStringList &DownloadFolder::audioExtensions()
{
    static const QStringList list = QStringList{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("wav"),
                                                QStringLiteral("opus"), QStringLiteral("ogg"), QStringLiteral("flac")}
        + Playable::extraAudioExtensions();
    return list;
}

const QStringList &DownloadFolder::videoExtensions()
{
    static const QStringList list{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mkv"), QStringLiteral("webm"),
                                  QStringLiteral("avi"), QStringLiteral("m4v"), QStringLiteral("3gp")};
    return list;
}

QString DownloadFolder::detectedExtension(const QString &filePath, const QString &name)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(file.errorString());
    const QByteArray head = file.read(32);
    if (head.isEmpty() && file.error() != QFileDevice::NoError)
        throw FileError(file.errorString());
    file.close();

    const auto n = head.size();
    const auto byte = [&head](qsizetype i) { return static_cast<unsigned char>(head.at(i)); };
    const auto startsWith = [&](const char *magic) { return head.startsWith(magic); };
    if (n >= 3 && byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF)
        return QStringLiteral("jpg");
    if (n >= 4 && startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (n >= 4 && startsWith("GIF8"))
        return QStringLiteral("gif");
    if (n >= 12 && startsWith("RIFF"))
        return head.mid(8, 4) == "WEBP" ? QStringLiteral("webp") : QStringLiteral("wav");
    if (n >= 3 && startsWith("ID3"))
        return QStringLiteral("mp3");
    if (n >= 2 && byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0 && (byte(1) & 0x06) != 0)
        return QStringLiteral("mp3");
    if (n >= 9 && head.mid(4, 4) == "ftyp")
        return name.toLower().endsWith(QLatin1String(".mp4")) ? QStringLiteral("mp4") : QStringLiteral("m4a");
    if (n >= 4 && startsWith("OggS"))
        return QStringLiteral("ogg");
    if (n >= 4 && startsWith("fLaC"))
        return QStringLiteral("flac");
    if (n >= 4 && startsWith("\x1A\x45\xDF\xA3"))
        return QStringLiteral("webm");
    if (n >= 2 && byte(0) == 0xFF && (byte(1) & 0xF6) == 0xF0)
        return QStringLiteral("aac");
    throw ApiException(DownloadFolder::tr("Fișierul primit nu este un format media valid."));
}
