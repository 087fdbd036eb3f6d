/*
 * Checks DownloadFolder against a real directory: how it cleans names, reserves paths, saves bytes
 * and text, tells media types from content and imports local files. initTestCase points HOME at a
 * temporary directory, and init empties the folder before each test row, so numbering and
 * directory listings start from nothing. Tables come from the _data slots, which Qt Test runs
 * ahead of the slot they are named after. Media rows build their input with the ffmpeg program,
 * while header rows write a few bytes by hand. Failures are told apart by type: ApiException
 * carries a refusal's message, FileError an error of the file system.
 */
#include "core/api_exception.h"
#include "features/library/library_screen_state.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Takes ints because a braced list of char would reject 0xFF as a narrowing conversion where char
// is signed; the cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class DownloadFolderTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Must be assigned by initTestCase before init runs: a default QDir stands for the working
    // directory, and init removes this directory recursively.
    QDir folder;

    // A failed QVERIFY in here marks the test as failed but returns only from this helper, so the
    // caller goes on. The file is closed when f goes out of scope, which makes the content visible
    // to whatever reads the path next.
    void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    void initTestCase()
    {
        // The user's Downloads folder lives in a throw-away home.
        qputenv("HOME", home.path().toLocal8Bit());
        // With XDG_CONFIG_HOME unset, Qt looks for the user's folder settings under HOME/.config.
        // That is empty in the temporary home, so a Downloads folder configured on the developer's
        // machine cannot change the expected path.
        qunsetenv("XDG_CONFIG_HOME");
        folder = DownloadFolder::sonivraDir();
        QCOMPARE(folder.path(), home.filePath(QStringLiteral("Downloads/Sonivra")));
        QVERIFY(folder.exists());
        QCOMPARE(DownloadFolder::folderPath(), folder.path());
    }

    void init()
    {
        // Runs before every data row too. Without it the files reserved by one row would shift the
        // numbers that the next row expects.
        folder.removeRecursively();
        folder = DownloadFolder::sonivraDir(); // made again on every call
    }

    void sanitize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        // Each forbidden character turns into a space, and spaces already in the name stay. The
        // colon and the space after it therefore give two spaces before "Live", while a run made
        // only of forbidden characters, as in the next row, gives one.
        QTest::newRow("slash and colon between letters") << "AC/DC: Live" << "AC DC  Live";
        QTest::newRow("a run of forbidden characters is one space") << "a<>|*?b" << "a b";
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x01") << "a b c";
        QTest::newRow("spaces around and dots at the end") << "  Piesă nouă... . " << "Piesă nouă";
        QTest::newRow("bare device name") << "con" << "_con";
        QTest::newRow("device name with an extension") << "COM1.mp3" << "_COM1.mp3";
        QTest::newRow("device name at the start of a word") << "CONSOLE" << "CONSOLE";
        // The three marks become one space, trimming leaves an empty string, and the fallback name
        // takes its place. The two rows below reach the same fallback from nothing and from dots.
        QTest::newRow("only question marks") << "???" << "fisier";
        QTest::newRow("empty") << "" << "fisier";
        QTest::newRow("dots only") << "..." << "fisier";
        // The order of cutting and trimming shows here: the first 100 of the 150 characters are 99
        // letters and one space, and trimming after the cut leaves 99. Trimming first would give
        // the same result here, but a cut that lands on a space needs a trim after it.
        QTest::newRow("150 characters cut to 100 and trimmed") << QString(99, u'x') + QString(51, u' ') << QString(99, u'x');
        QTest::newRow("long title keeps its first 100") << QString(150, u'y') << QString(100, u'y');
        // A cut shortens the stem and keeps what the name was given at its end.
        for (int n : {95, 96, 97, 98, 99, 100, 101}) {
            // The limit of 100 characters includes the extension, so the stem may have 96. With n
            // = 96 the name is exactly 100 long and stays whole; with n = 97 it would be 101, and
            // one letter goes from the stem, not from ".m4a".
            const QString expected = QString(std::min(n, 96), u'a') + QStringLiteral(".m4a");
            QTest::addRow("%d characters and .m4a", n) << QString(n, u'a') + QStringLiteral(".m4a") << expected;
        }
        // These names are short in characters but long in bytes. 66 characters and ".m4a" make 66
        // * 3 + 4 = 202 bytes and lose one character; 65 make 199 bytes and fit. The limit of 100
        // characters alone would let both through.
        const QChar song(0x6B4C); // three bytes of UTF-8
        QTest::newRow("66 CJK characters and .m4a fit in the bytes with the extension")
            << QString(66, song) + QStringLiteral(".m4a") << QString(65, song) + QStringLiteral(".m4a");
        // The title is 21 + 120 = 141 characters long. Were everything after the dot in "ft."
        // taken for an extension, the cut would protect that long tail instead of shortening it.
        const QString title = QStringLiteral("Artist ft. Someone - ") + QString(120, u't');
        QTest::newRow("a dot inside the title is no extension") << title << title.left(100);
        QTest::newRow("long title with a dot inside keeps its .mp3")
            << title + QStringLiteral(".mp3") << title.left(96) + QStringLiteral(".mp3");
        // 99 letters and " (edit).mp3" make 110 characters. The stem is cut to 96, so the added "
        // (edit)" disappears along with three letters, while the extension survives.
        const QString cleaned = QString(99, u'e');
        QTest::newRow("a cleaned title with a suffix added is cleaned again")
            << cleaned + QStringLiteral(" (edit).mp3") << QString(96, u'e') + QStringLiteral(".mp3");
        // Each emoji takes two UTF-16 units, so the stem has 95 + 4 = 99 units. A cut at 96 would
        // keep the first half of the first emoji; that half must go as well, which leaves the 95
        // letters.
        const QString emoji = QStringLiteral("\U0001F3B5"); // a surrogate pair
        QTest::newRow("the cut never splits a surrogate pair")
            << QString(95, u'x') + emoji + emoji + QStringLiteral(".mp3") << QString(95, u'x') + QStringLiteral(".mp3");
    }

    void sanitize()
    {
        QFETCH(QString, name);
        QTEST(DownloadFolder::sanitize(name), "safe");
    }

    // Titles from the platforms become file names: whatever a title holds, the file stays in the
    // folder, keeps its extension, shows its real name and is not hidden.
    void hostileTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("climbing out") << "../../etc/x";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("a device name") << "CON";
        QTest::newRow("a null inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("300 emoji") << QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(300);
        QTest::newRow("right-to-left override") << QStringLiteral("evil\u202Egpj.exe");
        QTest::newRow("isolates and marks") << QStringLiteral("a\u2066b\u2069c\u200Fd");
        QTest::newRow("only dots") << "....";
        QTest::newRow("only spaces") << "     ";
        QTest::newRow("dots then a name") << "..hidden";
        QTest::newRow("newlines and tabs") << "linia 1\nlinia 2\tgata";
        QTest::newRow("Windows separators") << "a\\b\\..\\c";
        QTest::newRow("DEL and C1 controls") << QStringLiteral("a\u007Fb\u0085c\u009Bd");
    }
    void hostileTitles()
    {
        QFETCH(QString, title);
        // The extension is added after cleaning, so a long title can pass the limit again.
        // reservePath cleans the whole name once more, and the checks below look at the file that
        // really came out of both steps.
        const QString path = DownloadFolder::reservePath(DownloadFolder::sanitize(title) + QStringLiteral(".mp3"));
        const QFileInfo file(path);
        // A separator left in the name would give the file another parent directory, so this
        // comparison catches both the climbing and the absolute titles.
        QCOMPARE(file.absolutePath(), DownloadFolder::sonivraDir().absolutePath());
        const QString name = file.fileName();
        // The size check makes sure something stands before the four characters of ".mp3".
        QVERIFY2(name.endsWith(QStringLiteral(".mp3")) && name.size() > 4, qPrintable(name));
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
        // 255 bytes is the usual limit for one file name on Linux file systems. The row of 300
        // emoji starts out at 1200 bytes.
        QVERIFY(name.toUtf8().size() <= 255);
        for (const QChar c : name) {
            QVERIFY2(c.category() != QChar::Other_Control && c != u'/' && c != u'\\', qPrintable(name));
            // The range follows the order of Qt's Direction enum: U+202E, U+2066 and U+2069 from
            // the rows above have the directions RLO, LRI and PDI, which lie within it.
            QVERIFY2(c.direction() < QChar::DirLRE || c.direction() > QChar::DirPDI, qPrintable(name)); // no direction controls
            // U+200E and U+200F have the plain directions of left and right letters, so the range
            // check above does not see them and they are compared by value.
            QVERIFY2(c != QChar(0x200E) && c != QChar(0x200F) && c != QChar(0x061C), qPrintable(name));
        }
        QVERIFY(QFile::exists(path));
        QFile::remove(path);
    }

    void reservationNumbering_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QStringList>("reserved"); // three reservations in a row
        QTest::newRow("plain and (2) taken") << "Cântec.mp3" << QStringList{"Cântec.mp3", "Cântec (2).mp3"}
                                             << QStringList{"Cântec (3).mp3", "Cântec (4).mp3", "Cântec (5).mp3"};
        // The library lists no hidden file: a name never starts with a dot.
        QTest::newRow("a leading dot is dropped") << ".profile" << QStringList{}
                                                  << QStringList{"profile", "profile (2)", "profile (3)"};
        // The number goes before the last dot only, so "a.tar.gz" becomes "a.tar (2).gz" and the
        // file keeps the extension that programs go by.
        QTest::newRow("two dots number before the last") << "a.tar.gz" << QStringList{}
                                                         << QStringList{"a.tar.gz", "a.tar (2).gz", "a.tar (3).gz"};
        // The question mark turns into a space that stays, since the extension follows it.
        // Numbering then adds its own space, hence the two spaces before "(2)".
        QTest::newRow("the wanted name is made safe first") << "x/y?.m4a" << QStringList{}
                                                            << QStringList{"x y .m4a", "x y  (2).m4a", "x y  (3).m4a"};
        // The title is cut to 65 characters, 199 bytes with ".mp3". The number is added after the
        // cut and not counted in it: " (2)" brings the name to 203 bytes, and even " (9999)" would
        // give 206, still under 255.
        const QString chinese = QString(100, QChar(0x6B4C)); // 300 bytes of UTF-8
        const QString fits(65, QChar(0x6B4C));
        QTest::newRow("a long Chinese title still fits, with its extension")
            << chinese + QStringLiteral(".mp3") << QStringList{}
            << QStringList{fits + ".mp3", fits + " (2).mp3", fits + " (3).mp3"};
    }

    void reservationNumbering()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, reserved);
        for (const QString &t : taken)
            write(folder.filePath(t), "already here");
        for (const QString &expected : reserved) {
            const QString path = DownloadFolder::reservePath(name);
            QCOMPARE(path, folder.filePath(expected));
            // A reservation is an empty file on disk. That file is what makes the next call in
            // this loop move on to the next number.
            QCOMPARE(QFileInfo(path).size(), 0);
        }
        for (const QString &t : taken) {
            QFile f(folder.filePath(t));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("already here"));
        }
    }

    void reservationsRacingNeverShareAPath()
    {
        // Many threads reserving the same names at once: exclusive creation is all that keeps
        // them apart.
        constexpr int threads = 8, perThread = 40;
        // Sized before the threads start, so each thread appends to its own element and no lock is
        // needed. Growing the vector while they run would move the lists under them.
        std::vector<QStringList> results(threads);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&results, t] {
                for (int i = 0; i < perThread; ++i)
                    results[t].append(DownloadFolder::reservePath(QStringLiteral("same.mp3")));
            });
        for (auto &th : pool)
            th.join();
        QSet<QString> all;
        for (const auto &list : results)
            for (const QString &p : list)
                all.insert(p);
        // 8 * 40 = 320 different paths must come back, and as many files must exist. Two threads
        // given the same path would shrink the set.
        QCOMPARE(all.size(), threads * perThread);
        QCOMPARE(folder.entryList(QDir::Files).size(), threads * perThread);
    }

    void reservationLimits()
    {
        write(folder.filePath(QStringLiteral("full.mp3")), {});
        // The plain name and the numbers 2 to 9999 occupy all 9999 names a reservation may try, so
        // the next attempt has to give up instead of going on to 10000.
        for (int n = 2; n <= 9999; ++n)
            write(folder.filePath(QStringLiteral("full (%1).mp3").arg(n)), {});
        try {
            DownloadFolder::reservePath(QStringLiteral("full.mp3"));
            QFAIL("a reservation past 9999 names succeeded");
        } catch (const ApiException &e) {
            QCOMPARE(e.error, QStringLiteral("Prea multe fișiere cu același nume."));
        }
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("full (10000).mp3"))));

    }

    void otherCreationFailuresArePassedOn()
    {
        // A folder nobody may write to; root needs the immutable flag for that.
        const QString path = folder.path();
        // Without write permission on the directory no entry can be created in it, though it can
        // still be listed and entered.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool immutable = geteuid() == 0 && QProcess::execute(QStringLiteral("chattr"), {"+i", path}) == 0;
        // The guard also runs when a macro returns early. The immutable flag has to go first,
        // because the permissions of an immutable directory cannot be changed; if either stayed,
        // init could not empty the folder for the next test.
        auto restore = qScopeGuard([&] {
            if (immutable)
                QProcess::execute(QStringLiteral("chattr"), {"-i", path});
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // Tries the obstacle before relying on it: where a file can still be created, for instance
        // as root on a file system without the immutable flag, the test is skipped.
        QFile probe(folder.filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("this machine cannot make a folder unwritable");
        try {
            DownloadFolder::reservePath(QStringLiteral("song.mp3"));
            QFAIL("a reservation in an unwritable folder succeeded");
        } catch (const FileError &e) {
            QVERIFY2(!e.message().isEmpty(), "the system's reason is passed on");
        }
    }

    void saveBytesAndText()
    {
        const QString path = DownloadFolder::saveText(QStringLiteral("Versuri: ăîșțâ\n"), QStringLiteral("Versuri.txt"));
        QCOMPARE(path, folder.filePath(QStringLiteral("Versuri.txt")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QStringLiteral("Versuri: ăîșțâ\n").toUtf8()); // no byte-order mark
        QCOMPARE(DownloadFolder::saveBytes("x", QStringLiteral("Versuri.txt")), folder.filePath(QStringLiteral("Versuri (2).txt")));
        // Hidden files are listed too, so a temporary file left behind by either save would raise
        // the count above two.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void failedSaveLeavesNothingBehind()
    {
        // Files may not grow past 1 KiB for a moment: the write of the .part file fails for real.
        std::signal(SIGXFSZ, SIG_IGN);
        // The ignored signal matters because going past the limit would otherwise end the whole
        // process; ignored, it lets the write return an error. Only the soft limit is lowered, so
        // an ordinary user may raise it again afterwards.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool threw = false;
        try {
            DownloadFolder::saveBytes(QByteArray(64 * 1024, 'a'), QStringLiteral("big.bin"));
        } catch (const FileError &) {
            threw = true;
        }
        // The limit holds for the whole process, so it is put back before the checks, which may
        // return early. Nothing written in between may need more than 1 KiB.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(threw);
        // Neither the partial file nor the empty reservation for "big.bin" may remain.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void sniffRealMedia_data()
    {
        QTest::addColumn<QStringList>("arguments"); // ffmpeg output options
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name"); // the name given to the sniffer
        QTest::addColumn<QString>("type");
        const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5"};
        const QStringList video{"-f", "lavfi", "-i", "testsrc=size=64x64:rate=10:duration=0.5"};
        QTest::newRow("mp3") << tone + QStringList{"-c:a", "libmp3lame"} << "a.mp3" << "a.mp3" << "mp3";
        // Without an ID3 tag and a Xing header the file begins directly with an MPEG frame, so the
        // type has to be found by the frame's sync bits and not by "ID3".
        QTest::newRow("mp3 without a tag") << tone + QStringList{"-c:a", "libmp3lame", "-id3v2_version", "0", "-write_xing", "0"}
                                           << "b.mp3" << "b.mp3" << "mp3";
        QTest::newRow("m4a as the scheduler names it") << tone + QStringList{"-c:a", "aac"} << "a.m4a" << "source.m4a" << "m4a";
        // MP4 and M4A begin with the same kind of header, so the name decides between them.
        // "Clip.MP4" gives mp4 whatever its case, while the next row has video content but the
        // name "clip.m4a" and gives m4a.
        QTest::newRow("mp4 asked for as video") << video + QStringList{"-c:v", "mpeg4"} << "v.mp4" << "Clip.MP4" << "mp4";
        QTest::newRow("mp4 under another name") << video + QStringList{"-c:v", "mpeg4"} << "w.mp4" << "clip.m4a" << "m4a";
        QTest::newRow("ogg") << tone + QStringList{"-c:a", "libvorbis"} << "a.ogg" << "a" << "ogg";
        QTest::newRow("flac") << tone << "a.flac" << "a" << "flac";
        QTest::newRow("webm") << tone + QStringList{"-c:a", "libopus"} << "a.webm" << "a" << "webm";
        QTest::newRow("wav") << tone << "a.wav" << "a" << "wav";
        QTest::newRow("adts aac") << tone + QStringList{"-c:a", "aac", "-f", "adts"} << "a.aac" << "a" << "aac";
    }

    void sniffRealMedia()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QProcess ffmpeg;
        // The path comes last because ffmpeg applies options to the output that follows them.
        // Where a row names no format, ffmpeg picks it from the file's extension.
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments + QStringList{path});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
        QTEST(DownloadFolder::detectedExtension(path, name), "type");
    }

    // A file dropped on the window keeps its own name and extension: a film stays a film in the
    // library, a song stays a song; a name that says nothing takes its content's extension;
    // what is not audio or video is refused.
    void importedFilesKeepWhatTheyAre_data()
    {
        QTest::addColumn<QStringList>("arguments"); // ffmpeg's, to make the file; empty: a PNG
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("saved"); // empty: refused
        QTest::addColumn<int>("kind");
        const QStringList film{"-f", "lavfi", "-i", "testsrc=size=64x48:duration=0.4", "-f", "lavfi", "-i", "sine=duration=0.4"};
        // The container is forced to MP4, since ffmpeg would otherwise choose one by the
        // extensions .MOV, .m4v and .3gp. These rows thus share one content under different names.
        const QStringList mp4 = film + QStringList{"-c:v", "mpeg4", "-c:a", "aac", "-f", "mp4"};
        const QStringList song{"-f", "lavfi", "-i", "sine=duration=0.4"};
        const int video = int(MediaKind::video), audio = int(MediaKind::audio);
        QTest::newRow("a phone's film") << mp4 << "IMG_0001.MOV" << "IMG_0001.MOV" << video;
        QTest::newRow("avi") << film + QStringList{"-c:v", "mpeg4", "-c:a", "pcm_s16le"} << "clip.avi" << "clip.avi" << video;
        QTest::newRow("mkv") << film + QStringList{"-c:v", "mpeg4", "-c:a", "aac"} << "concert.mkv" << "concert.mkv" << video;
        QTest::newRow("m4v") << mp4 << "clip.m4v" << "clip.m4v" << video;
        QTest::newRow("3gp") << mp4 << "vechi.3gp" << "vechi.3gp" << video;
        QTest::newRow("mp3") << song + QStringList{"-c:a", "libmp3lame", "-f", "mp3"} << "piesă.mp3" << "piesă.mp3" << audio;
        QTest::newRow("flac") << song + QStringList{"-f", "flac"} << "piesă.flac" << "piesă.flac" << audio;
        QTest::newRow("no extension") << song + QStringList{"-c:a", "libmp3lame", "-f", "mp3"} << "fără extensie" << "fără extensie.mp3" << audio;
        // The kind is a filler: a refused row returns before the kind is compared.
        QTest::newRow("a picture named .mp3") << QStringList{} << "poză.mp3" << "" << 0;
    }
    void importedFilesKeepWhatTheyAre()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(QString, saved);
        QTemporaryDir elsewhere;
        const QString source = elsewhere.filePath(file);
        if (arguments.isEmpty()) {
            write(source, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p'));
        } else {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments + QStringList{source});
            QVERIFY(ffmpeg.waitForFinished(60000));
            QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
        }
        const auto imported = runSync(DownloadFolder::importFile(source));
        if (saved.isEmpty()) {
            // The message names the file as the user dropped it, and the empty folder shows that a
            // refusal leaves no reservation behind.
            QCOMPARE(imported.errorText(), QStringLiteral("Nu este un fișier audio sau video: ") + file);
            QVERIFY(folder.entryList(QDir::Files | QDir::Hidden).isEmpty());
            return;
        }
        QVERIFY2(imported.ok(), qPrintable(imported.errorText()));
        QCOMPARE(QFileInfo(*imported.value).fileName(), saved);
        // Equal sizes show that the content was taken over without conversion.
        QCOMPARE(QFile(*imported.value).size(), QFile(source).size());
        QTEST(int(LibraryScreenState::kindOf(saved)), "kind");
    }

    void sniffCraftedHeaders_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("type"); // empty: not media
        QTest::newRow("jpg") << bytes({0xFF, 0xD8, 0xFF, 0xE0}) << "jpg";
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n", 8) << "png";
        QTest::newRow("gif") << QByteArray("GIF89a") << "gif";
        // The explicit lengths are needed because the headers contain null bytes, at which a
        // QByteArray made from a plain literal would end.
        QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << "webp";
        QTest::newRow("riff that is not webp") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << "wav";
        QTest::newRow("riff shorter than 12 bytes") << QByteArray("RIFF\x10\0\0\0WE", 10) << "";
        // Both this row and the next begin with the sync bits. The two layer bits tell them apart:
        // they are 00 in F1, as ADTS requires, and 01 in FB, which means Layer III.
        QTest::newRow("FF F1 is ADTS") << bytes({0xFF, 0xF1}) << "aac";
        QTest::newRow("FF FB is an MPEG frame") << bytes({0xFF, 0xFB}) << "mp3";
        // The literal is split after \x20 because "f" is a hexadecimal digit and would otherwise
        // become part of the escape. Eight bytes stop right after "ftyp" and are refused; the next
        // row adds a ninth and is accepted.
        QTest::newRow("ftyp needs 9 bytes") << QByteArray("\0\0\0\x20" "ftyp", 8) << "";
        QTest::newRow("ftyp") << QByteArray("\0\0\0\x20" "ftypM", 9) << "m4a";
        QTest::newRow("html") << QByteArray("<!DOCTYPE html><html><body>") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }

    void sniffCraftedHeaders()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, type);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x"));
        write(path, head);
        if (!type.isEmpty()) {
            QCOMPARE(DownloadFolder::detectedExtension(path, QStringLiteral("x")), type);
            return;
        }
        // Content that cannot be recognised, empty content included, is refused with an
        // ApiException. A file that cannot be opened gives a FileError instead, as
        // sniffMissingFile expects.
        try {
            DownloadFolder::detectedExtension(path, QStringLiteral("x"));
            QFAIL("not media, yet a type came back");
        } catch (const ApiException &e) {
            QCOMPARE(e.error, QStringLiteral("Fișierul primit nu este un format media valid."));
        }
    }

    void sniffMissingFile() { QVERIFY_THROWS_EXCEPTION(FileError, DownloadFolder::detectedExtension(QStringLiteral("/nonexistent/x"), {})); }
};

QTEST_GUILESS_MAIN(DownloadFolderTest)
#include "tst_download_folder.moc"
