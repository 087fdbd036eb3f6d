/*
 * Drives SqlitePreferences, a store of text values by key in an SQLite file, through ordinary use
 * and through failure: a file locked by another connection, damaged content, a table gone under an
 * open store, a folder that cannot be made and a writer killed at work. Values are reached both by
 * calls awaited with runSync() and by the direct read() and write(). Throughout, three results are
 * kept apart: an absent key is nullopt, an empty value is present, and a failed read is an error.
 * Each test works in its own temporary folder; only the diagnostics events are shared, so they are
 * cleared before each test.
 */
#include "core/api_exception.h"
#include "core/diagnostics.h"
#include "core/preferences.h"
#include "support/async_test.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

class PreferencesTest : public QObject {
    Q_OBJECT

private slots:
    // The damaged-file test expects exactly one event and the killed-writer test none, so events
    // left by an earlier test would fail both.
    void init() { Diagnostics::clearForTests(); }

    void readWriteRemove()
    {
        QTemporaryDir dir;
        // The folder "nested" does not exist yet; open() has to make it.
        auto store = SqlitePreferences::open(dir.filePath(QStringLiteral("nested/prefs.sqlite")));
        QVERIFY(!runSync(store->getString(QStringLiteral("missing"))).value->has_value());

        // Quotes, a line break, SQL and characters outside ASCII must come back unchanged, as data
        // and not as part of a statement.
        const QString text = QStringLiteral("[{\"name\":\"Cântec – ăîșțâ 🎵\"}]\n'; DROP TABLE prefs; --");
        QCOMPARE(*runSync(store->setString(QStringLiteral("k"), text)).value, true);
        // An empty value is stored, not treated as a removal: reading it must give a present
        // value. The comparison does not tell a null string from an empty one.
        QCOMPARE(*runSync(store->setString(QStringLiteral("empty"), QString())).value, true);
        QCOMPARE(runSync(store->getString(QStringLiteral("k"))).value->value(), text);
        QCOMPARE(runSync(store->getString(QStringLiteral("empty"))).value->value(), QString());

        QCOMPARE(*runSync(store->remove(QStringLiteral("k"))).value, true);
        QVERIFY(!runSync(store->getString(QStringLiteral("k"))).value->has_value());

        // A second handle on the same file (a second run) sees what the first committed.
        auto again = SqlitePreferences::open(store->filePath());
        QCOMPARE(again->read(QStringLiteral("empty")), std::optional<QString>(QString()));
    }

