// Transfers that end in the background, told to the desktop's notification service: a stand-in
// for that service on a session bus of the test's own records what it is asked to show.

#include "core/app_settings.h"
#include "core/service_addresses.h"
#include "services/desktop/desktop_notifications.h"
#include "services/desktop/transfer_notices.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/session_bus.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

// What a desktop's notification service is asked.
class NotificationStandIn : public QObject {
    Q_OBJECT
public:
    // One recorded Notify call. The id to replace, the icon and the timeout are not kept, so no
    // test can check them.
    struct Shown {
        QString app, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;
    // Read afresh for each GetCapabilities call. Without "body-markup" bodies are expected as
    // plain text, with it as escaped markup.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
};

class NotificationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationAdaptor(NotificationStandIn *parent) : QDBusAbstractAdaptor(parent), m_standIn(parent) {}
public slots:
    // The parameter types make up the D-Bus signature, so the unused ones stay, unnamed; with one
    // removed or retyped, a standard Notify call would no longer match.
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int)
    {
        m_standIn->shown.append({app, summary, body, actions, hints});
        // The count after the append serves as the id: the first notification gets 1, the id
        // oneTransferOneNotification puts in its signal.
        return uint(m_standIn->shown.size());
    }
    QStringList GetCapabilities() { return m_standIn->capabilities; }
    void CloseNotification(uint) {}

private:
    // Also the QObject parent, which deletes this adaptor, so the pointer stays valid as long as
    // the adaptor lives.
    NotificationStandIn *m_standIn;
};

class TransferNoticesTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<SessionBus> bus;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<TestStore> store;
    std::unique_ptr<DownloadService> downloads;
    std::unique_ptr<NotificationStandIn> standIn;
    std::unique_ptr<DesktopNotifications> desktop;
    std::unique_ptr<TransferNotices> notices;
    int foldersOpened = 0;

    // Starts the service stand-in (unless `withService` is false) and our side, the window in the background.
    void bringUp(bool withService = true, bool markup = true)
    {
        standIn = std::make_unique<NotificationStandIn>();
        if (!markup)
            standIn->capabilities.removeAll(QStringLiteral("body-markup"));
        new NotificationAdaptor(standIn.get());
        if (withService) {
            // The object goes on the connection before the name is claimed, so whoever sees the
            // name finds something to call.
            QDBusConnection serviceSide = bus->connect(QStringLiteral("service"));
            QVERIFY(serviceSide.registerObject(QString::fromLatin1(DesktopNotifications::objectPath), standIn.get()));
            QVERIFY(serviceSide.registerService(QString::fromLatin1(DesktopNotifications::serviceName)));
        }
        desktop = std::make_unique<DesktopNotifications>(bus->connect(QStringLiteral("sonivra")));
        notices = std::make_unique<TransferNotices>(*downloads, AppSettings::I(), *desktop);
        // The pauses in the tests, 800 ms and 1000 ms, are longer than this; raised past them, a
        // late notification would go uncounted.
        notices->gatherFor = 600ms;
        // A test that wants another answer must set it after bringUp, as quietWhenItShouldBe does.
        notices->windowActive = [] { return false; };
        notices->openFolder = [this] { ++foldersOpened; };
        QTest::qWait(100); // the capabilities' answer
    }

    // Runs until the save has ended and hands back a failure as an outcome instead of an
    // exception.
    Outcome<SaveResult> save(const QString &path, const QString &name)
    {
        return runSync(downloads->save(server->otherHostUrl(path), name));
    }

