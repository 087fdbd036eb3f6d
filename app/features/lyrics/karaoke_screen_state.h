#pragma once

#include "core/platform/audio_output.h"
#include "core/row_list_model.h"
#include "services/lyrics/lyrics_sync_service.h"
#include "services/lyrics/song_lyrics.h"

#include <QTimer>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AppPlayer;

// The karaoke view of one library file: the file plays on the page's own output while its synced
// lyrics follow, the line being sung highlighted. The song's own lyrics come first (its .lrc, else
// its tags), with no network; lyrics chosen here, a nudged offset and lyrics timed by hand are kept
// with the song.
class KaraokeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library page for one file")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The lines' texts (role text), in time order.
    Q_PROPERTY(RowListModel *lineTexts READ lineTexts CONSTANT)
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    // The lyrics found for the chooser (roles title, subtitle).
    Q_PROPERTY(RowListModel *candidates READ candidates CONSTANT)
    // How much earlier the lines come than their tags say: "+0,3 s", "−0,2 s", "0,0 s".
    Q_PROPERTY(QString offsetText READ offsetText NOTIFY offsetChanged)
    Q_PROPERTY(bool canOffset READ canOffset NOTIFY changed)
    // The song's words without timing, for timing them by hand; empty when there are none.
    Q_PROPERTY(QString plainLyrics READ plainLyrics NOTIFY changed)
    // Timing by hand: on, the next line to mark (its index), the song's waveform.
    Q_PROPERTY(bool timing READ timing NOTIFY timingChanged)
    Q_PROPERTY(int timingIndex READ timingIndex NOTIFY timingChanged)
    Q_PROPERTY(QString timingNext READ timingNext NOTIFY timingChanged)
    Q_PROPERTY(int timingCount READ timingCount NOTIFY timingChanged)
    Q_PROPERTY(QList<qreal> peaks READ peaks NOTIFY peaksChanged)
public:
    // `songs` finds and keeps a song's own lyrics; `ffmpeg` draws its waveform for timing;
    // `output`: the page's own player (none: another of the kind `player` plays through).
    KaraokeScreenState(QString path, QString name, AppPlayer &player, std::unique_ptr<LyricsSyncService> service,
                       SongLyrics &songs, FFmpegRunner *ffmpeg, std::unique_ptr<AudioOutput> output = nullptr,
                       QObject *parent = nullptr);
    ~KaraokeScreenState() override;

    // "03:07": minutes within the hour and seconds within the minute.
    Q_INVOKABLE static QString clockText(double milliseconds);

    QString name() const { return m_name; }
    bool loading() const { return m_loading; }
    QString message() const;
    RowListModel *lineTexts() { return &m_lineTexts; }
    QList<SyncedLine> lines() const { return m_lines; }
    int current() const { return m_current; }
    double position() const { return double(m_position); }
    double duration() const { return double(m_duration); }
    bool playing() const { return m_playing; }
    bool searching() const { return m_searching; }
    RowListModel *candidates() { return &m_candidateRows; }
    AudioOutput &output() { return *m_output; }
    qint64 offset() const { return m_offset; }
    QString offsetText() const;
    bool canOffset() const { return !m_lrc.isEmpty() && !m_timing; }
    QString plainLyrics() const { return m_plain; }
    bool timing() const { return m_timing; }
    int timingIndex() const { return int(m_marks.size()); }
    QString timingNext() const { return m_timedTexts.value(m_marks.size()); }
    int timingCount() const { return int(m_timedTexts.size()); }
    QList<qreal> peaks() const { return m_peaks; }
    // The LRC the lines come from, with the offset as it stands.
    QString lrc() const;

    // Plays the file and looks up its lyrics.
    QCoro::Task<> start();
    void showLineAt(qint64 position);
    // The candidates for a query the user typed; `listCandidates` tells the page to list them.
    QCoro::Task<> findLyrics(QString query);

    Q_INVOKABLE QString defaultQuery() const { return LyricsSyncService::queryFromFileName(m_name); }
    Q_INVOKABLE double lineTime(int index) const;
    Q_INVOKABLE void seek(double milliseconds);
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void search(const QString &query);
    Q_INVOKABLE void chooseCandidate(int index);
    // The lines earlier (steps > 0) or later by 0.1 s a step; kept in the song's .lrc.
    Q_INVOKABLE void nudgeOffset(int steps);
    // Times `text` by hand from the song's start: each mark is the next line's start, at the
    // player's position; the last one keeps the timed lines with the song.
    Q_INVOKABLE void startTiming(const QString &text);
    Q_INVOKABLE void markLine();
    // The last mark undone, the song back at the line before it.
    Q_INVOKABLE void stepBack();
    Q_INVOKABLE void cancelTiming();
    // The shown lines' words, one a line: what timing by hand starts from when there are no others.
    Q_INVOKABLE QString lyricsText() const;
    // Lets go of the output; the page is gone.
    Q_INVOKABLE void closeAndDelete();

signals:
    void changed();
    void currentChanged();
    void positionChanged();
    // A search the user asked for has answered: the page lists its candidates.
    void listCandidates();
    void offsetChanged();
    void timingChanged();
    void peaksChanged();
    void snack(const QString &text);

private:
    void setLines(QList<SyncedLine> lines);
    // Shows `lrc` (its offset read from it) as the lines.
    void showLrc(const QString &lrc);
    void shiftLines();
    // Keeps the lyrics shown with the song (.lrc and tags), as they stand.
    void keepWithSong();
    void saveOffset();
    void finishTiming();
    void setCandidates(QList<LyricsMatch> found);
    void showCandidates();

    QString m_path;
    QString m_name;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<LyricsSyncService> m_service;
    SongLyrics &m_songs;
    FFmpegRunner *m_ffmpeg;
    QString m_lrc; // the shown lyrics' LRC, its offset tag out
    QList<SyncedLine> m_tagged; // the lines at their tags' times, before the offset
    qint64 m_offset = 0;
    QTimer m_offsetSave; // a run of nudges is written once
    QString m_plain;
    bool m_timing = false;
    QStringList m_timedTexts;
    QList<qint64> m_marks;
    QList<qreal> m_peaks;
    bool m_loading = true;
    // What the page says instead of lyrics: one of its own texts, said in the language of the
    // moment, or one a service gave.
    struct Message {
        const char *own = nullptr;
        QString given;
    };
    std::optional<Message> m_message;
    QList<SyncedLine> m_lines;
    RowListModel m_lineTexts{{"text"}};
    int m_current = -1;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_playing = false;
    bool m_searching = false;
    QList<LyricsMatch> m_candidates;
    RowListModel m_candidateRows{{"title", "subtitle"}};
    // The user picked lyrics by hand: the first search's late answer does not replace them.
    bool m_chosen = false;
};
