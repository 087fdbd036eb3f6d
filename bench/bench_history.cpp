// The costs of a long history: what one change costs the UI thread and the store with a year of
// transfers or a thousand saved projects behind it.
//   bench_history change TRANSFERS         UI-thread ms of one transfer's state change (best of 3)
//   bench_history playlist TRANSFERS SONGS characters written to the store while SONGS songs queued
//                                          at once run to the end, the final list's length, seconds,
//                                          songs ended (fewer: stopped after four minutes)
//   bench_history project PROJECTS         UI-thread ms of a change to one saved project (best of 3)
//   bench_history seed HOME TRANSFERS PROJECTS FILES
//                                          a user's data as the application finds it under HOME
// UI-thread time is the main thread's processor time from the call until its write has landed:
// what the thread did itself, not what it waited for.

#include "core/platform/ffmpeg_runner.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "core/network/http_transport.h"
#include "root/startup.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/lyrics/lyrics_library.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <ctime>
#include <iostream>

namespace {

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The real store, counting the length of what is handed to it.
class CountingStore final : public PreferencesStore {
public:
    explicit CountingStore(const QString &path) : m_store(SqlitePreferences::open(path)) {}
    QCoro::Task<std::optional<QString>> getString(QString key) override { return m_store->getString(std::move(key)); }
    QCoro::Task<bool> setString(QString key, QString value) override
    {
        chars += value.size();
        return m_store->setString(std::move(key), std::move(value));
    }
    QCoro::Task<bool> remove(QString key) override { return m_store->remove(std::move(key)); }
#if __has_include("core/store_write.h")
    QCoro::Task<bool> writeAll(QList<StoreWrite> writes) override
    {
        for (const StoreWrite &w : writes)
            chars += w.value ? w.value->size() : 0;
        return m_store->writeAll(std::move(writes));
    }
#endif
    SqlitePreferences &file() { return *m_store; }
    qint64 chars = 0;

private:
    std::unique_ptr<SqlitePreferences> m_store;
};

// Transfers of earlier days, as the list stores them: done, with their files' places.
QString history(int count, int paused = 0)
{
    QStringList records;
    for (int i = 0; i < paused; ++i) {
        Transfer t;
        t.id = QStringLiteral("paused-") + QString::number(i);
        t.url = QStringLiteral("https://127.0.0.1:1/paused/") + QString::number(i);
        t.name = QStringLiteral("În pauză %1.mp3").arg(i);
        t.state = TransferState::paused;
        records << t.toJson();
    }
    for (int i = 0; i < count; ++i) {
        Transfer t;
        t.id = QStringLiteral("%1-0000-4000-8000-%2").arg(i, 8, 16, QLatin1Char('0')).arg(i, 12, 16, QLatin1Char('0'));
        t.url = QStringLiteral("https://www.youtube.com/watch?v=v%1").arg(i, 10, 10, QLatin1Char('0'));
        t.name = QStringLiteral("Artist %1 - Cântecul numărul %1.m4a").arg(i);
        t.path = QDir::homePath() + QStringLiteral("/Downloads/Sonivra/") + t.name;
        t.kind = TransferKind::youtube;
        t.state = TransferState::done;
        t.progress = 1;
        records << t.toJson();
    }
    return u'[' + records.join(u',') + u']';
}

QString projects(int count)
{
    QStringList records;
    QString verses;
    for (int line = 0; line < 40; ++line)
        verses += QStringLiteral("Un vers al cântecului, rândul %1, cu diacritice: ăâîșț\n").arg(line);
    for (int i = 0; i < count; ++i) {
        SavedLyric lyric;
        lyric.id = QStringLiteral("proiect-") + QString::number(i);
        lyric.title = QStringLiteral("Proiectul %1").arg(i);
        lyric.text = verses;
        lyric.ts = 1700000000000 + i;
        lyric.addSong(QStringLiteral("Melodia %1").arg(i), QStringLiteral("https://cdn.example/%1.mp3").arg(i));
        records << lyric.toJson();
    }
    return QStringLiteral("{\"version\":2,\"items\":[") + records.join(u',') + QStringLiteral("]}");
}

int change(int count)
{
    QTemporaryDir dir;
    CountingStore store(dir.filePath(QStringLiteral("prefs.sqlite")));
    store.file().write(QStringLiteral("transfersV2"), history(count, 3));
    DownloadService service(store, ServiceAddresses::current(), FFmpegRunner::current());
    if (!runSync(service.load()).ok())
        return 1;
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double start = threadMs();
        if (!runSync(service.cancel(QStringLiteral("paused-") + QString::number(i))).ok())
            return 1;
        best = std::min(best, threadMs() - start);
    }
    std::cout << best << std::endl;
    return 0;
}

