/*
 * Checks how settings are read from a store, repaired when the stored text is not an accepted
 * value, and written back when the user changes them. Tests put raw texts into the store, load a
 * settings object on top of it, then compare what it reports with what the store holds. A second
 * object on the same store stands for the next launch. The change signal and the store's write
 * counter show which calls had an effect.
 */
#include "core/app_settings.h"
#include "support/async_test.h"
#include "support/test_store.h"

#include <QSignalSpy>
#include <QTest>

class AppSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void load_data()
    {
        QTest::addColumn<QString>("storedFormat"); // a null text: nothing stored
        QTest::addColumn<QString>("storedQuality");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("quality");

        QTest::newRow("first launch") << QString() << QString() << "m4a" << "320";
        QTest::newRow("stored choices") << "mp3" << "128" << "mp3" << "128";
        // Each setting is repaired on its own: the unknown "96" becomes 320 while the valid "mp3"
        // beside it is kept.
        QTest::newRow("unknown quality repaired") << "mp3" << "96" << "mp3" << "320";
        QTest::newRow("unknown format repaired") << "wav" << "64" << "m4a" << "64";
        // Stored texts are matched exactly. Neither the capitals in "MP3" nor the space after "320
        // " is tolerated, so both fall back to their defaults.
        QTest::newRow("case matters") << "MP3" << "320 " << "m4a" << "320";
        // Empty but not null, so both keys are stored here, unlike on a first launch.
        QTest::newRow("empty texts") << "" << "" << "m4a" << "320";
    }

    void load()
    {
        QFETCH(QString, storedFormat);
        QFETCH(QString, storedQuality);
        TestStore store;
        if (!storedFormat.isNull())
            store.put(QStringLiteral("ytFormat"), storedFormat);
        if (!storedQuality.isNull())
            store.put(QStringLiteral("ytQuality"), storedQuality);

        AppSettings settings(&store);
        QSignalSpy changed(&settings, &AppSettings::changed);
        QVERIFY(runSync(settings.load()).ok());
        QTEST(settings.ytFormat(), "format");
        QTEST(settings.ytQuality(), "quality");
        // One signal for the whole load, whether or not something was stored or repaired.
        QCOMPARE(changed.size(), 1);
        // A repair is not written back: the stored text stays until the user picks a value.
        QCOMPARE(store.writes, 0);
        // QString compares a null text equal to an empty one, so this also holds for the rows that
        // stored nothing.
        QCOMPARE(store.value(QStringLiteral("ytQuality")).value_or(QString()), storedQuality);
    }

    void setters()
    {
        TestStore store;
        store.put(QStringLiteral("ytQuality"), QStringLiteral("96"));
        AppSettings settings(&store);
        QVERIFY(runSync(settings.load()).ok());
        // Created after load(), so the signal that load() sends is not in the counts below.
        QSignalSpy changed(&settings, &AppSettings::changed);

        QVERIFY(runSync(settings.setYtFormat(QStringLiteral("wav"))).ok());
        QVERIFY(runSync(settings.setYtQuality(QStringLiteral("96"))).ok());
        // Both values are unknown, so the calls succeed without a signal or a write. The format
        // stays at its default, m4a.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(settings.ytFormat(), QStringLiteral("m4a"));
        QCOMPARE(store.writes, 0);

        QVERIFY(runSync(settings.setYtFormat(QStringLiteral("mp3"))).ok());
        QCOMPARE(store.value(QStringLiteral("ytFormat")), std::optional<QString>(QStringLiteral("mp3")));
        // The same value again still writes and notifies.
        QVERIFY(runSync(settings.setYtQuality(QStringLiteral("320"))).ok());
        QVERIFY(runSync(settings.setYtQuality(QStringLiteral("320"))).ok());
        // One write for "mp3" and two for "320", each with its own signal.
        QCOMPARE(store.writes, 3);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(store.value(QStringLiteral("ytQuality")), std::optional<QString>(QStringLiteral("320")));

        // A refused write is not the settings' concern: the value holds for this run.
        store.refuseWrites = true;
        QVERIFY(runSync(settings.setYtQuality(QStringLiteral("64"))).ok());
        QCOMPARE(settings.ytQuality(), QStringLiteral("64"));
        // The signal comes even though the store refused the write, so listeners follow the value
        // in memory.
        QCOMPARE(changed.size(), 4);
    }

    // The browser whose cookies yt-dlp reads: none at first, one of the known ones kept, anything
    // else neither taken nor read back.
    void cookieBrowser()
    {
        TestStore store;
        {
            // This object ends with the block, so the next one can know the choice only from the
            // store.
            AppSettings settings(&store);
            QVERIFY(runSync(settings.load()).ok());
            QCOMPARE(settings.ytDlpCookies(), QString());
            QVERIFY(runSync(settings.setYtDlpCookies(QStringLiteral("firefox"))).ok());
            // The text has to be a known name as a whole; one with anything after it is refused,
            // and the earlier choice stays.
            QVERIFY(runSync(settings.setYtDlpCookies(QStringLiteral("opera --exec rm"))).ok());
            QCOMPARE(settings.ytDlpCookies(), QStringLiteral("firefox"));
        }
        AppSettings again(&store);
        QVERIFY(runSync(again.load()).ok());
        QCOMPARE(again.ytDlpCookies(), QStringLiteral("firefox"));
        // Put directly into the store, past the setter's check, to show that load() checks the
        // name as well.
        store.put(QStringLiteral("ytDlpCookiesBrowser"), QStringLiteral("netscape"));
        AppSettings damaged(&store);
        QVERIFY(runSync(damaged.load()).ok());
        QCOMPARE(damaged.ytDlpCookies(), QString());
    }

    void switches_data()
    {
        QTest::addColumn<QString>("stored"); // a null text: nothing stored
        QTest::addColumn<bool>("read");
        QTest::newRow("first launch: on") << QString() << true;
        QTest::newRow("turned off") << "false" << false;
        QTest::newRow("turned on") << "true" << true;
        // Only the texts "true" and "false" are understood; "0" does not turn a switch off.
        QTest::newRow("unreadable: the default") << "0" << true;
    }

    void switches()
    {
        QFETCH(QString, stored);
        QFETCH(bool, read);
        TestStore store;
        if (!stored.isNull()) {
            store.put(QStringLiteral("notifyTransfers"), stored);
            store.put(QStringLiteral("audioTags"), stored);
        }
        AppSettings settings(&store);
        QVERIFY(runSync(settings.load()).ok());
        QCOMPARE(settings.notifyTransfers(), read);
        QCOMPARE(settings.audioTags(), read);

        QSignalSpy changed(&settings, &AppSettings::changed);
        // Each switch is set to the opposite of what was read, so every row writes a value that
        // differs from the loaded one.
        QVERIFY(runSync(settings.setNotifyTransfers(!read)).ok());
        QVERIFY(runSync(settings.setAudioTags(!read)).ok());
        QCOMPARE(changed.size(), 2);
        const QString written = read ? QStringLiteral("false") : QStringLiteral("true");
        QCOMPARE(store.value(QStringLiteral("notifyTransfers")), std::optional<QString>(written));
        QCOMPARE(store.value(QStringLiteral("audioTags")), std::optional<QString>(written));
        // A fresh object proves that the written texts are also the ones load() understands.
        AppSettings again(&store);
        QVERIFY(runSync(again.load()).ok());
        QCOMPARE(again.notifyTransfers(), !read);
        QCOMPARE(again.audioTags(), !read);
    }

    void withoutAStoreChangesLiveInMemory()
    {
        AppSettings settings; // no store: nothing is kept
        QSignalSpy changed(&settings, &AppSettings::changed);
        QVERIFY(runSync(settings.setYtFormat(QStringLiteral("mp3"))).ok());
        QCOMPARE(settings.ytFormat(), QStringLiteral("mp3"));
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_GUILESS_MAIN(AppSettingsTest)
#include "tst_app_settings.moc"
