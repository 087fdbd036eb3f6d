#pragma once

#include "services/lyrics/saved_lyric.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The saved projects as listed: "projectId", "title" and "lyric" (at most its first three lines). A new list changes only the rows that
// differ, so the view keeps its place and its focus.
class SavedLyricsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the saved projects page's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, TextRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<SavedLyric> &rows);
    const QList<SavedLyric> &rows() const { return m_rows; }

signals:
    void countChanged();

private:
    QList<SavedLyric> m_rows;
};