int playlist(int count, int songs)
{
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toLocal8Bit());
    CountingStore store(dir.filePath(QStringLiteral("prefs.sqlite")));
    store.file().write(QStringLiteral("transfersV2"), history(count));
    TestServer server;
    HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(TestServer::authorityPath()));
    server.bytes(QStringLiteral("/song.mp3"), QByteArray("ID3") + TestFiles::pattern(32 * 1024), {.contentType = "audio/mpeg"});
    DownloadService service(store, ServiceAddresses::current(), FFmpegRunner::current());
    if (!runSync(service.load()).ok())
        return 1;
    const qint64 before = store.chars;
    QElapsedTimer clock;
    clock.start();
    int ended = 0;
    int failed = 0;
    for (int i = 0; i < songs; ++i)
        Async::spawn([](DownloadService *s, QString link, QString name, int *e, int *f) -> QCoro::Task<> {
            try {
                co_await s->save(link, name);
            } catch (...) {
                ++*f;
            }
            ++*e;
        }(&service, server.otherHostUrl(QStringLiteral("/song.mp3?n=") + QString::number(i)), QStringLiteral("Piesa %1.mp3").arg(i), &ended, &failed));
    // A build that cannot keep up is stopped after four minutes and told as it stands then.
    while ((ended < songs || service.running() > 0) && clock.elapsed() < 240000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (failed)
        return 1;
    qsizetype whole = 2;
    for (const Transfer::Ptr &t : service.tasks())
        whole += t->toJson().size() + 1;
    std::cout << store.chars - before << ' ' << whole << ' ' << seconds << ' ' << ended << std::endl;
    return 0;
}

int project(int count)
{
    QTemporaryDir dir;
    CountingStore store(dir.filePath(QStringLiteral("prefs.sqlite")));
    store.file().write(QStringLiteral("savedLyrics"), projects(count));
    LyricsLibrary library(store);
    if (!runSync(library.load()).ok() || library.items().size() != count)
        return 1;
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("proiect-") + QString::number(count / 2 + i);
        const double start = threadMs();
        const auto edited = runSync(library.change(id, [i](SavedLyric &l) { l.title = QStringLiteral("Schimbat %1").arg(i); }, SavedLyric()));
        if (!edited.ok())
            return 1;
        best = std::min(best, threadMs() - start);
    }
    std::cout << best << std::endl;
    return 0;
}

int seed(const QString &home, int transfers, int saved, int files)
{
    qputenv("HOME", home.toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("Sonivra"));
    QCoreApplication::setApplicationName(QStringLiteral("Sonivra"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    auto store = SqlitePreferences::open(QDir(data).filePath(QStringLiteral("preferences.sqlite")));
    if (transfers > 0 && !store->write(QStringLiteral("transfersV2"), history(transfers)))
        return 1;
    if (saved > 0 && !store->write(QStringLiteral("savedLyrics"), projects(saved)))
        return 1;
    const QDir folder(home + QStringLiteral("/Downloads/Sonivra"));
    folder.mkpath(QStringLiteral("."));
    const char *extensions[] = {".mp3", ".m4a", ".mp4", ".jpg", ".png", ".txt", ".bin", ".webm"};
    for (int i = 0; i < files; ++i)
        TestFiles::write(folder.filePath(QStringLiteral("fișier %1%2").arg(i).arg(QLatin1String(extensions[i % 8]))), QByteArray(1 + i % 64, 'x'));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Startup::chooseEventLoop(); // as the application does
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    const auto number = [&args](int i) { return args.value(i).toInt(); };
    if (mode == QLatin1String("change") && args.size() == 2)
        return change(number(1));
    if (mode == QLatin1String("playlist") && args.size() == 3)
        return playlist(number(1), number(2));
    if (mode == QLatin1String("project") && args.size() == 2)
        return project(number(1));
    if (mode == QLatin1String("seed") && args.size() == 5)
        return seed(args.value(1), number(2), number(3), number(4));
    std::cerr << "usage: bench_history change N | playlist N SONGS | project N | seed HOME TRANSFERS PROJECTS FILES\n";
    return 2;
}
