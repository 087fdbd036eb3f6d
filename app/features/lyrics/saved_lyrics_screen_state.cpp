/*
 * Filters the library's projects by the search text into the list model. The rows are set by a
 * rebuild alone, which runs at the start, when the search changes and when the library says it
 * changed. Deleting and undoing therefore act on the library, not on the list. A deleted project
 * is held here by its id until an undo takes it out.
 */
#include "features/lyrics/saved_lyrics_screen_state.h"

#include "core/async.h"
#include "core/language.h"
#include "services/lyrics/lyrics_library.h"

#include <QPointer>
#include <QQmlEngine>

SavedLyricsScreenState::SavedLyricsScreenState(LyricsLibrary &library, AppPlayer &player, ShareSheet *sheet, QObject *parent)
    : QObject(parent), m_library(library), m_player(player), m_sheet(sheet)
{
    connect(&m_library, &LyricsLibrary::changed, this, [this] {
        rebuild();
        emit changed();
    });
    // The rows do not depend on the language, so the properties are only read again, without a
    // rebuild.
    connect(&Language::changes(), &LanguageChanges::changed, this, &SavedLyricsScreenState::changed);
    rebuild();
}

bool SavedLyricsScreenState::matches(const SavedLyric &lyric, const QString &search)
{
    // Title "Dor" and lyric "De mare" give "dor de mare", so "dor de" matches across the two.
    // `search` must already be in lower case: "Dor" would match nothing.
    return search.isEmpty() || (lyric.title + u' ' + lyric.text).toLower().contains(search);
}

void SavedLyricsScreenState::setSearch(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == m_search)
        return;
    m_search = lower;
    rebuild();
    emit changed();
}

QString SavedLyricsScreenState::warning() const
{
    return m_library.loadWarning().value_or(QString());
}

void SavedLyricsScreenState::rebuild()
{
    QList<SavedLyric> shown;
    for (const SavedLyric &lyric : m_library.items()) {
        if (matches(lyric, m_search))
            shown.append(lyric);
    }
    m_model.setRows(shown);
}

QCoro::Task<> SavedLyricsScreenState::removeProject(QString id)
{
    const std::optional<SavedLyric> project = m_library.find(id);
    if (!project)
        co_return;
    QPointer self(this);
    co_await m_library.remove(id);
    if (!self)
        co_return;
    // Reached only when the removal threw nothing, so a failed one offers no undo.
    m_deleted.insert(id, *project);
    emit deleted(id);
}

QCoro::Task<> SavedLyricsScreenState::restoreProject(QString id)
{
    const auto found = m_deleted.constFind(id);
    if (found == m_deleted.constEnd())
        co_return;
    const SavedLyric project = *found;
    // Copied before the erase, which ends the iterator, and erased before the wait, so a second
    // undo of the same id finds nothing.
    m_deleted.erase(found);
    // Back at the front only while it is still gone: a page that made it anew since (a song or a
    // translation that ended after the delete) holds the newer project.
    LyricsLibrary::Edit unchanged = [](SavedLyric &) {};
    co_await m_library.change(std::move(id), std::move(unchanged), project);
}

void SavedLyricsScreenState::remove(int row)
{
    if (row >= 0 && row < m_model.rows().size())
        Async::spawn(removeProject(m_model.rows()[row].id));
}

void SavedLyricsScreenState::undo(const QString &id) { Async::spawn(restoreProject(id)); }

ProjectScreenState *SavedLyricsScreenState::projectFor(int row)
{
    if (row < 0 || row >= m_model.rows().size())
        return nullptr;
    // Without a parent, an object returned to QML would otherwise fall to the engine's garbage
    // collector.
    auto *project = new ProjectScreenState(m_model.rows()[row], m_library, m_player, m_sheet);
    QQmlEngine::setObjectOwnership(project, QQmlEngine::CppOwnership); // its page deletes it
    return project;
}
