/*
 * Checks the downloads page at two levels: the rows its state object exposes, and the QML page
 * clicked like a user would. The row tests put JSON records under "transfersV2" in a TestStore,
 * load a DownloadService from them, force transfers into a state through DownloadServiceTestAccess
 * and read the model back by role name. That order matters, since a transfer can be arranged only
 * once the load has created it. The last test uses the process-wide service instead and loads it
 * after the page is up, so the page has to notice the new transfers itself. Checks that follow a
 * change mostly poll, because the model may catch up with the service a little later.
 */
#include "features/library/transfers_screen_state.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/qml_harness.h"
#include "support/test_files.h"
#include "services/downloads/download_folder.h"
#include "support/test_store.h"
#include "support/transfer_arranging.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <cmath>

namespace {

// A service holding one transfer, put into the state the row asks for.
struct OneTransfer {
    // Declared before service because members are built in declaration order and service is
    // constructed from it. Destruction runs the other way round, so the store also outlives the
    // service.
    TestStore store;
    DownloadService service{store, ServiceAddresses::current(), FFmpegRunner::current()};
    OneTransfer(TransferState state, double progress, std::optional<QString> error)
    {
        // The record carries neither state nor progress; arrange() below supplies both. Its id "1"
        // has to match the id given there.
        store.put(QStringLiteral("transfersV2"), QStringLiteral("[{\"id\":\"1\",\"url\":\"https://a/b\",\"name\":\"Melodie.mp3\"}]"));
        // qFatal ends the whole program, whereas a failed QVERIFY here would only leave the
        // constructor and let the test go on with an empty service.
        if (!runSync(service.load()).ok() || service.tasks().isEmpty())
            qFatal("cannot arrange the transfer");
        DownloadServiceTestAccess::arrange(service, QStringLiteral("1"), state, progress, error);
    }
};

// What the page shows for one row, by role name.
QVariantMap cardAt(TransfersScreenState &screen, int row)
{
    // Reads through roleNames() so that a test sees a row under the same names as the QML
    // delegates. A role that is missing or renamed gives an invalid QVariant, which reads as false
    // or as an empty string, so it shows up as a failed comparison and not as a crash.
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
    // Qt Test calls this after each test function, and once per data row, so a warning is charged
    // to the row that caused it.
    void cleanup() { SONIVRA_NO_QML_WARNINGS(); }

    void cardPerState_data()
    {
        // One row per state. The buttons column lists the labels in the fixed order Pauză, Reia,
        // Anulează, Șterge, and cardPerState() joins them in that same order; a new button needs
        // its place in both.
        QTest::addColumn<TransferState>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("queued") << TransferState::queued << "În așteptare" << true << "Pauză Anulează";
        QTest::newRow("preparing") << TransferState::preparing << "Pregătesc" << true << "Pauză Anulează";
        QTest::newRow("downloading") << TransferState::downloading << "Descarc" << true << "Pauză Anulează";
        QTest::newRow("converting") << TransferState::converting << "Convertesc pe dispozitiv" << true << "Pauză Anulează";
        QTest::newRow("paused") << TransferState::paused << "În pauză" << false << "Reia Anulează";
        QTest::newRow("failed") << TransferState::failed << "Eșuat" << false << "Reia Anulează Șterge";
        QTest::newRow("cancelled") << TransferState::cancelled << "Anulat" << false << "Reia Șterge";
        QTest::newRow("done") << TransferState::done << "Salvat" << false << "Șterge";
    }

    void cardPerState()
    {
        QFETCH(TransferState, state);
        QFETCH(QString, status);
        QFETCH(bool, active);
        QFETCH(QString, buttons);
        // The same progress is used for each state, and no error is given, so the status text has
        // to come from the state alone.
        OneTransfer one(state, 0.5, std::nullopt);
        TransfersScreenState screen(one.service);
        // The tester checks the model when it is built and again on the signals the model sends.
        // In QtTest mode a broken rule is reported as a failure of the running test.
        QAbstractItemModelTester tester(screen.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QVariantMap card = cardAt(screen, 0);
        QCOMPARE(card.value("name").toString(), QStringLiteral("Melodie.mp3"));
        QCOMPARE(card.value("status").toString(), status);
        QCOMPARE(card.value("active").toBool(), active);
        // Comparing the joined string catches a surplus button as well as a missing one. For
        // "failed", canResume, canCancel and canRemove give "Reia Anulează Șterge"; a wrongly set
        // canPause would put "Pauză" in front.
        QStringList shown;
        if (card.value("canPause").toBool())
            shown << QStringLiteral("Pauză");
        if (card.value("canResume").toBool())
            shown << QStringLiteral("Reia");
        if (card.value("canCancel").toBool())
            shown << QStringLiteral("Anulează");
        if (card.value("canRemove").toBool())
            shown << QStringLiteral("Șterge");
        QCOMPARE(shown.join(' '), buttons);
    }

    // Off the list go the transfers that ended, in one write: the saved file stays, a failed one's
    // working files go, a paused or running one is never taken; the cards of the others stay put.
    void takenOffTheList()
    {
        TestStore store;
        const QDir folder = DownloadFolder::sonivraDir();
        folder.mkpath(QStringLiteral("."));
        const QString saved = folder.filePath(QStringLiteral("Salvat.mp3"));
        const QString part = folder.filePath(QStringLiteral(".transfer-3.part"));
        TestFiles::write(saved, "ID3");
        TestFiles::write(part, "half");
        // The id doubles as the last part of the URL, so the records stay distinct. Names pass
        // through fromUtf8 because they hold Romanian letters.
        const auto record = [](const char *id, const char *name) {
            return QJsonObject{{"id", id}, {"url", QStringLiteral("https://a.test/") + QLatin1String(id)}, {"name", QString::fromUtf8(name)}};
        };
        // The "part" path is what ties the file on disk to this transfer; without it the service
        // would have no stored link to the file it is expected to delete.
        QJsonObject failed = record("3", "Eșuat.mp3");
        failed.insert("part", part);
        QJsonObject done = record("1", "Salvat.mp3");
        done.insert("state", "done");
        done.insert("path", saved);
        // The list keeps the order written here, 5, 4, 3, 2, 1, which the check on the remaining
        // ids relies on.
        store.put(QStringLiteral("transfersV2"),
                  QString::fromUtf8(QJsonDocument(QJsonArray{record("5", "Pauză.mp3"), record("4", "Anulat.mp3"), failed,
                                                             record("2", "Rulează.mp3"), done})
                                        .toJson(QJsonDocument::Compact)));
        DownloadService service(store, ServiceAddresses::current(), FFmpegRunner::current());
        QVERIFY(runSync(service.load()).ok());
        // Transfer 5 is left as the load makes it from a record without a state, and transfer 1
        // arrives as done from its own record; only 4, 3 and 2 need arranging.
        DownloadServiceTestAccess::arrange(service, QStringLiteral("4"), TransferState::cancelled, 0);
        DownloadServiceTestAccess::arrange(service, QStringLiteral("3"), TransferState::failed, 0.4, QStringLiteral("Serverul nu răspunde."));
        DownloadServiceTestAccess::arrange(service, QStringLiteral("2"), TransferState::downloading, 0.2);
        TransfersScreenState screen(service);
        QAbstractItemModelTester tester(screen.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(screen.anyEnded());
        // The spies are attached after the arranging, so they count only what the removals cause.
        QSignalSpy removedRows(screen.cards(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(screen.cards(), &QAbstractItemModel::modelReset);

        // Loading and arranging may already have written to the store, so later counts are taken
        // relative to this number.
        const int writes = store.writes;
        // A refused removal still succeeds as a call: it answers 0 taken and must not write the
        // list again.
        QCOMPARE(runSync(service.remove({QStringLiteral("5"), QStringLiteral("2")})).value, 0); // paused, running
        QCOMPARE(store.writes, writes);
        QCOMPARE(runSync(service.remove({QStringLiteral("4")})).value, 1);
        // Transfer 4 is already gone, so the ended ones left are 3 (failed) and 1 (done).
        QCOMPARE(runSync(service.removeAllEnded()).value, 2);
        // One write for taking off 4 and one for taking off 3 and 1 together; a write per transfer
        // would make it three.
        QCOMPARE(store.writes, writes + 2);
        QStringList left;
        for (const Transfer::Ptr &t : service.tasks())
            left << t->id;
        QCOMPARE(left, (QStringList{"5", "2"}));
        QVERIFY(QFileInfo::exists(saved));
        QVERIFY(!QFileInfo::exists(part));
        QVERIFY(!store.value(QStringLiteral("transfersV2"))->contains(QStringLiteral("Salvat.mp3")));
        QTRY_COMPARE(screen.cards()->rowCount(), 2);
        QCOMPARE(resets.size(), 0);
        // Rows 4 and 3 are neighbours and may leave as one range, but 1 sits below the kept 2 and
        // needs a signal of its own, hence at least two. With no reset, the views keep the items
        // of the rows that stay.
        QVERIFY(removedRows.size() >= 2);
        QVERIFY(!screen.anyEnded());
    }

    void progressOfTheBar_data()
    {
        // Values above 1 are cut to 1, while a negative one and NaN both come out as -1, the mark
        // for an unknown size. NaN needs its own row because it fails every ordered comparison, so
        // a plain range check could let it through.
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
        // The same message is passed again because arrange() sets the error along with the state;
        // the call further down leaves it out, and the label of the state comes back.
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
        // Built on Preferences::process() and not on the local store, so this test depends on the
        // TestStore above serving as the process preferences. If it did not, tasks().at(1) below
        // would have no second transfer to read.
        DownloadService service(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        QVERIFY(runSync(service.load()).ok());
        const QString second = service.tasks().at(1)->id;
        DownloadServiceTestAccess::arrange(service, second, TransferState::downloading, 0.0);
        TransfersScreenState screen(service);
        QAbstractItemModelTester tester(screen.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        TransfersModel *model = screen.cards();
        // Lets updates pending from the arranging go out first. Otherwise the first step below
        // could be held back by a frame already under way, or an old signal could be counted.
        QTest::qWait(50); // a quiet frame
        QList<QPair<int, int>> rows;
        // Counts resets, layout changes and insertions, the signals that would make a view
        // rearrange or rebuild its cards for what is only a new progress value.
        int structural = 0;
        connect(model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &top, const QModelIndex &bottom) { rows.append({top.row(), bottom.row()}); });
        connect(model, &QAbstractItemModel::modelReset, this, [&] { ++structural; });
        connect(model, &QAbstractItemModel::layoutChanged, this, [&] { ++structural; });
        connect(model, &QAbstractItemModel::rowsInserted, this, [&] { ++structural; });

        DownloadServiceTestAccess::attempt(service, second).progress(0.1);
        // There is no waiting here on purpose: after a quiet frame the first step has to reach the
        // model at once, as a change of row 1 alone.
        QCOMPARE(rows, (QList<QPair<int, int>>{{1, 1}}));

        // A thousand chunks in one go: the page follows once more, when the frame ends.
        for (int i = 1; i <= 1000; ++i)
            DownloadServiceTestAccess::attempt(service, second).progress(0.1 + i * 0.0008);
        // The last of the thousand steps is 0.1 + 1000 × 0.0008 = 0.9, so a model that dropped the
        // final value of the flood would never get there.
        QTRY_COMPARE(cardAt(screen, 1).value("progress").toDouble(), 0.9);
        // Leaves time for a surplus signal to arrive, so that the count of two is not read too
        // early: one for the first step and one for the thousand.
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

        // The service is loaded only now, with the page already showing its empty text, so the
        // cards have to appear through the service's own change signals.
        store.put(QStringLiteral("transfersV2"), QStringLiteral("[ {\"id\":\"2\",\"url\":\"https://a/2\",\"name\":\"Clip.mp4\",\"state\":\"downloading\"}, {\"id\":\"1\",\"url\":\"https://a/1\",\"name\":\"Podcast.mp3\",\"state\":\"done\",\"progress\":1}]"));
        QVERIFY(runSync(DownloadService::I().load()).ok());
        QTRY_VERIFY(!empty->isVisible());
        const FollowedTransfer running(DownloadService::I(), DownloadService::I().tasks().first());
        // Progress -1 means an unknown size, which the card has to show as an indeterminate bar.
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
            // Progress runs from 0 to 0.4, so the bar also turns from indeterminate to determinate
            // on the way. The pause after each step lets it reach the page separately; a card
            // rebuilt for a step would lose the focus.
            DownloadServiceTestAccess::arrange(DownloadService::I(), running.id, TransferState::downloading, 0.1 * i);
            QTest::qWait(20);
        }
        QVERIFY(pauseButton->hasActiveFocus());
        // The same pointer shows that the button was kept, not replaced by a new one that was
        // given the focus.
        QCOMPARE(QmlHarness::findVisible(root, "pauseButton"), pauseButton);

        // "Pauză" on the running card pauses it: its card now offers "Reia".
        QmlHarness::click(QmlHarness::findVisible(root, "pauseButton"));
        QTRY_COMPARE(running->state, TransferState::paused);
        QTRY_VERIFY(QmlHarness::findVisible(root, "resumeButton"));
        QVERIFY(!QmlHarness::findVisible(root, "pauseButton"));
        QVERIFY(!QmlHarness::findVisible(root, "progress"));

        // "Șterge din listă" on the saved one asks first; "Anulează" keeps it, the other takes it off.
        QQuickItem *overlay = harness.window().contentItem();
        // A paused card offers no removal, so the button found is the one on Podcast.mp3.
        QmlHarness::click(QmlHarness::findVisible(root, "removeButton"));
        // The question is looked up from the window's content item and not from root, because it
        // is shown above the page, outside the page's own items.
        QTRY_VERIFY(QmlHarness::findVisible(overlay, "removeQuestion"));
        QCOMPARE(QmlHarness::findVisible(overlay, "removeQuestion")->property("text").toString(),
                 QStringLiteral("„Podcast.mp3” nu va mai apărea în Descărcări. Fișierul rămâne în folderul Sonivra."));
        QmlHarness::click(QmlHarness::findVisible(overlay, "removeNo"));
        QTRY_VERIFY(!QmlHarness::findVisible(overlay, "removeQuestion"));
        QCOMPARE(DownloadService::I().tasks().size(), 2);
        QVERIFY(QmlHarness::findVisible(root, "clearButton"));
        QmlHarness::click(QmlHarness::findVisible(root, "clearButton"));
        QTRY_VERIFY(QmlHarness::findVisible(overlay, "removeYes"));
        // Clearing the list asks through the same named buttons, but the confirming one carries
        // its own label.
        QCOMPARE(QmlHarness::findVisible(overlay, "removeYes")->property("text").toString(), QStringLiteral("Golește lista"));
        QmlHarness::click(QmlHarness::findVisible(overlay, "removeYes"));
        QTRY_COMPARE(DownloadService::I().tasks().size(), 1); // the paused one stays
        QTRY_COMPARE(QmlHarness::named(root, "status").size(), 1);
        // The clear button goes once no ended transfer is left, even though the paused card is
        // still listed.
        QTRY_VERIFY(!QmlHarness::findVisible(root, "clearButton"));
    }
};

SONIVRA_QML_TEST_MAIN(TestTransfersScreen)
#include "tst_transfers_screen.moc"
