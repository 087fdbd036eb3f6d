#include "features/lyrics/karaoke_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/time_text.h"
#include "services/player/app_player.h"

#include <QPointer>
#include <cmath>

KaraokeScreenState::KaraokeScreenState(QString path, QString name, AppPlayer &player, std::unique_ptr<LyricsSyncService> service,
                                       std::unique_ptr<AudioOutput> output, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_name(std::move(name)),
      m_output(output ? std::move(output) : player.anotherOutput()),
      m_service(std::move(service))
{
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
    m_lines = std::move(lines);
    QList<QVariantMap> rows;
    for (const SyncedLine &line : m_lines)
        rows.append({{QStringLiteral("text"), line.text}});
    m_lineTexts.set(std::move(rows));
}

void KaraokeScreenState::setCandidates(QList<LyricsMatch> found)
{
    m_candidates = std::move(found);
    QList<QVariantMap> rows;
    for (const LyricsMatch &match : m_candidates) {
        const QString seconds = QString::number(qint64(std::llround(match.duration)));
        rows.append({{QStringLiteral("title"), match.trackName},
                     {QStringLiteral("subtitle"), match.artistName + QStringLiteral(" · ") + seconds + QStringLiteral(" secunde")}});
    }
    m_candidateRows.set(std::move(rows));
}

QCoro::Task<> KaraokeScreenState::start()
{
    QPointer self(this);
    try {
        co_await m_output->playFile(m_path);
        if (!self)
            co_return;
        const QString query = LyricsSyncService::queryFromFileName(m_name);
        const std::chrono::milliseconds duration(m_duration);
        const QList<LyricsMatch> found = co_await m_service->search(query, duration);
        if (!self)
            co_return;
        if (!m_chosen) {
            // Kept for the chooser, which then lists them at once.
            setCandidates(found);
            const LyricsMatch *best = LyricsSyncService::shownAtOnce(query, found, duration);
            if (!best)
                throw ApiException(QStringLiteral("Nu există versuri sincronizate. Încearcă alt titlu sau artist."));
            m_current = -1;
            setLines(LyricsSyncService::parseLrc(best->syncedLyrics));
            showLineAt(m_position);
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
        try {
            throw;
        } catch (const ApiException &e) {
            m_message = e.message();
        } catch (...) {
            m_message = QStringLiteral("Nu am putut încărca versurile.");
        }
    }
    m_loading = false;
    emit changed();
}

void KaraokeScreenState::showLineAt(qint64 position)
{
    if (m_lines.isEmpty())
        return;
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
        m_message = userMessage(std::current_exception(), QString());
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
    m_chosen = true;
    m_loading = false;
    m_message.reset();
    m_current = -1;
    setLines(LyricsSyncService::parseLrc(m_candidates[index].syncedLyrics));
    emit currentChanged();
    emit changed();
}

void KaraokeScreenState::closeAndDelete()
{
    m_output->release();
    deleteLater();
}
