/*
 * Takes the form from the setters to a request, waits for the service in coroutines and turns the
 * answer into a project that is shown and saved. The tasks that ask the service hold the value of
 * m_counter across the wait and apply the answer only if it is still the same. State goes out by
 * three signals: formChanged for the inputs, resultChanged for the lyric, busyChanged for the
 * flags and the error. persistProject() carries the page's changes to the library and follow()
 * brings the library's back; both compare with m_stored to tell whose change a difference is.
 */
#include "features/lyrics/lyrics_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/platform/text_to_speech.h"
#include "services/downloads/download_folder.h"
#include "services/lyrics/lyrics_library.h"
#include "services/player/app_player.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace {

// Milliseconds times 1000, as a decimal string: 1700000000123 becomes "1700000000123000". The last
// three digits are therefore zero, and the step between two ids is a whole millisecond.
QString nowMicros() { return QString::number(QDateTime::currentMSecsSinceEpoch() * 1000); }

} // namespace

// The song section gets callbacks instead of copies, so each call reads the page's value of that
// moment. raiseCounter lets the section make the page's running cover or translation stale.
SongSectionState::Page LyricsScreenState::songPage()
{
    // The section is this page's part and lives no longer than it.
    return {.projectId = [this] { return m_projectId; },
            .shownProject = [this] { return shownProject(); },
            .hasResult = [this] { return hasResult(); },
            .resultTitle = [this] { return resultTitle(); },
            .generating = [this] { return m_generating; },
            .genre = [this] { return m_genre; },
            .requestCounter = [this] { return m_counter; },
            .raiseCounter = [this] { return raiseCounter(); }};
}

LyricsScreenState::LyricsScreenState(LyricsLibrary &library, AppPlayer &player, DownloadService *downloads,
                                     std::unique_ptr<LyricsService> service, std::unique_ptr<MusicService> music,
                                     TextToSpeech *speech, QObject *parent)
    : QObject(parent), m_library(library), m_player(player),
      m_service(std::move(service)),
      m_speech(speech),
      m_song(std::make_unique<SongSectionState>(songPage(), library, player, downloads,
                                                std::move(music)))
{
    // Besides other pages' edits, this also brings back what the library holds after the page's
    // own saves, which is how m_stored moves forward.
    connect(&m_library, &LyricsLibrary::changed, this, &LyricsScreenState::follow);
    connect(m_song.get(), &SongSectionState::stateChanged, this, &LyricsScreenState::busyChanged);
    connect(m_song.get(), &SongSectionState::errorSaid, this, &LyricsScreenState::setError);
    connect(m_song.get(), &SongSectionState::snack, this, &LyricsScreenState::snack);
    connect(m_song.get(), &SongSectionState::projectFound, this, &LyricsScreenState::showProject);
    if (m_speech) {
        // One handler serves both a normal end and a failure. An end reported after toggleSpeak()
        // has already cleared the flag finds m_speaking false and signals nothing twice.
        const auto ended = [this] {
            if (m_speaking) {
                m_speaking = false;
                emit busyChanged();
            }
        };
        connect(m_speech, &TextToSpeech::finished, this, ended);
        connect(m_speech, &TextToSpeech::failed, this, ended);
    }
}

LyricsScreenState::~LyricsScreenState()
{
    // The engine is not owned here, so it is stopped only if this page has speech running.
    if (m_speech && m_speaking)
        m_speech->stop();
}

void LyricsScreenState::setTheme(const QString &text)
{
    if (text != m_theme) {
        m_theme = text;
        emit formChanged();
    }
}

// Text of spaces alone counts as empty. A mode other than none survives further typing: with mode
// 2 chosen, changing "abc" to "abcd" leaves it at 2, and only blank text puts it back to none.
void LyricsScreenState::setSeedText(const QString &text)
{
    if (text == m_seedText)
        return;
    m_seedText = text;
    if (!text.trimmed().isEmpty() && m_seedMode == SeedMode::none)
        m_seedMode = SeedMode::keep;
    else if (text.trimmed().isEmpty())
        m_seedMode = SeedMode::none;
    emit formChanged();
}

void LyricsScreenState::setSeedMode(int mode)
{
    // Clamped before the cast, so that a number from QML cannot become a value outside the range:
    // 7 gives 2 and -1 gives 0.
    const auto chosen = SeedMode(std::clamp(mode, 0, 2));
    if (chosen != m_seedMode) {
        m_seedMode = chosen;
        emit formChanged();
    }
}

// Only exact entries of languages() are taken; another string leaves the old choice without a
// signal. Mood and genre follow the same rule with their own lists.
void LyricsScreenState::setLanguage(const QString &language)
{
    if (languages().contains(language) && language != m_language) {
        m_language = language;
        emit formChanged();
    }
}

