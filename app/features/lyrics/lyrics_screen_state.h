#pragma once

#include "services/lyrics/lyrics_service.h"
#include "services/lyrics/music_service.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QVariantList>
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
    Q_PROPERTY(QString referenceUrl READ referenceUrl WRITE setReferenceUrl NOTIFY formChanged)
    Q_PROPERTY(QString referenceLabel READ referenceLabel NOTIFY formChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY resultChanged)
    Q_PROPERTY(QString resultLyrics READ resultLyrics NOTIFY resultChanged)
    Q_PROPERTY(QString translation READ translation NOTIFY resultChanged)
    Q_PROPERTY(QUrl coverUrl READ coverUrl NOTIFY resultChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY busyChanged)
    Q_PROPERTY(bool coverBusy READ coverBusy NOTIFY busyChanged)
    Q_PROPERTY(bool translating READ translating NOTIFY busyChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY busyChanged)
    Q_PROPERTY(bool songBusy READ songBusy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY busyChanged)
    Q_PROPERTY(bool songPending READ songPending NOTIFY busyChanged)
    Q_PROPERTY(QString songStatus READ songStatus NOTIFY busyChanged)
    // Each {"title", "url", "playing"}, in order.
    Q_PROPERTY(QVariantList songs READ songs NOTIFY songsChanged)
    Q_PROPERTY(QStringList languages READ languages CONSTANT)
    Q_PROPERTY(QStringList moods READ moods CONSTANT)
    Q_PROPERTY(QStringList genres READ genres CONSTANT)
    Q_PROPERTY(QStringList sourceLabels READ sourceLabels CONSTANT)
public:
    LyricsScreenState(LyricsLibrary &library, AppPlayer &player, DownloadService *downloads = nullptr,
                      std::unique_ptr<LyricsService> service = {}, std::unique_ptr<MusicService> music = {},
                      TextToSpeech *speech = nullptr, QObject *parent = nullptr);
    ~LyricsScreenState() override;
    static LyricsScreenState *create(QQmlEngine *engine, QJSEngine *);

    static QStringList languages();
    static QStringList moods();
    static QStringList genres();
    static QStringList sourceLabels();
    // The translation targets offered, in order.
    Q_INVOKABLE static QStringList translationTargets();
    static QString _ttsLocale(const QString &language);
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
    QString referenceUrl() const { return m_referenceUrl; }
    void setReferenceUrl(const QString &url);
    QString referenceLabel() const { return m_referenceLabel; }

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
    bool songBusy() const { return m_songBusy; }
    QString error() const { return m_error.value_or(QString()); }
    bool songPending() const { return m_songPending; }
    QString songStatus() const { return m_songStatus; }
    QVariantList songs() const;
    QList<GeneratedSong> songList() const { return m_songs; }
    QHash<QString, QString> savedSongPaths() const { return m_savedSongPaths; }
    MusicService &music() { return *m_music; }
    // "pop" for "Auto", else the genre.
    static QString _style(const QString &genre);
    Q_INVOKABLE int requestCounter() const { return m_counter; }

    // An uploaded audio reference for the song: its address and the name shown for it.
    Q_INVOKABLE void useReference(const QString &address, const QString &label);
    Q_INVOKABLE void chooseSource(int index);

    QCoro::Task<> _generate();
    QCoro::Task<> _persistProject();
    QCoro::Task<> _saveToLibrary();
    QCoro::Task<> _makeCover();
    // `counter`: the request counter when the language was asked for.
    QCoro::Task<> _translate(QString language, int counter);
    QCoro::Task<> _applyEdit(QString title, QString lyrics);
    void _exportTxt();
    void _copy();
    void _toggleSpeak();
    QCoro::Task<> _openSongs();
    QCoro::Task<> _createSong();
    QCoro::Task<> _resumeSong();
    QCoro::Task<> _dismissSong();
    QCoro::Task<> _saveSong(GeneratedSong song);
    void _toggleSong(const GeneratedSong &song);
    void stopFollowing();

    // For the page: not awaited.
    Q_INVOKABLE void generate();
    Q_INVOKABLE void saveToLibrary();
    Q_INVOKABLE void makeCover();
    Q_INVOKABLE void translateTo(const QString &language, int counter);
    Q_INVOKABLE void applyEdit(const QString &title, const QString &lyrics);
    Q_INVOKABLE void exportTxt() { _exportTxt(); }
    Q_INVOKABLE void copyLyric() { _copy(); }
    Q_INVOKABLE void toggleSpeak() { _toggleSpeak(); }
    Q_INVOKABLE void createSong();
    Q_INVOKABLE void resumeSong();
    Q_INVOKABLE void dismissSong();
    Q_INVOKABLE void saveSong(int index);
    Q_INVOKABLE void toggleSong(int index);
    Q_INVOKABLE void stopSong() { stopFollowing(); }
    Q_INVOKABLE void clearReference();

signals:
    void formChanged();
    void resultChanged();
    void busyChanged();
    void songsChanged();
    void snack(const QString &text);

private:
    void setError(std::optional<QString> error);
    LyricsRequest request() const;

    LyricsLibrary &m_library;
    AppPlayer &m_player;
    DownloadService *m_downloads;
    std::unique_ptr<LyricsService> m_service;
    std::unique_ptr<MusicService> m_music;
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
    QString m_referenceUrl;
    QString m_referenceLabel;

    std::optional<LyricsResult> m_result;
    std::optional<QString> m_projectId;
    std::optional<QString> m_translation;
    std::optional<QString> m_coverPath;
    // The songs made from the lyric, the files of those saved, those being saved, the one playing.
    QList<GeneratedSong> m_songs;
    QHash<QString, QString> m_savedSongPaths;
    QSet<QString> m_songsBeingSaved;
    std::optional<QString> m_playingSong;
    bool m_songPending = false;
    QString m_songStatus;

    bool m_generating = false;
    bool m_coverBusy = false;
    bool m_translating = false;
    bool m_speaking = false;
    bool m_songBusy = false;
    std::optional<QString> m_error;
    int m_counter = 0;
};
