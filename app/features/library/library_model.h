#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

enum class MediaKind { audio, video, image, other };

// One file of the download folder.
struct MediaFile {
    QString path;
    QString name;
    qint64 size = 0;
    MediaKind kind = MediaKind::other;
    QDateTime modified;
    bool lyrics = false; // a song whose .lrc is beside it
    QString folded; // the name in lower case, as the search compares it
};

class CoverArt;

// The library's rows as shown: name, size text ("3.4 MB"), kind ("audio", "video", "image",
// "other"), path, whether an action on the file is under way, and an audio file's embedded cover
// (a thumbnail's address; empty while unknown or when there is none).
class LibraryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library page's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, SizeRole, KindRole, PathRole, BusyRole, CoverRole, LyricsRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Where audio rows find their covers; none: no covers.
    void setCovers(CoverArt *covers);
    // New rows, in place of the old ones (rows taken off or added at the end, the rest changed);
    // which files are busy stays as it was.
    void reset(QList<MediaFile> rows);
    // Only the rows of `path` change.
    void setBusy(const QString &path, bool busy);
    bool isBusy(const QString &path) const { return m_busy.contains(path); }
    QList<MediaFile> rows() const { return m_rows; }
    const MediaFile *at(int row) const { return row >= 0 && row < m_count && row < m_rows.size() ? &m_rows[row] : nullptr; }
    // For the page to keep its place on a file across a reload: -1 and empty when there is none.
    Q_INVOKABLE int rowOf(const QString &path) const;
    Q_INVOKABLE QString pathAt(int row) const { return at(row) ? at(row)->path : QString(); }

    // Lets go of a list of files where its freeing holds up no frame.
    static void freeElsewhere(QList<MediaFile> files);

    static QString kindName(MediaKind kind);
    static QString sizeText(qint64 bytes);

signals:
    void countChanged();
    // Around a reset: the view keeps the keyboard on its file.
    void aboutToReplaceRows();
    void rowsReplaced();

private:
    void coverReady(const QString &path);

    QList<MediaFile> m_rows;
    // The rows the views know of: while rows are being taken off or added it is not yet (or no
    // longer) the list's length.
    int m_count = 0;
    QSet<QString> m_busy;
    CoverArt *m_covers = nullptr;
};
