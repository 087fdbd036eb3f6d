/*
 * Shows one saved project and lets its title, text and translation be edited, saved, played and
 * exported. m_project is the project as last taken from the library, and the three fields hold
 * what the user types. editOrSave() opens editing and then starts save(), which merges the fields
 * into the library's copy, while follow() takes in changes made elsewhere without losing typed
 * text. changed also rebuilds the song rows; fieldsChanged concerns the fields.
 */
#include "features/lyrics/project_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "services/downloads/download_folder.h"
#include "services/lyrics/lyrics_library.h"
#include "services/player/app_player.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>

// The fields are filled from m_project, not from the parameter, which has been moved from by then.
ProjectScreenState::ProjectScreenState(SavedLyric project, LyricsLibrary &library, AppPlayer &player, ShareSheet *sheet,
                                       QObject *parent)
    : QObject(parent), m_project(std::move(project)), m_library(library), m_player(player), m_sheet(sheet),
      m_titleField(m_project.title), m_textField(m_project.text), m_translationField(translation())
{
    connect(&m_library, &LyricsLibrary::changed, this, &ProjectScreenState::follow);
    connect(this, &ProjectScreenState::changed, this, &ProjectScreenState::showSongs);
    // Called once by hand, since no changed signal has gone out yet to fill the rows.
    showSongs();
}

void ProjectScreenState::follow()
{
    const std::optional<SavedLyric> stored = m_library.find(m_project.id);
    if (!stored || *stored == m_project)
        return;
    // A field that still equals the shown value is untouched and follows the library. With "A"
    // shown and "C" stored, a field "A" becomes "C", but a typed "A2" stays. This must run before
    // m_project is replaced, or there would be nothing to compare with.
    const auto adopt = [](QString &field, const QString &shown, const QString &now) {
        if (field == shown)
            field = now;
    };
    const QString before = m_titleField + m_textField + m_translationField;
    adopt(m_titleField, m_project.title, stored->title);
    adopt(m_textField, m_project.text, stored->text);
    adopt(m_translationField, translation(), stored->translation.value_or(QString()));
    m_project = *stored;
    emit changed();
    if (m_titleField + m_textField + m_translationField != before)
        emit fieldsChanged();
}

// True when a cover is recorded but its file is gone or is not a readable image. The file is
// looked at on each call, so the answer can change without a signal.
bool ProjectScreenState::coverMissing() const
{
    return hasCover() && !QImageReader(*m_project.coverPath).canRead();
}

QUrl ProjectScreenState::coverUrl() const
{
    return hasCover() && !coverMissing() ? QUrl::fromLocalFile(*m_project.coverPath) : QUrl();
}

// Rows keep the order of m_project.songs, because play() uses the row number as an index into that
// list.
void ProjectScreenState::showSongs()
{
    QList<QVariantMap> rows;
    for (const SongEntry &song : m_project.songs)
        rows.append({{QStringLiteral("title"), song.value(QStringLiteral("title")).value_or(tr("Melodie"))}});
    m_songs.set(std::move(rows));
}

void ProjectScreenState::setTitleField(const QString &text)
{
    if (text != m_titleField) {
        m_titleField = text;
        emit fieldsChanged();
    }
}

void ProjectScreenState::setTextField(const QString &text)
{
    if (text != m_textField) {
        m_textField = text;
        emit fieldsChanged();
    }
}

void ProjectScreenState::setTranslationField(const QString &text)
{
    if (text != m_translationField) {
        m_translationField = text;
        emit fieldsChanged();
    }
}

QString ProjectScreenState::projectJson() const
{
    return OrderedJson::indented(*OrderedJson::parse(m_project.toJson().toUtf8()));
}

QString ProjectScreenState::exportName() const
{
    return DownloadFolder::sanitize(m_project.title) + QStringLiteral(".json");
}

QCoro::Task<> ProjectScreenState::save()
{
    // A second call during a save is ignored. Title and text must not be blank, but the
    // translation may be, which is how it is emptied.
    if (m_saving || m_textField.trimmed().isEmpty() || m_titleField.trimmed().isEmpty())
        co_return;
    m_saving = true;
    emit changed();
    QPointer self(this);
    // A copy, because follow() can replace m_project during the wait, and the edit must compare
    // with what the user saw when saving.
    const SavedLyric shown = m_project;
    const QString title = m_titleField.trimmed();
    const QString text = m_textField;
    const QString translation = m_translationField;
    // A field the user left as it was does not undo what another page changed meanwhile.
    const bool titleTouched = title != shown.title;
    const bool textTouched = text != shown.text;
    const bool translationTouched = translation != shown.translation.value_or(QString());
    LyricsLibrary::Edit edit = [shown, title, text, translation, titleTouched, textTouched, translationTouched](SavedLyric &stored) {
        // An untouched title "A" leaves a "C" saved by another page alone; a title changed to "B"
        // replaces it. Text and translation follow the same rule.
        if (titleTouched || stored.title == shown.title)
            stored.title = title;
        if (textTouched || stored.text == shown.text)
            stored.text = text;
        if (translationTouched || stored.translation == shown.translation)
            stored.translation = translation;
    };
    try {
        co_await m_library.change(shown.id, std::move(edit), shown);
        if (self) {
            // Read back from the library, as the merged project may hold another page's changes.
            // If it is no longer found there, the copy is built from the fields just saved.
            m_project = m_library.find(shown.id).value_or(shown.copyWith(text, title, translation));
            m_titleField = m_project.title;
            m_textField = m_project.text;
            m_translationField = this->translation();
            // Reached only on success: after an error the page stays in editing with the typed
            // text in place.
            m_editing = false;
            emit fieldsChanged();
        }
    } catch (...) {
        if (self)
            emit snack(errorText(std::current_exception()));
    }
    if (self) {
        m_saving = false;
        emit changed();
    }
}

// Prefers the local file over the address and falls back to the project's title for a song without
// one. The reference into the song list is not used after the wait begins, so a list replaced
// meanwhile does no harm.
QCoro::Task<> ProjectScreenState::playSong(int index)
{
    if (index < 0 || index >= m_project.songs.size())
        co_return;
    const SongEntry &song = m_project.songs[index];
    const std::optional<QString> path = song.value(QStringLiteral("path"));
    PlayerTrack track;
    track.source = path ? *path : song.value(QStringLiteral("url")).value_or(QString());
    track.title = song.value(QStringLiteral("title")).value_or(m_project.title);
    track.local = path.has_value();
    QList<PlayerTrack> queue{track};
    co_await m_player.playTracks(std::move(queue));
}

// Exports m_project, so text typed but not saved is not in the file. The file is written first and
// then handed to the share sheet.
QCoro::Task<> ProjectScreenState::exportToFile()
{
    QPointer self(this);
    try {
        const QString path = DownloadFolder::saveText(projectJson(), exportName());
        co_await DownloadFolder::shareFile(m_sheet, path);
    } catch (...) {
        // Said, not swallowed: a button that does nothing would leave the user guessing.
        if (self)
            emit snack(errorText(std::current_exception()));
    }
}

// The first call only opens editing. Later calls save, until a successful save closes it again.
void ProjectScreenState::editOrSave()
{
    if (!m_editing) {
        m_editing = true;
        emit changed();
        return;
    }
    Async::spawn(save());
}

// Copies the saved text, not what is being typed in the field.
void ProjectScreenState::copyLyric()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_project.text);
}

void ProjectScreenState::play(int index) { Async::spawn(playSong(index)); }

void ProjectScreenState::exportProject() { Async::spawn(exportToFile()); }