void LyricsScreenState::setMood(const QString &mood)
{
    if (moods().contains(mood) && mood != m_mood) {
        m_mood = mood;
        emit formChanged();
    }
}

void LyricsScreenState::setGenre(const QString &genre)
{
    if (genres().contains(genre) && genre != m_genre) {
        m_genre = genre;
        emit formChanged();
    }
}

void LyricsScreenState::setStanzas(int stanzas)
{
    // Kept within 1 to 8: 0 becomes 1 and 12 becomes 8. The comparison comes after the clamp, so
    // 12 signals nothing when the value is already 8.
    const int whole = std::clamp(stanzas, 1, 8);
    if (whole != m_stanzas) {
        m_stanzas = whole;
        emit formChanged();
    }
}

void LyricsScreenState::setChorus(bool on)
{
    if (on != m_chorus) {
        m_chorus = on;
        emit formChanged();
    }
}

void LyricsScreenState::setRepeatChorus(bool on)
{
    if (on != m_repeatChorus) {
        m_repeatChorus = on;
        emit formChanged();
    }
}

void LyricsScreenState::setRhyme(bool on)
{
    if (on != m_rhyme) {
        m_rhyme = on;
        emit formChanged();
    }
}

void LyricsScreenState::chooseSource(int index)
{
    // Refused while a job runs, as changing the source drops the result that job works on. The
    // labels are built one for each source, so an index that passes here is also valid for
    // sources().at() in generateLyrics().
    if (m_generating || m_coverBusy || m_translating || m_song->busy() || index < 0 || index >= sourceLabels().size())
        return;
    ++m_counter;
    m_sourceIndex = index;
    // The project id stays, but without a result follow() and persistProject() return at once, so
    // nothing is shown or written until the next lyric.
    m_result.reset();
    emit formChanged();
    emit resultChanged();
}

void LyricsScreenState::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    // The error property has busyChanged as its notifier, so this signal must go out even when no
    // flag has changed.
    emit busyChanged();
}

// Copies the form by value, so later typing does not alter a request already made. The theme is
// trimmed, while the seed text goes as typed, with its line breaks and spaces.
LyricsRequest LyricsScreenState::request() const
{
    LyricsRequest r;
    r.theme = m_theme.trimmed();
    r.language = m_language;
    r.mood = m_mood;
    r.genre = m_genre;
    r.stanzas = m_stanzas;
    r.withChorus = m_chorus;
    r.repeatChorus = m_repeatChorus;
    r.rhyme = m_rhyme;
    r.seedText = m_seedText;
    r.seedMode = m_seedMode;
    return r;
}

// Generating and saving.

QCoro::Task<> LyricsScreenState::generateLyrics()
{
    if (m_generating || m_song->busy() || m_coverBusy || m_translating)
        co_return;
    // Raised at the start, so answers still on their way for the earlier lyric no longer match.
    const int counter = ++m_counter;
    const QString theme = m_theme.trimmed();
    if (theme.isEmpty()) {
        setError(tr("Scrie o temă sau un prompt pentru versuri."));
        co_return;
    }
    // Set before setError(), whose busyChanged announces both the cleared error and the busy flag.
    m_generating = true;
    setError(std::nullopt);
    // The page can be destroyed while the task is suspended. self is then null, and no member may
    // be touched after the wait without asking it.
    QPointer self(this);
    try {
        LyricsResult found;
        // The first source uses the whole form. The others get just their path, the theme and the
        // language, so mood, genre, stanzas and seed text have no effect there.
        if (m_sourceIndex == 0) {
            found = co_await m_service->generate(request());
        } else {
            const QString path = LyricsService::sources().at(m_sourceIndex).path;
            found = co_await m_service->generateFromSource(path, theme, m_language);
        }
        // If the counter was 5 at the start and saveEdit() has raised it to 6 meanwhile, this
        // answer is dropped without a message.
        if (self && counter == m_counter) {
            m_player.stop();
            SavedLyric project;
            project.id = nowMicros(); // a new project for every lyric
            project.title = found.title;
            project.text = found.lyrics;
            project.ts = QDateTime::currentMSecsSinceEpoch();
            // Shown as not stored, which leaves m_stored empty, so the save that follows writes
            // every field. A save that fails ends in the catch below with the lyric still on the
            // page.
            showProject(project, false);
            co_await persistProject();
        }
    } catch (...) {
        if (self && counter == m_counter) {
            setError(userMessage(std::current_exception(), tr("Eroare neașteptată: ")));
        }
    }
    // Outside the counter check on purpose: a dropped answer must clear the flag too, or
    // generating, the cover and the translation would stay blocked.
    if (self) {
        m_generating = false;
        emit busyChanged();
    }
}

