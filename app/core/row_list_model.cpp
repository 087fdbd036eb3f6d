/*
 * Shows a list of named-value rows and turns each new list into few model signals. set() finds the
 * rows both lists share at either end, removes or inserts the difference in number, then rewrites
 * the middle rows that remain. data() and roleNames() share one numbering, Qt::UserRole + 1 plus
 * the position in m_roles.
 */
#include "core/row_list_model.h"

RowListModel::RowListModel(QByteArrayList roles, QObject *parent) : QAbstractListModel(parent), m_roles(std::move(roles)) {}

void RowListModel::set(QList<QVariantMap> rows)
{
    const qsizetype before = m_rows.size();
    qsizetype head = 0;
    while (head < before && head < rows.size() && m_rows[head] == rows[head])
        ++head;
    qsizetype tail = 0;
    // Stopping short of `head` keeps a row from counting twice: from [A, A] to [A], head is 1 and
    // tail stays 0.
    while (tail < before - head && tail < rows.size() - head && m_rows[before - 1 - tail] == rows[rows.size() - 1 - tail])
        ++tail;
    // Rows [head, before - tail) are replaced by rows [head, rows.size() - tail).
    const qsizetype oldMiddle = before - head - tail, newMiddle = rows.size() - head - tail;
    // From [A, B, C, D] to [A, X, D], head and tail are 1 and kept is 1: row 2 is removed, then
    // row 1 is rewritten as X.
    const qsizetype kept = std::min(oldMiddle, newMiddle);
    if (newMiddle < oldMiddle) {
        beginRemoveRows({}, int(head + kept), int(head + oldMiddle - 1));
        m_rows.remove(head + kept, oldMiddle - kept);
        endRemoveRows();
    } else if (newMiddle > oldMiddle) {
        beginInsertRows({}, int(head + kept), int(head + newMiddle - 1));
        m_rows.insert(head + kept, newMiddle - kept, QVariantMap());
        for (qsizetype i = head + kept; i < head + newMiddle; ++i)
            m_rows[i] = rows[i];
        endInsertRows();
    }
    if (kept > 0) {
        for (qsizetype i = head; i < head + kept; ++i)
            m_rows[i] = rows[i];
        emit dataChanged(index(int(head)), index(int(head + kept - 1)));
    }
    if (before != m_rows.size())
        emit countChanged();
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    const int column = role - (Qt::UserRole + 1);
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || column < 0 || column >= m_roles.size())
        return {};
    return m_rows[index.row()].value(QString::fromUtf8(m_roles[column]));
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles[i]);
    return names;
}
