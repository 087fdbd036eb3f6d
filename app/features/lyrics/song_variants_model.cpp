/*
 * Lists song variants for a view and holds the playing and saving marks apart from the rows, keyed
 * by url. Replacing the rows therefore keeps the marks, and data() combines the two when a role is
 * read. The setters signal only the rows they affect, except when a new list does not extend the
 * old one and the model is reset.
 */
#include "features/lyrics/song_variants_model.h"

QVariant SongVariantsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Variant &row = m_rows[index.row()];
    switch (role) {
    case TitleRole: return row.title;
    case UrlRole: return row.url;
    case PlayingRole: return m_playing == row.url;
    case SavingRole: return m_saving.contains(row.url);
    case SavedRole: return row.path.has_value();
    default: return {};
    }
}

QHash<int, QByteArray> SongVariantsModel::roleNames() const
{
    return {{TitleRole, "title"}, {UrlRole, "url"}, {PlayingRole, "playing"}, {SavingRole, "saving"}, {SavedRole, "saved"}};
}

void SongVariantsModel::setVariants(const QList<Variant> &rows)
{
    const qsizetype before = m_rows.size();
    // Songs are only ever added to a lyric: the rows shown stay, new ones come after them.
    bool grows = rows.size() >= m_rows.size();
    // From A, B to A, B, C grows; to B, A or to A alone does not. The size test comes first, so
    // rows[i] stays within range.
    for (qsizetype i = 0; grows && i < m_rows.size(); ++i)
        grows = rows[i].url == m_rows[i].url;
    if (!grows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (!(m_rows[i] == rows[i])) {
                m_rows[i] = rows[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
        }
        if (rows.size() > m_rows.size()) {
            // From 2 rows to 4 the inserted range is 2 to 3. The earlier rows already equal the
            // new ones, so assigning the whole list changes only the tail.
            beginInsertRows({}, int(m_rows.size()), int(rows.size() - 1));
            m_rows = rows;
            endInsertRows();
        }
    }
    if (m_rows.size() != before)
        emit countChanged();
}

void SongVariantsModel::changedWhere(const QString &url)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].url == url)
            emit dataChanged(index(int(i)), index(int(i)));
    }
}

void SongVariantsModel::setPlaying(const std::optional<QString> &url)
{
    if (url == m_playing)
        return;
    // The new value is stored before either signal, because a view answering dataChanged reads the
    // mark back through data().
    const std::optional<QString> was = std::exchange(m_playing, url);
    if (was)
        changedWhere(*was);
    if (url)
        changedWhere(*url);
}

void SongVariantsModel::setSaving(const QString &url, bool saving)
{
    if (saving == m_saving.contains(url))
        return;
    if (saving)
        m_saving.insert(url);
    else
        m_saving.remove(url);
    changedWhere(url);
}