// Starts from the stored project so that fields the page does not hold are carried along, then
// lays the page's own values over it. Without a result the stored title and text remain.
SavedLyric LyricsScreenState::shownProject() const
{
    SavedLyric project = m_stored.value_or(SavedLyric());
    project.id = m_projectId.value_or(QString());
    if (m_result) {
        project.title = m_result->title;
        project.text = m_result->lyrics;
    }
    project.translation = m_translation;
    project.coverPath = m_coverPath;
    m_song->addTo(project);
    return project;
}

// Replaces everything shown, including translation and cover, so nothing of the previous project
// is left. `stored` decides the baseline: with it, later saves write only differences; without it,
// all fields count as the page's own.
void LyricsScreenState::showProject(const SavedLyric &project, bool stored)
{
    m_projectId = project.id;
    m_stored = stored ? std::optional<SavedLyric>(project) : std::nullopt;
    m_result = LyricsResult{project.title, project.text};
    m_translation = project.translation;
    m_coverPath = project.coverPath;
    m_song->showSongs(project.songs, false);
    emit resultChanged();
}

// Merges field by field against the baseline. If the baseline title was "A" and the library now
// has "C", a page still showing "A" takes "C", but a page showing "B" keeps "B". Without a
// baseline the library's values are taken as they are.
void LyricsScreenState::follow()
{
    if (!m_projectId || !m_result)
        return;
    const std::optional<SavedLyric> now = m_library.find(*m_projectId);
    if (!now || now == m_stored)
        return; // deleted elsewhere: the page keeps what it shows, and a save puts it back
    // A field the page changed itself and has not written yet keeps the page's value.
    const SavedLyric was = m_stored.value_or(SavedLyric());
    const bool known = m_stored.has_value();
    if (!known || m_result->title == was.title)
        m_result->title = now->title;
    if (!known || m_result->lyrics == was.text)
        m_result->lyrics = now->text;
    if (!known || m_translation == was.translation)
        m_translation = now->translation;
    if (!known || m_coverPath == was.coverPath)
        m_coverPath = now->coverPath;
    // Moved only after the comparisons above, which need the old baseline. A kept "B" now differs
    // from "C", so the next save still writes it.
    m_stored = now;
    m_song->showSongs(now->songs, true);
    emit resultChanged();
}

// Writes the page's changes as an edit on the library's copy instead of replacing it. m_stored is
// not touched here; the new baseline comes through follow() when the library signals a change.
// Failures are thrown to the caller, and each caller decides whether to tell the user.
QCoro::Task<> LyricsScreenState::persistProject()
{
    if (!m_result)
        co_return;
    if (!m_projectId)
        m_projectId = nowMicros();
    SavedLyric mine = shownProject();
    mine.ts = QDateTime::currentMSecsSinceEpoch();
    const std::optional<SavedLyric> base = m_stored;
    // Only what the page changed is written over the stored project: an edit saved meanwhile on
    // the project page, or songs added there by a job, stay.
    LyricsLibrary::Edit edit = [mine, base](SavedLyric &stored) {
        if (!base || mine.title != base->title)
            stored.title = mine.title;
        if (!base || mine.text != base->text)
            stored.text = mine.text;
        if (!base || mine.translation != base->translation)
            stored.translation = mine.translation;
        if (!base || mine.coverPath != base->coverPath)
            stored.coverPath = mine.coverPath;
        stored.ts = mine.ts;
        // Songs are added one by one, never assigned as a list, so entries the page does not know
        // remain. One with a local path goes through setSongPath() to record that path.
        for (const SongEntry &song : mine.songs) {
            const QString url = song.value(QStringLiteral("url")).value_or(QString());
            const QString title = song.value(QStringLiteral("title")).value_or(QString());
            if (const std::optional<QString> path = song.value(QStringLiteral("path")))
                stored.setSongPath(url, *path, title);
            else
                stored.addSong(title, url);
        }
    };
    const QString id = *m_projectId;
    co_await m_library.change(id, std::move(edit), mine);
}

void LyricsScreenState::generate() { Async::spawn(generateLyrics()); }

// The result's actions.

void LyricsScreenState::copyLyric()
{
    if (!m_result)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_result->lyrics);
    emit snack(tr("Versuri copiate în clipboard."));
}

