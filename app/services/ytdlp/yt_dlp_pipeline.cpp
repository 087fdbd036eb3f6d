#include "services/ytdlp/yt_dlp_pipeline.h"

#include "core/api_exception.h"
#include "core/platform/executable.h"
#include "services/downloads/download_service.h"
#include "services/ytdlp/yt_dlp_media.h"
#include "services/ytdlp/yt_dlp_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_LINUX
#include <csignal>
#include <unistd.h>
#endif

namespace {

constexpr std::chrono::hours runLimit{12}; // yt-dlp's own time-outs and retries come first
// Progress comes with every piece; a long conversion to MP3 is the longest quiet stretch.
constexpr std::chrono::minutes runSilence{10};

// How far the whole save is: downloading is most of it, the merge or the conversion the rest.
// Of two files (picture and sound) the picture is the larger part.
class ProgressMap {
public:
    explicit ProgressMap(bool audio) : m_end(audio ? 0.9 : 0.97) {}

    void plan(int files) { m_files = std::clamp(files, 1, 2); }
    void newFile() { ++m_file; }
    double fraction(double ofFile) const
    {
        const int file = std::clamp(m_file, 0, m_files - 1);
        const double split = m_files == 2 ? 0.85 : m_end;
        const double from = file == 0 ? 0.0 : split;
        const double to = file == 0 ? split : m_end;
        return from + std::clamp(ofFile, 0.0, 1.0) * (to - from);
    }

private:
    double m_end;
    int m_files = 1;
    int m_file = -1;
};

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value >= 0 ? std::optional(value) : std::nullopt;
}

#ifdef Q_OS_LINUX
// Whether `argument` names `folder` or something inside it, however it is written around it
// ("file:<folder>/media.temp.mp4" is how yt-dlp hands ffmpeg its output).
bool namesFolder(const QByteArray &argument, const QByteArray &folder)
{
    for (qsizetype at = argument.indexOf(folder); at >= 0; at = argument.indexOf(folder, at + 1)) {
        const qsizetype end = at + folder.size();
        if (end == argument.size() || argument[end] == '/')
            return true;
    }
    return false;
}

bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2; // the name may hold anything, even ") "
    return state < line.size() && line[state] != 'Z' && line[state] != 'X';
}
#endif

// A yt-dlp of an earlier run of ours (killed with its window) and what it started, such as the
// ffmpeg of a merge, which outlives it: they would write the same files as the attempt about to
// start. Each goes with its whole process group, and is gone before this returns. (On Windows
// none is left: the job they ran in ended them with us.)
void endStale(const QString &staging)
{
#ifdef Q_OS_LINUX
    const QByteArray folder = QFile::encodeName(staging);
    const QDir proc(QStringLiteral("/proc"));
    std::vector<pid_t> ended;
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid || pid == ::getpid())
            continue;
        QFile cmdline(proc.filePath(entry + QStringLiteral("/cmdline")));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (std::none_of(arguments.cbegin(), arguments.cend(), [&](const QByteArray &a) { return namesFolder(a, folder); }))
            continue;
        const pid_t group = ::getpgid(pid);
        if (group > 1 && group != ::getpgrp())
            ::kill(-group, SIGKILL);
        ::kill(pid, SIGKILL);
        ended.push_back(pid);
    }
    // A killed process is gone in a moment; a write it had begun ends first.
    for (int wait = 0; wait < 100 && std::any_of(ended.cbegin(), ended.cend(), running); ++wait)
        ::usleep(10'000);
#else
    Q_UNUSED(staging);
#endif
}

// The file yt-dlp finished: "media.<ext>", never one of its part, fragment or unmerged files.
std::optional<QString> finishedFile(const QString &staging, bool audio)
{
    const QDir dir(staging);
    const QString preferred = audio ? QStringLiteral("media.mp3") : QStringLiteral("media.mp4");
    if (QFileInfo(dir.filePath(preferred)).isFile())
        return dir.filePath(preferred);
    static const QRegularExpression finished(QStringLiteral("^media\\.[A-Za-z0-9]{2,5}$"));
    QStringList found;
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (finished.match(name).hasMatch())
            found.append(name);
    }
    if (found.size() != 1)
        return std::nullopt;
    return dir.filePath(found.first());
}

// An extraction cut short leaves a partial MP3 under the final name, which yt-dlp would take as
// finished. yt-dlp removes the file it extracts from only once the MP3 is whole: while that file
// (or its part) is still here, the MP3 is not.
void dropUnfinishedExtraction(const QString &staging)
{
    const QDir dir(staging);
    const QString mp3 = dir.filePath(QStringLiteral("media.mp3"));
    if (!QFileInfo::exists(mp3))
        return;
    const QStringList sources = dir.entryList({QStringLiteral("media.*")}, QDir::Files);
    if (std::any_of(sources.cbegin(), sources.cend(), [](const QString &name) { return name != QLatin1String("media.mp3"); }))
        QFile::remove(mp3);
}

QString userReason(const ApiException &e)
{
    if (e.error.startsWith(QLatin1String("yt-dlp could not be started")))
        return YtDlpPipeline::tr("Nu găsesc yt-dlp. Instalează-l din Setări.");
    if (e.error.startsWith(QLatin1String("yt-dlp timed out")))
        return YtDlpPipeline::tr("yt-dlp nu a terminat la timp.");
    if (e.error.startsWith(QLatin1String("yt-dlp went silent")))
        return YtDlpPipeline::tr("yt-dlp nu a mai dat niciun semn de câteva minute.");
    if (e.error.startsWith(QLatin1String("yt-dlp wrote too much")))
        return YtDlpPipeline::tr("yt-dlp a scris mult mai mult decât se aștepta.");
    return e.error; // yt-dlp's own failure, told in the user's words
}

} // namespace

