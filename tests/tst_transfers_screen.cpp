#include "features/library/transfers_screen_state.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/qml_harness.h"
#include "support/test_store.h"
#include "support/transfer_arranging.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <cmath>

namespace {

// A service holding one transfer, put into the state the row asks for.
struct OneTransfer {
    TestStore store;
    DownloadService service{store, ServiceAddresses::current(), FFmpegRunner::current()};
    OneTransfer(TransferState state, double progress, std::optional<QString> error)
    {
        store.put(QStringLiteral("transfersV2"), QStringLiteral("[{\"id\":\"1\",\"url\":\"https://a/b\",\"name\":\"Melodie.mp3\"}]"));
        if (!runSync(service.load()).ok() || service.tasks().isEmpty())
            qFatal("cannot arrange the transfer");
        DownloadServiceTestAccess::arrange(service, QStringLiteral("1"), state, progress, error);
    }
};

// What the page shows for one row, by role name.
QVariantMap cardAt(TransfersScreenState &screen, int row)
{
    QVariantMap card;
    TransfersModel *model = screen.cards();
    const auto roles = model->roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        card.insert(QString::fromLatin1(it.value()), model->data(model->index(row), it.key()));
    return card;
}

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
        QAbstractItemModelTester tester(screen.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QVariantMap card = cardAt(screen, 0);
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
        QAbstractItemModelTester tester(screen.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(cardAt(screen, 0).value("progress").toDouble(), shown);
    }

    // A failure message replaces "Eșuat", also once cancelled, until a resume clears it.
    void failureMessageInsteadOfTheLabel()
    {
        OneTransfer one(TransferState::failed, 0.3, QStringLiteral("Serverul nu răspunde."));
        TransfersScreenState screen(one.service);
        QAbstractItemModelTester tester(screen.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(cardAt(screen, 0).value("status").toString(), QStringLiteral("Serverul nu răspunde."));
        DownloadServiceTestAccess::arrange(one.service, QStringLiteral("1"), TransferState::cancelled, 0.3,
                                           QStringLiteral("Serverul nu răspunde."));
        QTRY_COMPARE(cardAt(screen, 0).value("canResume").toBool(), true);
        QCOMPARE(cardAt(screen, 0).value("status").toString(), QStringLiteral("Serverul nu răspunde."));
        DownloadServiceTestAccess::arrange(one.service, QStringLiteral("1"), TransferState::paused, 0.3);
        QTRY_COMPARE(cardAt(screen, 0).value("status").toString(), QStringLiteral("În pauză"));
    }

    // A progress step of one transfer changes its row only, and a flood of steps reaches the
    // page at most once a frame, ending on the last value.
    void progressChangesOneRowAtFrameRate()
    {
        TestStore store;
        store.put(QStringLiteral("transfersV2"), QStringLiteral("[{\"id\":\"2\",\"url\":\"https://a/2\",\"name\":\"B.mp3\"},"
                                                               "{\"id\":\"1\",\"url\":\"https://a/1\",\"name\":\"A.mp3\"}]"));
        DownloadService service(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        QVERIFY(runSync(service.load()).ok());
        const QString second = service.tasks().at(1)->id;
        DownloadServiceTestAccess::arrange(service, second, TransferState::downloading, 0.0);
        TransfersScreenState screen(service);
        QAbstractItemModelTester tester(screen.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        TransfersModel *model = screen.cards();
        QTest::qWait(50); // a quiet frame
        QList<QPair<int, int>> rows;
        int structural = 0;
        connect(model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &top, const QModelIndex &bottom) { rows.append({top.row(), bottom.row()}); });
        connect(model, &QAbstractItemModel::modelReset, this, [&] { ++structural; });
        connect(model, &QAbstractItemModel::layoutChanged, this, [&] { ++structural; });
        connect(model, &QAbstractItemModel::rowsInserted, this, [&] { ++structural; });

        DownloadServiceTestAccess::attempt(service, second).progress(0.1);
        QCOMPARE(rows, (QList<QPair<int, int>>{{1, 1}}));

        // A thousand chunks in one go: the page follows once more, when the frame ends.
        for (int i = 1; i <= 1000; ++i)
            DownloadServiceTestAccess::attempt(service, second).progress(0.1 + i * 0.0008);
        QTRY_COMPARE(cardAt(screen, 1).value("progress").toDouble(), 0.9);
        QTest::qWait(40);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(structural, 0);
        for (const auto &[top, bottom] : rows)
            QVERIFY(top == 1 && bottom == 1);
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
        const FollowedTransfer running(DownloadService::I(), DownloadService::I().tasks().first());
        DownloadServiceTestAccess::arrange(DownloadService::I(), running.id, TransferState::downloading, -1);

        QTest::qWait(50);
        QStringList statuses;
        for (QQuickItem *status : QmlHarness::named(root, "status"))
            statuses << status->property("text").toString();
        QCOMPARE(statuses, (QStringList{"Descarc", "Salvat"}));
        QQuickItem *bar = QmlHarness::findVisible(root, "progress");
        QVERIFY(bar);
        QVERIFY(bar->property("indeterminate").toBool());

        // A keyboard user on "Pauză" keeps the focus while the bytes come in.
        QQuickItem *pauseButton = QmlHarness::findVisible(root, "pauseButton");
        pauseButton->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 0; i < 5; ++i) {
            DownloadServiceTestAccess::arrange(DownloadService::I(), running.id, TransferState::downloading, 0.1 * i);
            QTest::qWait(20);
        }
        QVERIFY(pauseButton->hasActiveFocus());
        QCOMPARE(QmlHarness::findVisible(root, "pauseButton"), pauseButton);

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
