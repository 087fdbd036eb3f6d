#include "features/lyrics/saved_lyrics_model.h"

#include <QSet>

QVariant SavedLyricsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SavedLyric &row = m_rows[index.row()];
    switch (role) {
    case IdRole: return row.id;
    case TitleRole: return row.title;
    case TextRole: {
        // Qt's elision marks only lines cut by the width: a lyric with more lines says so itself.
        const QStringList lines = row.text.split(u'\n');
        return lines.size() <= 3 ? row.text : lines.mid(0, 3).join(u'\n') + QStringLiteral("…");
    }
    default: return {};
    }
}

QHash<int, QByteArray> SavedLyricsModel::roleNames() const
{
    return {{IdRole, "projectId"}, {TitleRole, "title"}, {TextRole, "lyric"}};
}

void SavedLyricsModel::setRows(const QList<SavedLyric> &rows)
{
    const qsizetype before = m_rows.size();
    QSet<QString> wanted;
    for (const SavedLyric &row : rows)
        wanted.insert(row.id);
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows[i].id)) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Now every shown row is wanted; walk the new order, moving, inserting or refreshing.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SavedLyric &next = rows[i];
        if (i < m_rows.size() && m_rows[i].id == next.id) {
            if (!(m_rows[i] == next)) {
                m_rows[i] = next;
                emit dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        qsizetype found = -1;
        for (qsizetype j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows[j].id == next.id) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            beginMoveRows({}, int(found), int(found), {}, int(i));
            m_rows.move(found, i);
            endMoveRows();
            if (!(m_rows[i] == next)) {
                m_rows[i] = next;
                emit dataChanged(index(int(i)), index(int(i)));
            }
        } else {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, next);
            endInsertRows();
        }
    }
    // An id seen twice can leave the walk off: then the rows are simply replaced.
    if (m_rows != rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    if (m_rows.size() != before)
        emit countChanged();
}
