#include "features/library/library_model.h"

#include "services/media/cover_art.h"

#include <QPointer>
#include <QThreadPool>
#include <algorithm>

QString LibraryModel::kindName(MediaKind kind)
{
    switch (kind) {
    case MediaKind::audio:
        return QStringLiteral("audio");
    case MediaKind::video:
        return QStringLiteral("video");
    case MediaKind::image:
        return QStringLiteral("image");
    default:
        return QStringLiteral("other");
    }
}

// The unit is 1048576 bytes with one decimal: 1572864 bytes read "1.5 MB".
QString LibraryModel::sizeText(qint64 bytes) { return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB"); }

QVariant LibraryModel::data(const QModelIndex &index, int role) const
{
    const MediaFile *file = at(index.row());
    if (!file)
        return {};
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return file->name;
    case SizeRole:
        return sizeText(file->size);
    case KindRole:
        return kindName(file->kind);
    case PathRole:
        return file->path;
    case BusyRole:
        return m_busy.contains(file->path);
    case LyricsRole:
        return file->lyrics;
    case CoverRole: {
        // Asked for by the rows in sight only: a folder of thousands of songs is not read for
        // covers nobody sees, and the row shows its icon until its picture is ready.
        if (file->kind != MediaKind::audio || !m_covers)
            return QString();
        const std::optional<QString> known = m_covers->cached(file->path);
        if (!known) {
            // Asked once the view has its rows: an answer while it reads them would be a loop.
            QMetaObject::invokeMethod(
                m_covers, [covers = QPointer<CoverArt>(m_covers), path = file->path] {
                    if (covers)
                        covers->request(path);
                },
                Qt::QueuedConnection);
        }
        return known.value_or(QString());
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryModel::roleNames() const
{
    return {{NameRole, "name"}, {SizeRole, "size"}, {KindRole, "kind"},    {PathRole, "path"},
            {BusyRole, "busy"}, {CoverRole, "cover"}, {LyricsRole, "hasLyrics"}};
}

int LibraryModel::rowOf(const QString &path) const
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&path](const MediaFile &file) { return file.path == path; });
    return found == m_rows.end() ? -1 : int(found - m_rows.begin());
}

void LibraryModel::freeElsewhere(QList<MediaFile> files)
{
    // A hundred thousand rows take milliseconds to free: not on the UI thread.
    if (files.size() > 1000)
        QThreadPool::globalInstance()->start([gone = std::move(files)]() mutable { gone.clear(); });
}

void LibraryModel::reset(QList<MediaFile> rows)
{
    // The rows change in place, not by a reset: the view keeps the rows it shows and gives them
    // their new files, instead of making every row in sight again at each keystroke.
    const int before = m_count;
    const int after = int(rows.size());
    emit aboutToReplaceRows();
    // The new list goes in whole at once (a hundred thousand rows are not copied); the views are
    // told of the rows taken off or added at the end, then of the rest changed.
    std::swap(m_rows, rows);
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_count = after;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_count = after;
        endInsertRows();
    }
    if (std::min(before, after) > 0)
        emit dataChanged(index(0), index(std::min(before, after) - 1));
    freeElsewhere(std::move(rows));
    if (before != after)
        emit countChanged();
    emit rowsReplaced();
}

void LibraryModel::setCovers(CoverArt *covers)
{
    if (m_covers)
        disconnect(m_covers, nullptr, this, nullptr);
    // Rows already in the model get no request from here; the next reset makes them.
    m_covers = covers;
    if (m_covers)
        connect(m_covers, &CoverArt::ready, this, &LibraryModel::coverReady);
}

void LibraryModel::coverReady(const QString &path)
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].path == path)
            emit dataChanged(index(row), index(row), {CoverRole});
}

void LibraryModel::setBusy(const QString &path, bool busy)
{
    if (busy)
        m_busy.insert(path);
    else
        m_busy.remove(path);
    // A path that is filtered out has no row to announce, but its mark stays in m_busy and shows
    // again when the row returns.
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].path == path)
            emit dataChanged(index(row), index(row), {BusyRole});
}