    // A batch is one transaction, in its order; calls keep their order though they run elsewhere;
    // and a batch another connection holds the file against is refused whole.
    void batchesAndOrder()
    {
        QTemporaryDir dir;
        auto store = SqlitePreferences::open(dir.filePath(QStringLiteral("prefs.sqlite")));
        store->write(QStringLiteral("journal-1"), QStringLiteral("a"));
        std::vector<std::shared_ptr<Running>> calls;
        // Fifty writes to one key are started without waiting for any. The batch after them is
        // awaited, and since calls keep their order, all fifty are done by then and "49" is the
        // value left.
        for (int i = 0; i < 50; ++i)
            calls.push_back(runAsync(store->setString(QStringLiteral("n"), QString::number(i))));
        // An entry with nullopt removes its key. "list" comes twice, and the later entry must win,
        // which holds only if the batch is applied in order.
        QCOMPARE(*runSync(store->writeAll({{QStringLiteral("list"), QStringLiteral("whole")},
                                           {QStringLiteral("journal-1"), std::nullopt},
                                           {QStringLiteral("list"), QStringLiteral("whole, later")}}))
                      .value,
                 true);
        QCOMPARE(store->read(QStringLiteral("n")), std::optional<QString>(QStringLiteral("49")));
        QCOMPARE(store->read(QStringLiteral("list")), std::optional<QString>(QStringLiteral("whole, later")));
        QCOMPARE(store->read(QStringLiteral("journal-1")), std::nullopt);

        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(store->filePath()).constData(), &other), SQLITE_OK);
        // With no wait allowed, the BEGIN below fails at once if the store still holds the file,
        // instead of hiding it.
        sqlite3_busy_timeout(other, 0);
        // Takes the write lock immediately, without writing anything, so the store's batch finds
        // the file held.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const auto refused = runSync(store->writeAll({{QStringLiteral("list"), QStringLiteral("new")}, {QStringLiteral("x"), QStringLiteral("y")}}));
        // The lock and the handle are released before any comparison, because a failing one
        // returns from the test at once.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // A refused batch is a value of false, not an error. Neither of its entries may have got
        // in: "list" keeps its old text and "x" stays absent.
        QCOMPARE(*refused.value, false);
        QCOMPARE(store->read(QStringLiteral("list")), std::optional<QString>(QStringLiteral("whole, later")));
        QCOMPARE(store->read(QStringLiteral("x")), std::nullopt);
    }

    void damagedFileIsMovedAsideNotLost_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a database") << QByteArray("this is not a database at all, just text\n").repeated(200);
        // SQLite's file signature is 16 bytes: these 15 characters and a zero, which must be
        // appended because the constructor stops at the literal's end. The row passes a look at
        // the signature and fails only on what follows.
        QByteArray header("SQLite format 3");
        header.append('\0');
        QTest::newRow("database header, damaged body") << header + QByteArray(8192, '\xAB');
    }

    void damagedFileIsMovedAsideNotLost()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // Opening does not fail on damage: it gives a working new store at the same path, and the
        // old content lives on under another name.
        auto store = SqlitePreferences::open(path);
        QVERIFY(store->write(QStringLiteral("ytFormat"), QStringLiteral("mp3")));
        QCOMPARE(store->read(QStringLiteral("ytFormat")), std::optional<QString>(QStringLiteral("mp3")));

        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("prefs.sqlite.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Byte for byte the same, so nothing was written into the damaged file before it was
        // moved.
        QCOMPARE(kept.readAll(), content);

        const QStringList events = Diagnostics::events();
        QCOMPARE(events.size(), 1);
        QVERIFY2(events.first().contains(QStringLiteral(" preferences Damaged preferences file moved aside to ") + aside.first()),
                 qPrintable(events.first()));
    }

    void aFailedReadIsAnErrorNotAnAbsentValue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.sqlite"));
        auto store = SqlitePreferences::open(path);
        QVERIFY(store->write(QStringLiteral("transfersV2"), QStringLiteral("[]")));
        QCOMPARE(store->read(QStringLiteral("absent")), std::nullopt);
        // Another program breaks the file under us: reading fails, and says so.
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        // Renaming the table leaves a sound file in which the store's queries no longer find their
        // table.
        QCOMPARE(sqlite3_exec(other, "ALTER TABLE prefs RENAME TO elsewhere", nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY_THROWS_EXCEPTION(StoreReadError, store->read(QStringLiteral("transfersV2")));
        // This key gave nullopt a moment ago. Now that the table cannot be read, its absence is
        // unknown, and so it must throw as well.
        QVERIFY_THROWS_EXCEPTION(StoreReadError, store->read(QStringLiteral("absent")));
        // The awaited call carries the same failure in its outcome instead of throwing.
        QVERIFY(!runSync(store->getString(QStringLiteral("transfersV2"))).ok());
        QCOMPARE(sqlite3_exec(other, "ALTER TABLE elsewhere RENAME TO prefs", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // The handle opened at the start works again once the table is back, without being
        // reopened.
        QCOMPARE(store->read(QStringLiteral("transfersV2")), std::optional<QString>(QStringLiteral("[]")));
    }

    void unobtainableStoreFails()
    {
        QTemporaryDir dir;
        // The folder the file should live in is a file.
        QFile blocker(dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Missing folders are normally created, but none can be made where a file already bears
        // the name.
        QVERIFY_THROWS_EXCEPTION(ApiException, SqlitePreferences::open(dir.filePath(QStringLiteral("blocked/prefs.sqlite"))));
    }

    // The same file goes through all three rounds, so each writer starts on what the last kill
    // left. The thresholds grow with it: 200, 400, then 600.
    void survivesAKilledWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
        for (int round = 0; round < 3; ++round) {
            QProcess writer;
            writer.start(TestFiles::fromBuild(QStringLiteral(PREFS_WRITER)), {path});
            QVERIFY(writer.waitForStarted());
            // Let it commit a good number of writes, then kill it wherever it is.
            long lastCommitted = 0;
            QByteArray pending;
            while (lastCommitted < 200 * (round + 1)) {
                QVERIFY(writer.waitForReadyRead(30000));
                pending += writer.readAllStandardOutput();
                // A read may stop in the middle of a line, so only whole lines are taken. From
                // "198\n199\n20" the last break is at 7, lastCommitted becomes 199, and "20" waits
                // in `pending` for its remainder.
                const int end = pending.lastIndexOf('\n');
                if (end >= 0) {
                    const QList<QByteArray> lines = pending.left(end).split('\n');
                    lastCommitted = lines.last().toLong();
                    pending = pending.mid(end + 1);
                }
            }
            // Waits 0, 7 and 14 ms, so that the kill falls at a different point of the writer's
            // work in each round.
            QTest::qWait(round * 7);
            writer.kill(); // at once, wherever it is: SIGKILL, or TerminateProcess on Windows
            QVERIFY(writer.waitForFinished(30000));
            // Numbers printed between the last read and the kill are still in the pipe. Left out,
            // lastCommitted would lag behind the file by more than the one write allowed below.
            pending += writer.readAllStandardOutput();
            for (const QByteArray &line : pending.split('\n'))
                if (!line.isEmpty())
                    lastCommitted = line.toLong();

            auto store = SqlitePreferences::open(path);
            const auto value = store->read(QStringLiteral("counter"));
            QVERIFY(value.has_value());
            // The value is the number, a space and 20000 further characters. If 612 was printed
            // last, 612 or 613 may be stored.
            const long stored = value->section(QLatin1Char(' '), 0, 0).toLong();
            // Printed only after its commit; the next write may have committed before the kill.
            QVERIFY2(stored == lastCommitted || stored == lastCommitted + 1,
                     qPrintable(QStringLiteral("stored %1, last committed %2").arg(stored).arg(lastCommitted)));
            // For 612 that is 3 + 1 + 20000 = 20004 characters; any other length would mean that
            // part of a write had survived.
            QCOMPARE(value->size(), QString::number(stored).size() + 1 + 20000);
            QVERIFY(Diagnostics::events().isEmpty()); // the file was sound, nothing moved aside
        }
    }
};

QTEST_GUILESS_MAIN(PreferencesTest)
#include "tst_preferences.moc"
