/*
 * Plays one song and keeps its lyric lines in step with the sound. Lyrics come from the song
 * itself, a search, or marks made by hand, and each way ends in showLrc(), which splits the LRC
 * into m_lrc, m_tagged and m_offset. shiftLines() derives the shown lines from these, and
 * showLineAt() picks the current one at each position report. Timing by hand swaps in untimed
 * lines and suspends that following until it finishes or is cancelled. Coroutines check a QPointer
 * after a wait, since the page may have been deleted meanwhile.
 */
#include "features/lyrics/karaoke_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/language.h"
#include "core/time_text.h"
#include "services/media/local_media_processor.h"
#include "services/player/app_player.h"

#include <QPointer>
#include <cmath>

KaraokeScreenState::KaraokeScreenState(QString path, QString name, AppPlayer &player, std::unique_ptr<LyricsSyncService> service,
                                       SongLyrics &songs, FFmpegRunner *ffmpeg, std::unique_ptr<AudioOutput> output,
                                       QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_name(std::move(name)),
      m_output(output ? std::move(output) : player.anotherOutput()),
      m_service(std::move(service)), m_songs(songs), m_ffmpeg(ffmpeg)
{
    // Candidate subtitles hold translated text, so they are built anew; message() translates when
    // read, so the changed signal is enough for it.
    connect(&Language::changes(), &LanguageChanges::changed, this, [this] {
        showCandidates();
        emit changed();
    });
    m_offsetSave.setSingleShot(true);
    m_offsetSave.setInterval(std::chrono::milliseconds(800));
    connect(&m_offsetSave, &QTimer::timeout, this, &KaraokeScreenState::saveOffset);
    connect(m_output.get(), &AudioOutput::positionChanged, this, [this](qint64 position) {
        m_position = position;
        emit positionChanged();
        showLineAt(position);
    });
    connect(m_output.get(), &AudioOutput::durationChanged, this, [this](qint64 duration) {
        m_duration = std::max<qint64>(duration, 0);
        emit changed();
    });
    connect(m_output.get(), &AudioOutput::stateChanged, this, [this](AudioOutput::State state) {
        m_playing = state == AudioOutput::State::playing;
        emit changed();
    });
}

KaraokeScreenState::~KaraokeScreenState() = default;

QString KaraokeScreenState::clockText(double milliseconds)
{
    return minutesAndSeconds(qint64(milliseconds));
}

void KaraokeScreenState::setLines(QList<SyncedLine> lines)
{
    // Rows carry the text alone and share their index with m_lines, which current and lineTime()
    // rely on.
    m_lines = std::move(lines);
    QList<QVariantMap> rows;
    for (const SyncedLine &line : m_lines)
        rows.append({{QStringLiteral("text"), line.text}});
    m_lineTexts.set(std::move(rows));
}

void KaraokeScreenState::setCandidates(QList<LyricsMatch> found)
{
    m_candidates = std::move(found);
    showCandidates();
}

void KaraokeScreenState::showCandidates()
{
    QList<QVariantMap> rows;
    for (const LyricsMatch &match : std::as_const(m_candidates)) {
        // Rounded to whole seconds, 183.6 becoming 184, since %n needs an integer to pick the
        // plural form.
        const QString seconds = tr("%n secunde", "", int(std::llround(match.duration)));
        rows.append({{QStringLiteral("title"), match.trackName},
                     {QStringLiteral("subtitle"), match.artistName + QStringLiteral(" · ") + seconds}});
    }
    m_candidateRows.set(std::move(rows));
}

QString KaraokeScreenState::message() const
{
    if (!m_message)
        return {};
    return m_message->own ? tr(m_message->own) : m_message->given;
}

// Tries the song's own timed lyrics first and searches by file name if there are none. Each way
// out that leaves the page alive clears m_loading. m_chosen is read after the lookups, not before,
// because the user may pick lyrics while one is pending.
QCoro::Task<> KaraokeScreenState::start()
{
    QPointer self(this);
    try {
        co_await m_output->playFile(m_path);
        if (!self)
            co_return;
        const std::optional<SongLyrics::Lyrics> own = co_await m_songs.own(m_path);
        if (!self)
            co_return;
        if (own && own->timed() && !m_chosen) {
            showLrc(own->lrc);
            m_loading = false;
            emit changed();
            co_return;
        }
        if (own)
            m_plain = own->plain;
        const QString query = LyricsSyncService::queryFromFileName(m_name);
        const std::chrono::milliseconds duration(m_duration);
        const QList<LyricsMatch> found = co_await m_service->search(query, duration);
        if (!self)
            co_return;
        if (!m_chosen) {
            // Kept for the chooser, which then lists them at once.
            setCandidates(found);
            const LyricsMatch *best = LyricsSyncService::shownAtOnce(query, found, duration);
            if (!best) {
                m_message = Message{QT_TR_NOOP("Nu există versuri sincronizate. Încearcă alt titlu sau artist."), {}};
                m_loading = false;
                emit changed();
                co_return;
            }
            showLrc(best->syncedLyrics);
        }
    } catch (...) {
        if (!self)
            co_return;
        // Lyrics the user chose meanwhile are not replaced by what the first search missed.
        if (m_chosen) {
            m_loading = false;
            emit changed();
            co_return;
        }
        // Rethrown to sort the failure by type: an ApiException brings its own text, anything else
        // gets the general one.
        try {
            throw;
        } catch (const ApiException &e) {
            m_message = Message{nullptr, e.message()};
        } catch (...) {
            m_message = Message{QT_TR_NOOP("Nu am putut încărca versurile."), {}};
        }
    }
    m_loading = false;
    emit changed();
}

void KaraokeScreenState::showLineAt(qint64 position)
{
    // While timing by hand the lines are untimed: what shows is the last one marked.
    if (m_lines.isEmpty() || m_timing)
        return;
    // Needs the lines in time order. The last line begun wins: with starts at 1000, 4000, 4000 and
    // 9000, position 5000 gives index 2, and a position before 1000 gives -1.
    int found = -1;
    for (int i = 0; i < m_lines.size() && m_lines[i].time <= position; ++i)
        found = i;
    if (found == m_current)
        return;
    m_current = found;
    emit currentChanged();
}

QCoro::Task<> KaraokeScreenState::findLyrics(QString query)
{
    QPointer self(this);
    // Set before the first wait, so search() drops a second request while this one is pending.
    m_searching = true;
    emit changed();
    try {
        const std::chrono::milliseconds duration(m_duration);
        const QList<LyricsMatch> found = co_await m_service->search(query, duration);
        if (!self)
            co_return;
        setCandidates(found);
        emit listCandidates();
    } catch (...) {
        if (!self)
            co_return;
        m_message = Message{nullptr, userMessage(std::current_exception(), QString())};
    }
    m_searching = false;
    emit changed();
}

double KaraokeScreenState::lineTime(int index) const
{
    return index >= 0 && index < m_lines.size() ? double(m_lines[index].time) : 0;
}

void KaraokeScreenState::seek(double milliseconds)
{
    m_output->seek(qint64(std::llround(milliseconds)));
}

void KaraokeScreenState::togglePlay()
{
    if (m_playing)
        m_output->pause();
    else
        m_output->resume();
}

void KaraokeScreenState::search(const QString &query)
{
    if (!m_searching)
        Async::spawn(findLyrics(query));
}

void KaraokeScreenState::chooseCandidate(int index)
{
    if (index < 0 || index >= m_candidates.size())
        return;
    // From here on start() leaves the shown lyrics alone, whether its search finds something or
    // fails.
    m_chosen = true;
    m_loading = false;
    m_message.reset();
    const LyricsMatch &chosen = m_candidates[index];
    showLrc(SongLyrics::lrcText(chosen.trackName, chosen.artistName, std::chrono::milliseconds(m_duration), chosen.syncedLyrics));
    emit changed();
    keepWithSong(); // the next visit needs nothing
}

void KaraokeScreenState::showLrc(const QString &lrc)
{
    // The offset is read before the stored text has it set to 0, so m_tagged keeps the tags' own
    // times and the offset enters once, in shiftLines().
    m_offset = SongLyrics::offsetOf(lrc);
    m_lrc = SongLyrics::withOffset(lrc, 0);
    m_tagged = LyricsSyncService::parseLrc(m_lrc);
    shiftLines();
    emit offsetChanged();
}

void KaraokeScreenState::shiftLines()
{
    // Starts from m_tagged each time, so nudges do not add up and the cut at 0 loses nothing. With
    // an offset of 500, a line tagged 12000 shows at 11500 and one tagged 200 shows at 0, yet
    // returns to 200 once the offset is 0 again.
    QList<SyncedLine> shown = m_tagged;
    for (SyncedLine &line : shown)
        line.time = std::max<qint64>(0, line.time - m_offset);
    // Cleared, then found again from the last known position, so a paused song gets its line
    // without waiting for a report.
    m_current = -1;
    setLines(std::move(shown));
    emit currentChanged();
    showLineAt(m_position);
}

QString KaraokeScreenState::lrc() const
{
    return SongLyrics::withOffset(m_lrc, m_offset);
}

QString KaraokeScreenState::offsetText() const
{
    // Whole tenths, cut towards zero: 250 reads +0,2 s and -50 reads 0,0 s. The sign is taken from
    // the tenths, so a shown zero has none.
    const qint64 tenths = m_offset / 100;
    const QString digits = QString::number(std::abs(tenths) / 10) + u',' + QString::number(std::abs(tenths) % 10);
    return (tenths > 0 ? QStringLiteral("+") : tenths < 0 ? QStringLiteral("−") : QString()) + digits + QStringLiteral(" s");
}

void KaraokeScreenState::nudgeOffset(int steps)
{
    if (!canOffset() || steps == 0)
        return;
    m_offset = std::clamp<qint64>(m_offset + qint64(steps) * 100, -60000, 60000);
    shiftLines();
    emit offsetChanged();
    m_offsetSave.start();
}

void KaraokeScreenState::saveOffset()
{
    // A nudged offset is the .lrc's own tag: the song itself is not written again for it.
    m_offsetSave.stop();
    if (m_lrc.isEmpty())
        return;
    try {
        SongLyrics::keepLrc(m_path, lrc());
    } catch (const ApiException &e) {
        emit snack(tr("Nu am putut salva decalajul: %1").arg(e.message()));
    }
}

void KaraokeScreenState::keepWithSong()
{
    if (m_lrc.isEmpty())
        return;
    QPointer self(this);
    // Path and text are copied into the coroutine, so the save can go on after the page closes and
    // a later nudge does not alter it. The page is needed just to report a failure; the SongLyrics
    // is held by reference and has to outlive the save.
    Async::spawn([](SongLyrics &songs, QString path, QString lrc, QPointer<KaraokeScreenState> page) -> QCoro::Task<> {
        try {
            SongLyrics::Lyrics timed{lrc, {}}; // named, not braced inside co_await (g++ 12)
            co_await songs.keep(path, timed);
        } catch (...) {
            if (page)
                emit page->snack(KaraokeScreenState::tr("Nu am putut salva versurile cu melodia: %1").arg(errorText(std::current_exception())));
        }
    }(m_songs, m_path, lrc(), self));
}

void KaraokeScreenState::startTiming(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Tags and time marks of an LRC pasted here are not words to sing.
        if (!trimmed.isEmpty() && !trimmed.startsWith(u'['))
            lines << trimmed;
    }
    if (lines.isEmpty()) {
        emit snack(tr("Scrie sau lipește versurile, câte un vers pe rând."));
        return;
    }
    m_offsetSave.stop();
    m_timedTexts = lines;
    m_marks.clear();
    m_timing = true;
    m_message.reset();
    m_loading = false;
    // All lines stand at 0 while timing, which is why showLineAt() must keep out: it would jump to
    // the last one.
    QList<SyncedLine> shown;
    for (const QString &line : lines)
        shown.append({0, line});
    m_current = -1;
    setLines(std::move(shown));
    emit currentChanged();
    emit timingChanged();
    emit changed();
    m_output->seek(0);
    m_output->resume();
    if (m_peaks.isEmpty()) {
        // The waveform under the lines helps aim; a song FFmpeg cannot read is timed without it.
        QPointer self(this);
        Async::spawn([](FFmpegRunner *ffmpeg, QString path, QPointer<KaraokeScreenState> page) -> QCoro::Task<> {
            LocalMediaProcessor processor(ffmpeg);
            QList<float> found;
            try {
                found = co_await processor.peaks(path, 600);
            } catch (...) {
                co_return;
            }
            if (!page)
                co_return;
            page->m_peaks.clear();
            for (float peak : found)
                page->m_peaks.append(qreal(peak));
            emit page->peaksChanged();
        }(m_ffmpeg, m_path, self));
    }
}

