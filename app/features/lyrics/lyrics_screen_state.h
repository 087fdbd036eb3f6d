#pragma once

#include "features/lyrics/song_section_state.h"
#include "services/lyrics/lyrics_service.h"
#include "services/lyrics/music_service.h"
#include "services/lyrics/saved_lyric.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AppPlayer;
class DownloadService;
class LyricsLibrary;
class QJSEngine;
class QQmlEngine;
class TextToSpeech;

// The lyrics creator: the form, the generation, the lyric shown with what can be done with it,
// and the project it is saved as. A request counter drops answers the user has moved on from.
// The project belongs to the lyrics library: the page shows it as the library has it (an edit
// saved on the project page shows here too) and writes only what it changed itself.
class LyricsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY formChanged)
    Q_PROPERTY(QString seedText READ seedText WRITE setSeedText NOTIFY formChanged)
    Q_PROPERTY(int seedMode READ seedMode WRITE setSeedMode NOTIFY formChanged)
    Q_PROPERTY(int sourceIndex READ sourceIndex NOTIFY formChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY formChanged)
    Q_PROPERTY(QString mood READ mood WRITE setMood NOTIFY formChanged)
    Q_PROPERTY(QString genre READ genre WRITE setGenre NOTIFY formChanged)
    Q_PROPERTY(int stanzas READ stanzas WRITE setStanzas NOTIFY formChanged)
    Q_PROPERTY(bool chorus READ chorus WRITE setChorus NOTIFY formChanged)
    Q_PROPERTY(bool repeatChorus READ repeatChorus WRITE setRepeatChorus NOTIFY formChanged)
    Q_PROPERTY(bool rhyme READ rhyme WRITE setRhyme NOTIFY formChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY resultChanged)
    Q_PROPERTY(QString resultLyrics READ resultLyrics NOTIFY resultChanged)
    Q_PROPERTY(QString translation READ translation NOTIFY resultChanged)
    Q_PROPERTY(QUrl coverUrl READ coverUrl NOTIFY resultChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY busyChanged)
    Q_PROPERTY(bool coverBusy READ coverBusy NOTIFY busyChanged)
    Q_PROPERTY(bool translating READ translating NOTIFY busyChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY busyChanged)
    Q_PROPERTY(SongSectionState *song READ song CONSTANT)
    Q_PROPERTY(QStringList languages READ languages CONSTANT)
    Q_PROPERTY(QStringList moods READ moods CONSTANT)
    Q_PROPERTY(QStringList genres READ genres CONSTANT)
    Q_PROPERTY(QStringList sourceLabels READ sourceLabels CONSTANT)
