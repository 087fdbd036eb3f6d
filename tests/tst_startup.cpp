/*
 * Runs start-up steps and raises errors on purpose, then reads the diagnostics log to see what was
 * kept. Errors reach that log by three routes: a guarded start-up operation, a spawned coroutine
 * nobody awaits, and Qt's own logging. The hooks go in once for the whole run, while the log is
 * emptied before each test, so every expected count starts from zero.
 */
#include "core/api_exception.h"
#include "core/app_settings.h"
#include "core/async.h"
#include "core/diagnostics.h"
#include "core/network/api_client.h"
#include "root/startup.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/test_store.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QTest>

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Startup::installErrorHooks(); }
    void init() { Diagnostics::clearForTests(); }

    void aFailingOperationIsRecordedOnceAndTheNextRuns()
    {
        QStringList ran;
        // The list is moved into the runner because each coroutine reaches its captures through
        // its lambda; "three" still needs them after its sleep.
        std::vector<Startup::Operation> operations{
            {QStringLiteral("one"), [&]() -> QCoro::Task<> { ran << "one"; co_return; }},
            {QStringLiteral("two"), [&]() -> QCoro::Task<> {
                 ran << "two";
                 // The co_return after this throw is never reached, but it makes the lambda a
                 // coroutine, so the exception travels through the task instead of escaping from
                 // the call itself.
                 throw ApiException(QStringLiteral("player queue unreadable at https://x.test/q"));
                 co_return;
             }},
            {QStringLiteral("three"), [&]() -> QCoro::Task<> {
                 co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                 ran << "three";
             }},
        };
        QVERIFY(runSync(Startup::runGuarded(std::move(operations))).ok());
        QCOMPARE(ran, (QStringList{"one", "two", "three"}));
        const QStringList events = Diagnostics::events();
        QCOMPARE(events.size(), 1);
        // Only the ending is compared, since other text precedes it. The address in the message
        // must come out as [URL].
        QVERIFY2(events.first().endsWith(QStringLiteral(" startup player queue unreadable at [URL]")), qPrintable(events.first()));
    }

    void firstLaunchBringsUpDefaults()
    {
        // Stands before the services come up, so the client id they use can be looked up in it
        // afterwards.
        TestStore store;
        QVERIFY(runSync(Startup::bringUpServices()).ok());
        QCOMPARE(AppSettings::I().ytFormat(), QStringLiteral("m4a"));
        QCOMPARE(AppSettings::I().ytQuality(), QStringLiteral("320"));
        QVERIFY(DownloadService::I().tasks().isEmpty());
        QCOMPARE(ApiClient::clientId().size(), 32);
        QCOMPARE(store.value(QStringLiteral("clientId")), std::optional<QString>(ApiClient::clientId()));
        QCOMPARE(Diagnostics::events(), QStringList());
    }

    void escapedAsyncErrorsAndToolkitWarningsAreRecorded()
    {
        // The lambda dies at the end of this statement while its coroutine still sleeps. That
        // works because it captures nothing; a capture would dangle on resumption.
        Async::spawn([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw ApiException(QStringLiteral("lost in the background"));
        }());
        QTRY_COMPARE(Diagnostics::events().size(), 1);
        QVERIFY(Diagnostics::events().first().endsWith(QStringLiteral(" async lost in the background")));

        QLoggingCategory toolkit("qt.qml.binding");
        qCWarning(toolkit, "Binding loop detected for property \"width\"");
        QLoggingCategory ours("sonivra.test");
        qCWarning(ours, "our own warning stays out of the log");
        // One async entry plus one from Qt makes 2; a third would mean the application's own
        // category had leaked in.
        QCOMPARE(Diagnostics::events().size(), 2);
        QVERIFY(Diagnostics::events().last().endsWith(QStringLiteral(" qt Binding loop detected for property \"width\"")));
    }

    void onlyInterfaceErrorsReachTheLogOnceEach()
    {
        // An offline search: 25 pictures that cannot load, and the window system's chatter.
        QLoggingCategory qml("qml");
        for (int i = 0; i < 25; ++i)
            qCWarning(qml).noquote() << QStringLiteral("qrc:/qt/qml/Sonivra/ResultTile.qml:20:13: QML Image: Error transferring "
                                                       "https://i.ytimg.com/vi/%1/mqdefault.jpg - server replied: Not Found")
                                            .arg(i);
        QLoggingCategory platform("qt.qpa.xcb");
        qCWarning(platform, "QXcbConnection: XCB error: 3 (BadWindow)");
        // Zero, not one: these messages are dropped outright, not merged as repeats.
        QCOMPARE(Diagnostics::events().size(), 0);

        // The same broken binding on every frame is one entry; another error is another.
        QLoggingCategory binding("qt.qml.binding");
        for (int i = 0; i < 10; ++i)
            qCWarning(binding, "Binding loop detected for property \"height\"");
        // Same category as the dropped window-system warning, but critical, so it is kept: ten
        // equal binding warnings give 1 entry and this gives the second.
        qCCritical(platform, "Could not connect to display");
        QCOMPARE(Diagnostics::events().size(), 2);
    }
};

// No window is needed, but the sleeps and polling need the event loop of a core application.
QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
