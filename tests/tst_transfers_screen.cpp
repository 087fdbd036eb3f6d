#include "features/library/transfers_screen_state.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/qml_harness.h"
#include "support/test_store.h"

#include <QTest>
#include <cmath>

namespace {

// A service holding one transfer, put into the state the row asks for.
struct OneTransfer {
    TestStore store;
    DownloadService service;
    Transfer::Ptr transfer;

    OneTransfer(TransferState state, double progress, std::optional<QString> error)
    {
        store.put(QStringLiteral("transfersV2"), QStringLiteral("[{\"id\":\"1\",\"url\":\"https://a/b\",\"name\":\"Melodie.mp3\"}]"));
        if (!runSync(service.load()).ok() || service.tasks().isEmpty())
            qFatal("cannot arrange the transfer");
        transfer = service.tasks().first();
        transfer->state = state;
        transfer->progress = progress;
        transfer->error = error;
        emit service.changed();
    }
};

} // namespace

class TestTransfersScreen : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { SONIVRA_NO_QML_WARNINGS(); }

    void cardPerState_data()
    {
        QTest::addColumn<TransferState>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("queued") << TransferState::queued << "În așteptare" << true << "Pauză Anulează";
        QTest::newRow("preparing") << TransferState::preparing << "Pregătesc" << true << "Pauză Anulează";
        QTest::newRow("downloading") << TransferState::downloading << "Descarc" << true << "Pauză Anulează";
        QTest::newRow("converting") << TransferState::converting << "Convertesc pe dispozitiv" << true << "Pauză Anulează";
        QTest::newRow("paused") << TransferState::paused << "În pauză" << false << "Reia Anulează";
        QTest::newRow("failed") << TransferState::failed << "Eșuat" << false << "Reia Anulează";
        QTest::newRow("cancelled") << TransferState::cancelled << "Anulat" << false << "Reia";
        QTest::newRow("done") << TransferState::done << "Salvat" << false << "";
    }

    void cardPerState()
    {
        QFETCH(TransferState, state);
        QFETCH(QString, status);
        QFETCH(bool, active);
        QFETCH(QString, buttons);
        OneTransfer one(state, 0.5, std::nullopt);
        TransfersScreenState screen(one.service);
        const QVariantMap card = screen.cards().value(0).toMap();
        QCOMPARE(card.value("name").toString(), QStringLiteral("Melodie.mp3"));
        QCOMPARE(card.value("status").toString(), status);
        QCOMPARE(card.value("active").toBool(), active);
        QStringList shown;
        if (card.value("canPause").toBool())
            shown << QStringLiteral("Pauză");
        if (card.value("canResume").toBool())
            shown << QStringLiteral("Reia");
        if (card.value("canCancel").toBool())
            shown << QStringLiteral("Anulează");
        QCOMPARE(shown.join(' '), buttons);
    }

    void progressOfTheBar_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("shown");
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("past the end") << 1.7 << 1.0;
        QTest::newRow("unknown size") << -1.0 << -1.0;
        QTest::newRow("not a number") << std::nan("") << -1.0;
    }

    void progressOfTheBar()
    {
        QFETCH(double, progress);
        QFETCH(double, shown);
        OneTransfer one(TransferState::downloading, progress, std::nullopt);
        TransfersScreenState screen(one.service);
        QCOMPARE(screen.cards().value(0).toMap().value("progress").toDouble(), shown);
    }

    // A failure message replaces "Eșuat", also once cancelled, until a resume clears it.
    void failureMessageInsteadOfTheLabel()
    {
        OneTransfer one(TransferState::failed, 0.3, QStringLiteral("Serverul nu răspunde."));
        TransfersScreenState screen(one.service);
        QCOMPARE(screen.cards().value(0).toMap().value("status").toString(), QStringLiteral("Serverul nu răspunde."));
        one.transfer->state = TransferState::cancelled;
        emit one.service.changed();
        QCOMPARE(screen.cards().value(0).toMap().value("status").toString(), QStringLiteral("Serverul nu răspunde."));
        one.transfer->error.reset();
        one.transfer->state = TransferState::paused;
        emit one.service.changed();
        QCOMPARE(screen.cards().value(0).toMap().value("status").toString(), QStringLiteral("În pauză"));
    }

    // The page itself, live on the download manager: empty first, then one card per transfer.
    void thePage()
    {
        TestStore store;
        QmlHarness harness;
        QQuickItem *root = harness.load("TransfersScreen {}");
        QVERIFY(root);
        QQuickItem *empty = root->findChild<QQuickItem *>("emptyText");
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->property("text").toString(), QStringLiteral("Nu ai descărcări în această sesiune."));

        store.put(QStringLiteral("transfersV2"), QStringLiteral("[ {\"id\":\"2\",\"url\":\"https://a/2\",\"name\":\"Clip.mp4\",\"state\":\"downloading\"}, {\"id\":\"1\",\"url\":\"https://a/1\",\"name\":\"Podcast.mp3\",\"state\":\"done\",\"progress\":1}]"));
        QVERIFY(runSync(DownloadService::I().load()).ok());
        QTRY_VERIFY(!empty->isVisible());
        Transfer::Ptr running = DownloadService::I().tasks().first();
        running->state = TransferState::downloading;
        running->progress = -1;
        emit DownloadService::I().changed();

        QTest::qWait(50);
        QStringList statuses;
        for (QQuickItem *status : QmlHarness::named(root, "status"))
            statuses << status->property("text").toString();
        QCOMPARE(statuses, (QStringList{"Descarc", "Salvat"}));
        QQuickItem *bar = QmlHarness::findVisible(root, "progress");
        QVERIFY(bar);
        QVERIFY(bar->property("indeterminate").toBool());

        // "Pauză" on the running card pauses it: its card now offers "Reia".
        QmlHarness::click(QmlHarness::findVisible(root, "pauseButton"));
        QTRY_COMPARE(running->state, TransferState::paused);
        QTRY_VERIFY(QmlHarness::findVisible(root, "resumeButton"));
        QVERIFY(!QmlHarness::findVisible(root, "pauseButton"));
        QVERIFY(!QmlHarness::findVisible(root, "progress"));
    }
};

SONIVRA_QML_TEST_MAIN(TestTransfersScreen)
#include "tst_transfers_screen.moc"
