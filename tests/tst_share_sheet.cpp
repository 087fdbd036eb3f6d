#include "share/in_app_share_sheet.h"
#include "support/qml_harness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The flag turns true only once the awaited share resumes, so a sheet that closes without
// completing leaves it false. The sheet and the flag are held by reference and pointer and must
// outlive the task; the paths are owned by the coroutine.
QCoro::Task<> shareAndMark(InAppShareSheet &sheet, QStringList paths, bool *done)
{
    co_await sheet.shareFiles(std::move(paths));
    *done = true;
}

// Text alone could also match a label inside the delegate, hence the type check. Null means not
// present yet, or gone, which lets callers poll for both.
QQuickItem *entry(QQuickItem *root, const QString &text)
{
    for (QQuickItem *item : QmlHarness::items(root))
        if (item->property("text").toString() == text && item->inherits("QQuickItemDelegate"))
            return item;
    return nullptr;
}

} // namespace

class TestShareSheet : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { SONIVRA_NO_QML_WARNINGS(); }

    // "Copiază fișierul" puts the file on the clipboard as file managers and chat programs take
    // it; the sheet then closes and the share completes.
    void copyAsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Melodie ăș.mp3"));
        QmlHarness harness;
        InAppShareSheet sheet(&harness.engine(), &harness.window());
        bool done = false;
        auto task = shareAndMark(sheet, {path}, &done);
        QQuickItem *copy = nullptr;
        QTRY_VERIFY((copy = entry(harness.window().contentItem(), QStringLiteral("Copiază fișierul"))));
        // The sheet rises into view at the bottom of the window.
        QTRY_VERIFY(copy->mapToScene(QPointF(0, copy->height())).y() <= harness.window().height());
        QTRY_VERIFY(copy->mapToScene(QPointF(0, 0)).y() > harness.window().height() / 2);
        QTest::qWait(300);
        // Risen, all of it is in the window: the last button too, with room below it.
        QQuickItem *close = QmlHarness::findVisible(harness.window().contentItem(), QStringLiteral("closeShare"));
        QVERIFY(close);
        QVERIFY2(close->mapToScene(QPointF(0, close->height())).y() <= harness.window().height() - 8,
                 qPrintable(QString::number(close->mapToScene(QPointF(0, close->height())).y())));
        QmlHarness::click(copy);
        QTRY_VERIFY(done);

        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
                 "copy\n" + QUrl::fromLocalFile(path).toEncoded());
        QTRY_VERIFY(!entry(harness.window().contentItem(), QStringLiteral("Copiază fișierul")));
    }

    // A tap beside the sheet dismisses it without doing anything.
    void dismissed()
    {
        QmlHarness harness;
        InAppShareSheet sheet(&harness.engine(), &harness.window());
        QGuiApplication::clipboard()->setText(QStringLiteral("unchanged"));
        bool done = false;
        auto task = shareAndMark(sheet, {QStringLiteral("/tmp/a.mp3")}, &done);
        QTRY_VERIFY(entry(harness.window().contentItem(), QStringLiteral("Deschide")));
        QTest::qWait(300);
        QTest::mouseClick(&harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTRY_VERIFY(done);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("unchanged"));

        // Esc closes it too.
        done = false;
        auto again = shareAndMark(sheet, {QStringLiteral("/tmp/a.mp3")}, &done);
        QTRY_VERIFY(entry(harness.window().contentItem(), QStringLiteral("Deschide")));
        QTest::qWait(100);
        QTest::keyClick(&harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(done);
    }
};

SONIVRA_QML_TEST_MAIN(TestShareSheet)
#include "tst_share_sheet.moc"