private slots:
    // HOME is moved before a test asks for a path, and XDG_CONFIG_HOME is unset because it would
    // take precedence over HOME and lead to the user's own configuration.
    void initTestCase()
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        bus = std::make_unique<SessionBus>();
        QVERIFY(bus->ok());
    }

    // The server comes first because its URL makes the service addresses, and those are passed to
    // DownloadService when it is built.
    void init()
    {
        server = std::make_unique<TestServer>();
        store = std::make_unique<TestStore>();
        ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(server->url()));
        downloads = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        DownloadFolder::sonivraDir().removeRecursively();
        server->bytes(QStringLiteral("/song"), QByteArray("ID3") + TestFiles::pattern(40 * 1024), {.contentType = "audio/mpeg"});
        server->json(QStringLiteral("GET"), QStringLiteral("/missing"), 404, "{}");
        foldersOpened = 0;
        // One row of quietWhenItShouldBe turns this off in the shared settings object, so it is
        // turned on again before each test.
        runSync(AppSettings::I().setNotifyTransfers(true));
    }

    void cleanup()
    {
        // Spawned coroutines hold a raw pointer to the service, so the teardown waits until no
        // transfer runs.
        QTRY_COMPARE_WITH_TIMEOUT(downloads->running(), 0, 20000);
        // Reverse of the building order: the notices were given references to both downloads and
        // desktop, so they go before either.
        notices.reset();
        desktop.reset();
        // The bus outlives the test, so name and path are given up here; otherwise the "no
        // service" row could find the name still owned. For that row nothing was registered and
        // the two calls change nothing.
        if (standIn) {
            QDBusConnection serviceSide = bus->connect(QStringLiteral("service"));
            serviceSide.unregisterService(QString::fromLatin1(DesktopNotifications::serviceName));
            serviceSide.unregisterObject(QString::fromLatin1(DesktopNotifications::objectPath));
        }
        standIn.reset();
        downloads.reset();
        server.reset();
        store.reset();
    }

    void oneTransferOneNotification_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("category");
        QTest::newRow("saved") << "/song" << "Vară & mare.mp3" << "Salvat în folderul Sonivra" << "transfer.complete";
        QTest::newRow("failed") << "/missing" << "Vară & mare.mp3" << "Descărcarea a eșuat. Poți reîncerca." << "transfer.error";
    }

    void oneTransferOneNotification()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        bringUp();
        const auto outcome = save(path, QStringLiteral("Vară & mare.mp3"));
        // The save has ended by now, but the notification may come only after the gathering time,
        // so it is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(standIn->shown.size(), 1, 5000);
        const auto shown = standIn->shown.first();
        QCOMPARE(shown.app, QStringLiteral("Sonivra"));
        QTEST(shown.summary, "summary");
        // The service reads markup: the failure's text reaches it escaped.
        QCOMPARE(shown.body, body.toHtmlEscaped());
        // A successful save must go with the success text, a failed one with the text its caller
        // got: "/song" passes here and skips the next check, "/missing" takes it.
        QVERIFY(!outcome.ok() || body == QStringLiteral("Salvat în folderul Sonivra"));
        if (!outcome.ok())
            QCOMPARE(outcome.errorText(), body);
        // The list alternates key and label, so these two entries are one action.
        QCOMPARE(shown.actions, (QStringList{QStringLiteral("open-folder"), QStringLiteral("Deschide folderul")}));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("sonivra"));
        QTEST(shown.hints.value(QStringLiteral("category")).toString(), "category");

        // The user clicks the action; another program's action key is not ours.
        QDBusConnection serviceSide = bus->connect(QStringLiteral("service"));
        // "default" goes first: signals of one connection arrive in order, so once "open-folder"
        // is counted the other has been delivered too.
        for (const char *key : {"default", "open-folder"}) {
            QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(DesktopNotifications::objectPath),
                                                             QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
            signal.setArguments({uint(1), QString::fromLatin1(key)});
            QVERIFY(serviceSide.send(signal));
        }
        QTRY_COMPARE(foldersOpened, 1);
        QTest::qWait(200);
        QCOMPARE(foldersOpened, 1);
        QCOMPARE(standIn->shown.size(), 1);
    }

    // Seven transfers ending close together make one summary, not seven notifications.
    void manyEndingTogetherMakeOneSummary()
    {
        bringUp(true, false);
        QList<std::shared_ptr<bool>> ended;
        for (int i = 0; i < 7; ++i) {
            auto done = std::make_shared<bool>(false);
            ended << done;
            const QString path = i == 3 ? QStringLiteral("/missing") : QStringLiteral("/song");
            const QString link = server->otherHostUrl(path);
            const QString name = QStringLiteral("Rock & Roll %1.mp3").arg(i);
            // The lambda captures nothing, because its closure is gone after this statement while
            // the coroutine still runs; parameters are copied into the coroutine's frame.
            Async::spawn([](DownloadService *d, QString l, QString n, std::shared_ptr<bool> flag) -> QCoro::Task<> {
                // The catch lets the flag be set for the failing transfer too, or the wait below
                // would time out.
                try {
                    co_await d->save(l, n);
                } catch (...) {
                }
                *flag = true;
            }(downloads.get(), link, name, done));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(ended.begin(), ended.end(), [](const auto &e) { return *e; }), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(standIn->shown.size(), 1, 5000);
        QTest::qWait(800);
        QCOMPARE(standIn->shown.size(), 1);
        const auto shown = standIn->shown.first();
        QCOMPARE(shown.summary, QStringLiteral("7 descărcări s-au încheiat"));
        // One tally line, five names and one line for the rest make 1 + 5 + 1 = 7 lines, and 5 + 2
        // = 7 transfers.
        QStringList lines = shown.body.split(u'\n');
        // A service that shows plain text gets the names as they are.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.first(), QStringLiteral("6 salvate în folderul Sonivra, 1 eșuată"));
        QCOMPARE(lines.last(), QStringLiteral("și încă 2"));
        for (const QString &line : lines.mid(1, 5))
            QVERIFY2(QRegularExpression(QStringLiteral("^[✓✗] Rock & Roll \\d\\.mp3$")).match(line).hasMatch(), qPrintable(line));
        // The order of ending is not fixed, so the failed transfer may be one of the two not
        // named: zero crosses or one.
        QVERIFY(lines.mid(1, 5).filter(QStringLiteral("✗")).size() <= 1);
        // One failure among seven is enough to put the whole summary in the error category.
        QCOMPARE(shown.hints.value(QStringLiteral("category")).toString(), QStringLiteral("transfer.error"));
    }

    void quietWhenItShouldBe_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("window active") << "active";
        QTest::newRow("turned off in the settings") << "off";
        QTest::newRow("a preview") << "preview";
        QTest::newRow("paused, not ended") << "paused";
        QTest::newRow("no notification service") << "no service";
    }

    void quietWhenItShouldBe()
    {
        QFETCH(QString, situation);
        bringUp(situation != QStringLiteral("no service"));
        if (situation == QStringLiteral("active"))
            notices->windowActive = [] { return true; };
        if (situation == QStringLiteral("off"))
            QVERIFY(runSync(AppSettings::I().setNotifyTransfers(false)).ok());
        if (situation == QStringLiteral("paused")) {
            // About 100 chunks of 4096 bytes, 20 ms apart, last some two seconds: time enough to
            // pause midway.
            server->bytes(QStringLiteral("/slow"), QByteArray("ID3") + TestFiles::pattern(400 * 1024),
                          {.contentType = "audio/mpeg", .chunkSize = 4096, .pause = 20ms});
            bool ended = false;
            Async::spawn([](DownloadService *d, QString l, bool *flag) -> QCoro::Task<> {
                // There is no catch here: a paused save has to return normally, or the flag stays
                // false and the wait below fails.
                co_await d->save(l, QStringLiteral("slow.mp3"));
                *flag = true;
            }(downloads.get(), server->otherHostUrl(QStringLiteral("/slow")), &ended));
            // Pausing waits for the downloading state, so that it meets a running transfer and not
            // one still queued.
            QTRY_VERIFY(!downloads->tasks().isEmpty() && downloads->tasks().first()->state == TransferState::downloading);
            downloads->pause(downloads->tasks().first()->id);
            QTRY_VERIFY(ended);
        } else if (situation == QStringLiteral("preview")) {
            // The preview's own pipeline needs the platform; its ending is what matters here.
            auto t = std::make_shared<Transfer>();
            t->kind = TransferKind::youtubePreview;
            // Done and named like a finished download, so the kind is what should keep it quiet.
            t->state = TransferState::done;
            t->name = QStringLiteral("preview.m4a");
            emit downloads->ended(t);
        } else {
            QVERIFY(save(QStringLiteral("/song"), QStringLiteral("a.mp3")).ok());
        }
        QTest::qWait(1000);
        if (standIn)
            QCOMPARE(standIn->shown.size(), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(TransferNoticesTest)
#include "tst_transfer_notices.moc"
