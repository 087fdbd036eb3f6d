#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A short list a page shows, each row a few named values (the names are its roles). A new list
// signals only what differs from the one shown: rows that stayed keep their delegates, and with
// them the keyboard focus and the place on the page.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // `roles` must not be "index" or "model", which a view's delegate already has.
    explicit RowListModel(QByteArrayList roles, QObject *parent = nullptr);

    // The rows shown from now on: the leading and trailing rows both lists share stay, the rows
    // between change in place, and only the difference in number is inserted or removed.
    void set(QList<QVariantMap> rows);
    const QList<QVariantMap> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QByteArrayList m_roles;
    QList<QVariantMap> m_rows;
};