QString YtDlpPipeline::stagingOf(const Transfer &t)
{
    return QFileInfo(t.part.value_or(QString())).dir().filePath(QStringLiteral(".transfer-") + t.id + QStringLiteral(".yt-dlp"));
}

QStringList YtDlpPipeline::arguments(const Transfer &t, const QString &staging)
{
    QStringList list{
        "--ignore-config", "--no-warnings", "--socket-timeout", "20", "--no-playlist", "--no-mtime", "--continue",
        // One line per report, in a shape of our own.
        "--newline", "--progress", "--progress-template",
        "download:[sonivra] %(progress.downloaded_bytes)s %(progress.total_bytes,progress.total_bytes_estimate)s "
        "%(progress.speed)s %(progress.eta)s",
        // A fixed name in the private folder: the page's title never becomes a path here.
        "-P", staging, "-o", "media.%(ext)s"};
    if (t.format == AudioFormat::mp3) {
        list << "-f" << "ba/b" << "-x" << "--audio-format" << "mp3" << "--audio-quality" << QString::number(t.bitrate) + u'K';
    } else {
        list << YtDlpMedia::videoChoice();
    }
    const QString ffmpeg = QDir(QCoreApplication::applicationDirPath()).filePath(Executable::named(QStringLiteral("ffmpeg")));
    if (QFileInfo(ffmpeg).isExecutable())
        list << "--ffmpeg-location" << ffmpeg;
    list << YtDlpProgram::siteArguments() << "--" << t.url;
    return list;
}

YtDlpPipeline::Line YtDlpPipeline::read(const QString &text)
{
    static const QRegularExpression plan(QStringLiteral("^\\[info\\] .*: Downloading \\d+ format\\(s\\): (\\S+)$"));
    Line line;
    if (text.startsWith(QLatin1String("[sonivra] "))) {
        const QStringList fields = text.mid(10).split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 4)
            return line;
        line.kind = Line::progress;
        line.downloaded = qint64(number(fields[0]).value_or(0));
        line.total = number(fields[1]);
        line.speed = number(fields[2]);
        if (const auto eta = number(fields[3]); eta && *eta < 1e7)
            line.eta = int(*eta);
        if (line.total && *line.total <= 0)
            line.total.reset();
    } else if (const auto match = plan.match(text); match.hasMatch()) {
        line.kind = Line::plan;
        line.files = int(match.captured(1).count(u'+')) + 1; // "137+140": a picture and a sound
    } else if (text.startsWith(QLatin1String("[download] Destination: "))) {
        line.kind = Line::newFile;
    } else if (text.startsWith(QLatin1String("[download] ")) && text.endsWith(QLatin1String(" has already been downloaded"))) {
        line.kind = Line::newFile;
        line.downloaded = 1;
        line.total = 1;
    } else if (text.startsWith(QLatin1String("[Merger]")) || text.startsWith(QLatin1String("[ExtractAudio]"))) {
        line.kind = Line::processing;
    } else if (text.startsWith(QLatin1String("ERROR:"))) {
        line.kind = Line::error;
        line.text = text.mid(6).trimmed();
    }
    return line;
}

QCoro::Task<QString> YtDlpPipeline::produce(const TransferAttempt &attempt)
{
    const Transfer *t = &attempt.transfer();
    const bool audio = t->format == AudioFormat::mp3;
    const QString staging = stagingOf(*t);
    if (!QDir().mkpath(staging))
        throw FileError(QStringLiteral("Cannot create %1").arg(staging));
    QFile::setPermissions(staging, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    endStale(staging);
    if (audio)
        dropUnfinishedExtraction(staging);
    // yt-dlp reads the page first: preparing until its first file begins.
    attempt.enter(TransferState::preparing);
    attempt.progress(0.0);

    ProgressMap map(audio);
    const TransferAttempt self = attempt;
    const auto moveTo = [self](TransferState state) {
        if (self.transfer().state != state && (!self.cancellation() || !self.cancellation()->isCancelled()))
            self.enter(state);
    };
    std::function<void(const QString &)> onLine = [&map, self, moveTo](const QString &text) {
        const Line line = read(text);
        switch (line.kind) {
        case Line::plan:
            map.plan(line.files);
            break;
        case Line::newFile:
            moveTo(TransferState::downloading);
            map.newFile();
            if (line.total)
                self.progress(map.fraction(1.0));
            break;
        case Line::progress:
            self.progress(line.total ? map.fraction(double(line.downloaded) / *line.total) : -1.0);
            self.rate(TransferRate{line.speed, line.eta});
            break;
        case Line::processing:
            moveTo(TransferState::converting);
            self.rate(TransferRate{});
            break;
        case Line::error: // told by the run's failure, from what yt-dlp wrote
        case Line::other:
            break;
        }
    };
    try {
        co_await YtDlpProgram::run(arguments(*t, staging), attempt.cancellation(), runLimit, onLine, {.silence = runSilence});
    } catch (const ApiException &e) {
        attempt.checkpoint(); // a pause or cancel is never a failure
        throw ApiException(userReason(e));
    }
    attempt.checkpoint();
    const std::optional<QString> file = finishedFile(staging, audio);
    if (!file)
        throw ApiException(YtDlpPipeline::tr("yt-dlp nu a lăsat fișierul așteptat."));
    co_return *file;
}

void YtDlpPipeline::discard(const Transfer &t)
{
    if (!t.part)
        return;
    const QString staging = stagingOf(t);
    endStale(staging);
    QDir(staging).removeRecursively();
}

void useYtDlp(DownloadService &downloads) { downloads.setPipeline(TransferKind::ytDlp, std::make_shared<YtDlpPipeline>()); }