void KaraokeScreenState::markLine()
{
    if (!m_timing || m_marks.size() >= m_timedTexts.size())
        return;
    // Where the song is at the press, not at its last report (a tenth of a second may lie between);
    // never before the line above: a mark is each line's start, in order.
    const qint64 now = m_output->position();
    // A negative player position falls back on the last report. If the last mark is 4000 and the
    // song stands at 3500, the new mark is 4000 too.
    const qint64 at = std::max(now >= 0 ? now : m_position, m_marks.isEmpty() ? qint64(0) : m_marks.last());
    m_marks.append(at);
    m_current = int(m_marks.size()) - 1;
    emit currentChanged();
    emit timingChanged();
    if (m_marks.size() == m_timedTexts.size())
        finishTiming();
}

void KaraokeScreenState::stepBack()
{
    if (!m_timing || m_marks.isEmpty())
        return;
    m_marks.removeLast();
    const qint64 back = m_marks.isEmpty() ? 0 : m_marks.last();
    m_current = int(m_marks.size()) - 1;
    emit currentChanged();
    emit timingChanged();
    m_output->seek(back);
}

QString KaraokeScreenState::lyricsText() const
{
    QStringList words;
    for (const SyncedLine &line : m_lines)
        if (!line.text.isEmpty())
            words << line.text;
    return words.join(u'\n');
}