public:
    // `speech`: none, no reading aloud.
    LyricsScreenState(LyricsLibrary &library, AppPlayer &player, DownloadService *downloads,
                      std::unique_ptr<LyricsService> service, std::unique_ptr<MusicService> music,
                      TextToSpeech *speech = nullptr, QObject *parent = nullptr);
    ~LyricsScreenState() override;
    static LyricsScreenState *create(QQmlEngine *engine, QJSEngine *);

    static QStringList languages();
    static QStringList moods();
    static QStringList genres();
    static QStringList sourceLabels();
    // The translation targets offered, in order.
    Q_INVOKABLE static QStringList translationTargets();
    static QString speechLocale(const QString &language);
    static QString coverPrompt(const QString &title, const QString &theme, const QString &genre, const QString &mood,
                               const QString &lyrics);
    static QString exportText(const QString &title, const QString &lyrics, const std::optional<QString> &translation);

    QString theme() const { return m_theme; }
    void setTheme(const QString &text);
    QString seedText() const { return m_seedText; }
    // Typing opening lines picks "Păstrează" from "Ignoră"; clearing them goes back to "Ignoră".
    void setSeedText(const QString &text);
    int seedMode() const { return int(m_seedMode); }
    void setSeedMode(int mode);
    int sourceIndex() const { return m_sourceIndex; }
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    QString mood() const { return m_mood; }
    void setMood(const QString &mood);
    QString genre() const { return m_genre; }
    void setGenre(const QString &genre);
    int stanzas() const { return m_stanzas; }
    void setStanzas(int stanzas);
    bool chorus() const { return m_chorus; }
    void setChorus(bool on);
    bool repeatChorus() const { return m_repeatChorus; }
    void setRepeatChorus(bool on);
    bool rhyme() const { return m_rhyme; }
    void setRhyme(bool on);

    bool hasResult() const { return m_result.has_value(); }
    std::optional<LyricsResult> result() const { return m_result; }
    QString resultTitle() const { return m_result ? m_result->title : QString(); }
    QString resultLyrics() const { return m_result ? m_result->lyrics : QString(); }
    QString translation() const { return m_translation.value_or(QString()); }
    QUrl coverUrl() const { return m_coverPath ? QUrl::fromLocalFile(*m_coverPath) : QUrl(); }
    std::optional<QString> projectId() const { return m_projectId; }
    bool generating() const { return m_generating; }
    bool coverBusy() const { return m_coverBusy; }
    bool translating() const { return m_translating; }
    bool speaking() const { return m_speaking; }
    QString error() const { return m_error.value_or(QString()); }
    void setError(std::optional<QString> error);
    SongSectionState *song() { return m_song.get(); }
    Q_INVOKABLE int requestCounter() const { return m_counter; }
    // The result is replaced or abandoned: what is still running for it is stale.
    int raiseCounter() { return ++m_counter; }
    // The project shown, as the page has it (its own changes included).
    SavedLyric shownProject() const;
    // Shows this project; `stored`: the library has it as it is given.
    void showProject(const SavedLyric &project, bool stored);

    // An uploaded audio reference for the song: its address and the name shown for it.
    Q_INVOKABLE void useReference(const QString &address, const QString &label) { m_song->useReference(address, label); }
    Q_INVOKABLE void chooseSource(int index);

    QCoro::Task<> generateLyrics();
    QCoro::Task<> persistProject();
    QCoro::Task<> keepInLibrary();
    QCoro::Task<> drawCover();
    // `counter`: the request counter when the language was asked for.
    QCoro::Task<> translate(QString language, int counter);
    QCoro::Task<> saveEdit(QString title, QString lyrics);

    // For the page: not awaited.
    Q_INVOKABLE void generate();
    Q_INVOKABLE void saveToLibrary();
    Q_INVOKABLE void makeCover();
    Q_INVOKABLE void translateTo(const QString &language, int counter);
    Q_INVOKABLE void applyEdit(const QString &title, const QString &lyrics);
    Q_INVOKABLE void exportTxt();
    Q_INVOKABLE void copyLyric();
    Q_INVOKABLE void toggleSpeak();

signals:
    void formChanged();
    void resultChanged();
    void busyChanged();
    void snack(const QString &text);

private:
    SongSectionState::Page songPage();
    LyricsRequest request() const;
    // The library's project changed: what the page did not change itself follows it.
    void follow();

    LyricsLibrary &m_library;
    AppPlayer &m_player;
    std::unique_ptr<LyricsService> m_service;
    TextToSpeech *m_speech;

    QString m_theme;
    QString m_seedText;
    SeedMode m_seedMode = SeedMode::none;
    int m_sourceIndex = 0;
    QString m_language = QStringLiteral("Română");
    QString m_mood = QStringLiteral("Auto");
    QString m_genre = QStringLiteral("Auto");
    int m_stanzas = 3;
    bool m_chorus = true;
    bool m_repeatChorus = true;
    bool m_rhyme = true;

    std::optional<LyricsResult> m_result;
    std::optional<QString> m_projectId;
    std::optional<QString> m_translation;
    std::optional<QString> m_coverPath;
    // The project as the library last had it: what differs from it is the page's own change.
    std::optional<SavedLyric> m_stored;

    bool m_generating = false;
    bool m_coverBusy = false;
    bool m_translating = false;
    bool m_speaking = false;
    std::optional<QString> m_error;
    int m_counter = 0;
    std::unique_ptr<SongSectionState> m_song; // last: it is made from the page
};
