#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The songs made from the lyric shown, as the song section lists them: "title", "url", "playing",
// "saving" and "saved". A new list changes only the rows that differ, so the view keeps its
// place and its focus.
class SongVariantsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the song section")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { TitleRole = Qt::UserRole + 1, UrlRole, PlayingRole, SavingRole, SavedRole };

    struct Variant {
        QString title;
        QString url; // identifies the song
        std::optional<QString> path; // its file, once saved
        bool operator==(const Variant &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Variant> &variants() const { return m_rows; }
    void setVariants(const QList<Variant> &rows);
    void setPlaying(const std::optional<QString> &url);
    void setSaving(const QString &url, bool saving);
    bool saving(const QString &url) const { return m_saving.contains(url); }
    std::optional<QString> playing() const { return m_playing; }

signals:
    void countChanged();

private:
    void changedWhere(const QString &url);

    QList<Variant> m_rows;
    std::optional<QString> m_playing;
    QSet<QString> m_saving;
};