void KaraokeScreenState::cancelTiming()
{
    if (!m_timing)
        return;
    // Cleared first, since showLineAt(), reached through shiftLines(), does nothing while it is
    // set. Timing leaves m_tagged and m_lrc untouched, so the earlier lyrics can come back.
    m_timing = false;
    m_marks.clear();
    emit timingChanged();
    if (!m_lrc.isEmpty())
        shiftLines();
    else
        setLines({});
    emit changed();
}

// Needs one mark for each text, which markLine() makes sure of before calling.
void KaraokeScreenState::finishTiming()
{
    QStringList timed;
    for (qsizetype i = 0; i < m_timedTexts.size(); ++i) {
        // 83456 ms becomes [01:23.45], cut to hundredths. The text goes in by the last arg() so
        // that a percent sign and digit in the lyrics are not taken for a placeholder.
        const qint64 ms = m_marks[i];
        timed << QStringLiteral("[%1:%2.%3]%4")
                     .arg(ms / 60000, 2, 10, QChar(u'0'))
                     .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
                     .arg(ms / 10 % 100, 2, 10, QChar(u'0'))
                     .arg(m_timedTexts[i]);
    }
    // Off before showLrc(), so that the line at the current position can be found.
    m_timing = false;
    emit timingChanged();
    showLrc(SongLyrics::lrcText(LyricsSyncService::queryFromFileName(m_name), {}, std::chrono::milliseconds(m_duration), timed.join(u'\n')));
    emit changed();
    keepWithSong();
    emit snack(tr("Versurile sunt sincronizate și salvate cu melodia."));
}

void KaraokeScreenState::closeAndDelete()
{
    if (m_offsetSave.isActive())
        saveOffset(); // the last nudge, had the page closed before it was written
    m_output->release();
    // Deferred to the event loop, so the call from the page can return before the object is gone.
    deleteLater();
}
