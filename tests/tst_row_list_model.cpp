/*
 * Gives a RowListModel one list of rows and then another, and checks which signals the second one
 * raises. The data rows spell both lists as letters, which rowsOf turns into rows with the single
 * role "text". Listeners write down inserts, removals, changes and resets in the order they come,
 * and that record must equal the expected one. The rows are then read back, so a model that tells
 * the right ranges but holds the wrong rows fails too.
 */
#include "core/row_list_model.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// "ABC": three rows whose one role holds "A", "B" and "C".
QList<QVariantMap> rowsOf(const QString &letters)
{
    QList<QVariantMap> rows;
    for (const QChar letter : letters)
        rows.append({{QStringLiteral("text"), QString(letter)}});
    return rows;
}

} // namespace

class RowListModelTest : public QObject {
    Q_OBJECT

private slots:
    // A new list tells only what differs, so the rows that stayed keep their delegates.
    void aNewListTellsOnlyTheDifference_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("first rows") << "" << "ABC" << QStringList{"insert 0-2"};
        QTest::newRow("all gone") << "ABC" << "" << QStringList{"remove 0-2"};
        QTest::newRow("the same") << "ABC" << "ABC" << QStringList{};
        QTest::newRow("one changed") << "ABC" << "AXC" << QStringList{"change 1-1"};
        QTest::newRow("one inserted inside") << "ABC" << "AXBC" << QStringList{"insert 1-1"};
        QTest::newRow("the first removed") << "ABC" << "BC" << QStringList{"remove 0-0"};
        QTest::newRow("one added at the end") << "AB" << "ABC" << QStringList{"insert 2-2"};
        // Order counts, since the record is compared as a list: the difference in length is told
        // first, at the tail, then the rows both lists have. "AB" to "XYZ" inserts row 2 and
        // changes 0-1.
        QTest::newRow("other rows, one more") << "AB" << "XYZ" << QStringList{"insert 2-2", "change 0-1"};
        QTest::newRow("other rows, one fewer") << "ABC" << "XY" << QStringList{"remove 2-2", "change 0-1"};
        // The three rows are equal, so only the last may be told as gone and the first two stay
        // untouched.
        QTest::newRow("a repeated row removed") << "AAA" << "AA" << QStringList{"remove 2-2"};
    }
    void aNewListTellsOnlyTheDifference()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, told);
        RowListModel model({"text"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set(rowsOf(before));
        QStringList heard;
        const auto range = [&heard](const char *what) {
            return [&heard, what](const QModelIndex &, int first, int last) {
                heard << QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last);
            };
        };
        // Connected after the first set(), so filling the model leaves nothing in the record.
        connect(&model, &QAbstractItemModel::rowsInserted, this, range("insert"));
        connect(&model, &QAbstractItemModel::rowsRemoved, this, range("remove"));
        connect(&model, &QAbstractItemModel::dataChanged, this, [&heard](const QModelIndex &from, const QModelIndex &to) {
            heard << QStringLiteral("change %1-%2").arg(from.row()).arg(to.row());
        });
        // No data row expects "reset", so a model that simply resets itself fails every case.
        connect(&model, &QAbstractItemModel::modelReset, this, [&heard] { heard << QStringLiteral("reset"); });
        int counted = 0;
        connect(&model, &RowListModel::countChanged, this, [&counted] { ++counted; });

        model.set(rowsOf(after));
        QCOMPARE(heard, told);
        // One countChanged for a new length, however many rows came or went, and none for an equal
        // one: "ABC" to "AXC" gives 0.
        QCOMPARE(counted, before.size() == after.size() ? 0 : 1);
        QString shown;
        const int role = model.roleNames().key("text");
        for (int row = 0; row < model.rowCount(); ++row)
            shown += model.data(model.index(row), role).toString();
        QCOMPARE(shown, after);
        QCOMPARE(model.count(), after.size());
    }
};

QTEST_GUILESS_MAIN(RowListModelTest)
#include "tst_row_list_model.moc"