void LyricsScreenState::toggleSpeak()
{
    if (!m_result)
        return;
    if (m_speaking) {
        if (m_speech)
            m_speech->stop();
        m_speaking = false;
        emit busyChanged();
        return;
    }
    // Set before speak(), so that an end or failure reported during the call finds the flag up and
    // can clear it.
    m_speaking = true;
    emit busyChanged();
    try {
        // Thrown so that a missing engine takes the same way out as a failed start: flag down,
        // then the snack.
        if (!m_speech)
            throw ApiException(tr("Nu există un motor de voce pe acest sistem."));
        m_speech->speak(m_result->lyrics, speechLocale(m_language), 0.45, 1.0);
    } catch (...) {
        m_speaking = false;
        emit busyChanged();
        emit snack(tr("Vocea nu e disponibilă pe acest dispozitiv."));
    }
}

// The strings are taken by value because the task outlives applyEdit(), whose references end when
// it returns. A blank lyric is refused, but a blank title is accepted.
QCoro::Task<> LyricsScreenState::saveEdit(QString title, QString lyrics)
{
    if (!m_result || lyrics.trimmed().isEmpty())
        co_return;
    ++m_counter; // a translation or cover still running is for the old text
    m_result = LyricsResult{title.trimmed(), lyrics};
    emit resultChanged();
    try {
        co_await persistProject();
    } catch (...) {
        // Not reported: the lyric on the page is the edited one either way.
    }
}

void LyricsScreenState::applyEdit(const QString &title, const QString &lyrics) { Async::spawn(saveEdit(title, lyrics)); }

QCoro::Task<> LyricsScreenState::keepInLibrary()
{
    QPointer self(this);
    try {
        co_await persistProject();
        if (self)
            emit snack(tr("Proiect salvat: versuri, traducere, copertă și melodii."));
    } catch (...) {
        if (self)
            emit snack(tr("Salvarea a eșuat: %1").arg(errorText(std::current_exception())));
    }
}

// Unlike applyEdit(), this tells the user how the save ended, whether it succeeded or failed.
void LyricsScreenState::saveToLibrary() { Async::spawn(keepInLibrary()); }

void LyricsScreenState::exportTxt()
{
    if (!m_result)
        return;
    try {
        const QString path = DownloadFolder::saveText(exportText(m_result->title, m_result->lyrics, m_translation),
                                                      DownloadFolder::sanitize(m_result->title) + QStringLiteral(".txt"));
        emit snack(tr("Exportat: %1").arg(QFileInfo(path).fileName()));
    } catch (...) {
        emit snack(tr("Export eșuat: %1").arg(errorText(std::current_exception())));
    }
}

// Takes the counter without raising it, so a cover and a translation can run side by side without
// making each other stale.
QCoro::Task<> LyricsScreenState::drawCover()
{
    if (!m_result || m_generating || m_coverBusy)
        co_return;
    const int counter = m_counter;
    m_coverBusy = true;
    emit busyChanged();
    QPointer self(this);
    // A copy, because m_result can be replaced or reset while the picture is drawn; the file name
    // must still match the lyric that was asked for.
    const LyricsResult lyric = *m_result;
    try {
        const QString prompt = coverPrompt(lyric.title, m_theme, m_genre, m_mood, lyric.lyrics);
        const QByteArray picture = co_await m_service->generateCover(prompt);
        // The picture is written before the counter is checked, so one that comes too late still
        // exists as a file but is not attached to the project.
        const QString path = DownloadFolder::saveBytes(picture, DownloadFolder::sanitize(lyric.title) + QStringLiteral(" - cover.jpg"));
        if (self && counter == m_counter) {
            m_coverPath = path;
            emit resultChanged();
            co_await persistProject();
        }
        if (self)
            emit snack(tr("Copertă generată și salvată în Sonivra ✓"));
    } catch (...) {
        if (self) {
            emit snack(userMessage(std::current_exception(), tr("Coperta a eșuat: ")));
        }
    }
    if (self) {
        m_coverBusy = false;
        emit busyChanged();
    }
}

void LyricsScreenState::makeCover() { Async::spawn(drawCover()); }

// The counter comes from the moment the language was asked for. If that was 4 and an edit has
// since raised it to 5, the request ends here, before the service is called.
QCoro::Task<> LyricsScreenState::translate(QString language, int counter)
{
    if (!m_result || m_generating || m_translating || counter != m_counter)
        co_return;
    m_translating = true;
    emit busyChanged();
    QPointer self(this);
    try {
        const QString translated = co_await m_service->translate(m_result->lyrics, language);
        // Checked again after the wait, since the lyric may have been edited while the translation
        // was made.
        if (self && counter == m_counter) {
            m_translation = translated;
            emit resultChanged();
            co_await persistProject();
        }
    } catch (...) {
        if (self) {
            emit snack(userMessage(std::current_exception(), tr("Traducerea a eșuat: ")));
        }
    }
    if (self) {
        m_translating = false;
        emit busyChanged();
    }
}

void LyricsScreenState::translateTo(const QString &language, int counter) { Async::spawn(translate(language, counter)); }
