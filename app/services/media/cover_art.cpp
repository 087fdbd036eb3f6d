/*
 * Serves cover thumbnails from memory or the cache folder and has missing ones extracted in the
 * background. `request` queues a file, `pump` starts reads while slots are free, and each finished
 * `read` frees its slot, emits `ready` and pumps again. The bookkeeping of keys and running reads
 * has no lock, so calls belong on one thread.
 */
#include "services/media/cover_art.h"

#include "core/async.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

CoverArt::CoverArt(QString cacheFolder, FFmpegRunner *runner, QObject *parent)
    : QObject(parent), m_folder(std::move(cacheFolder)), m_processor(runner)
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/covers");
}

QString CoverArt::keyOf(const QString &file) const
{
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    // Path, size and modification time together name the cache entry, so an edited file gets a new
    // key.
    const QByteArray identity = info.absoluteFilePath().toUtf8() + '\n' + QByteArray::number(info.size()) + '\n'
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    return QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex());
}

std::optional<QString> CoverArt::cached(const QString &file) const
{
    return cachedAt(keyOf(file));
}

std::optional<QString> CoverArt::cachedAt(const QString &key) const
{
    // A path that is no file counts as "no picture", so it is not queued.
    if (key.isEmpty())
        return QString();
    const auto found = m_known.constFind(key);
    if (found != m_known.constEnd())
        return *found;
    // Read in an earlier run.
    const QString thumbnail = m_folder + u'/' + key + QStringLiteral(".jpg");
    if (QFileInfo(thumbnail).size() > 0)
        return QUrl::fromLocalFile(thumbnail).toString();
    if (QFile::exists(m_folder + u'/' + key + QStringLiteral(".none")))
        return QString();
    return std::nullopt;
}

void CoverArt::request(const QString &file)
{
    const QString key = keyOf(file); // a look at the file and a hash: once per request
    // Tests whether an answer exists, not whether it is empty: a file known to have no picture
    // stops here too.
    if (cachedAt(key) || m_reading.contains(key))
        return;
    // The newest request goes first: the rows in sight now, not those scrolled past.
    m_waiting.removeOne(file);
    m_waiting.append(file);
    pump();
}

void CoverArt::pump()
{
    while (m_running < atOnce && !m_waiting.isEmpty()) {
        const QString file = m_waiting.takeLast();
        // Computed again because the file may have changed or vanished while it waited.
        const QString key = keyOf(file);
        if (key.isEmpty() || m_known.contains(key) || m_reading.contains(key))
            continue;
        m_reading.insert(key);
        ++m_running;
        Async::spawn(read(file, key));
    }
}

QCoro::Task<> CoverArt::read(QString file, QString key)
{
    QPointer<CoverArt> self(this);
    QDir().mkpath(m_folder);
    const QString thumbnail = m_folder + u'/' + key + QStringLiteral(".jpg");
    const QString part = thumbnail + QStringLiteral(".part");
    std::optional<QString> address; // none: not known, the read failed
    try {
        if (co_await m_processor.extractCover(file, part, side)) {
            // QFile::rename does not overwrite, so an old thumbnail has to go first.
            if (QFile::exists(thumbnail))
                QFile::remove(thumbnail);
            if (QFile::rename(part, thumbnail))
                address = QUrl::fromLocalFile(thumbnail).toString();
        } else {
            address = QString(); // no picture in it: the kind's icon stays
        }
    } catch (...) {
        // FFmpeg missing or too slow: the icon stays for now, the file is read again next time.
    }
    QFile::remove(part);
    // The object may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (address && address->isEmpty())
        QFile(m_folder + u'/' + key + QStringLiteral(".none")).open(QIODevice::WriteOnly);
    if (address)
        m_known.insert(key, *address);
    // The slot is freed before `ready`, so a handler that requests the same file after a failed
    // read is not turned away as already reading.
    m_reading.remove(key);
    --m_running;
    emit ready(file);
    pump();
}
