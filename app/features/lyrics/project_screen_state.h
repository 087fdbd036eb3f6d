#pragma once

#include "core/row_list_model.h"
#include "services/lyrics/saved_lyric.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AppPlayer;
class LyricsLibrary;
class ShareSheet;

// One saved project: its cover, lyric, translation and songs; editing its title, lyric and
// translation; copying, playing and exporting it. The project follows the library while the page
// is open (a song saved or a translation made on the lyrics page shows up here), and a save writes
// only the fields the user changed, so what another page changed meanwhile stays.
class ProjectScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the saved projects page for one project")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString translation READ translation NOTIFY changed)
    Q_PROPERTY(bool hasCover READ hasCover NOTIFY changed)
    Q_PROPERTY(bool coverMissing READ coverMissing NOTIFY changed)
    Q_PROPERTY(QUrl coverUrl READ coverUrl NOTIFY changed)
    // The songs (role title: the song's title, or "Melodie"); a row changes only with its song.
    Q_PROPERTY(RowListModel *songs READ songs CONSTANT)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString titleField READ titleField WRITE setTitleField NOTIFY fieldsChanged)
    Q_PROPERTY(QString textField READ textField WRITE setTextField NOTIFY fieldsChanged)
    Q_PROPERTY(QString translationField READ translationField WRITE setTranslationField NOTIFY fieldsChanged)
public:
    // `sheet`: where an exported project is shared.
    ProjectScreenState(SavedLyric project, LyricsLibrary &library, AppPlayer &player, ShareSheet *sheet, QObject *parent = nullptr);

    const SavedLyric &project() const { return m_project; }
    QString title() const { return m_project.title; }
    QString text() const { return m_project.text; }
    QString translation() const { return m_project.translation.value_or(QString()); }
    bool hasCover() const { return m_project.coverPath.has_value(); }
    bool coverMissing() const;
    QUrl coverUrl() const;
    RowListModel *songs() { return &m_songs; }
    bool editing() const { return m_editing; }
    bool saving() const { return m_saving; }
    QString titleField() const { return m_titleField; }
    void setTitleField(const QString &text);
    QString textField() const { return m_textField; }
    void setTextField(const QString &text);
    QString translationField() const { return m_translationField; }
    void setTranslationField(const QString &text);

    // The export's text: the project as stored, indented by two blanks.
    QString projectJson() const;
    // The export's file name: the title made safe, then ".json".
    QString exportName() const;

    QCoro::Task<> save();
    QCoro::Task<> playSong(int index);
    QCoro::Task<> exportToFile();

    // For the page: not awaited.
    // Editing starts; while editing, saves.
    Q_INVOKABLE void editOrSave();
    Q_INVOKABLE void copyLyric();
    Q_INVOKABLE void play(int index);
    Q_INVOKABLE void exportProject();
    // The page is gone: its fields and project go with it.
    Q_INVOKABLE void closeAndDelete() { deleteLater(); }

signals:
    void changed();
    void fieldsChanged();
    void snack(const QString &text);

private:
    // The stored project changed: shown, and copied into the fields the user has not touched.
    void follow();
    void showSongs();

    SavedLyric m_project; // as the library last had it (kept when deleted elsewhere)
    RowListModel m_songs{{"title"}};
    LyricsLibrary &m_library;
    AppPlayer &m_player;
    ShareSheet *m_sheet;
    QString m_titleField;
    QString m_textField;
    QString m_translationField;
    bool m_editing = false;
    bool m_saving = false;
};
