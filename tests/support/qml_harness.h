#pragma once

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// A window with our QML module for page and control tests. Every warning Qt prints while it
// lives is collected: a test that leaves one behind fails in its cleanup.
class QmlHarness {
public:
    QmlHarness(int width = 1280, int height = 720);
    ~QmlHarness();

    // Builds the QML text (imports of QtQuick, Controls, Layouts and Sonivra are added) as the
    // window's content, filling it. Fails the test and returns null on an error.
    QQuickItem *load(const QByteArray &qml, const QVariantMap &properties = {});
    QQuickItem *root() const { return m_root; }
    QQuickWindow &window() { return m_window; }
    QQmlEngine &engine() { return m_engine; }
    void resize(int width, int height);
    // With SONIVRA_SHOTS set to a folder: the window as it looks now, saved there as <name>.png,
    // and in English as en/<name>.png (for looking at a page's states; run under Xvfb with
    // QT_QPA_PLATFORM=xcb).
    void shot(const QString &name);

    // A left click in the middle of the item, as the user would make it.
    static void click(QQuickItem *item);
    // Every item under `from` in the visual tree (delegates included), depth first.
    static QList<QQuickItem *> items(QQuickItem *from);
    // The items under `from` with this objectName, in visual-tree order.
    static QList<QQuickItem *> named(QQuickItem *from, const QString &objectName);
    // The state a page shows (its "screenState"), of the first item named `page`; null when none is there.
    template <typename State>
    static State *stateOf(QQuickItem *from, const QString &page)
    {
        const QList<QQuickItem *> found = named(from, page);
        return found.isEmpty() ? nullptr : qobject_cast<State *>(found.first()->property("screenState").template value<QObject *>());
    }
    // The first visible one of them; null when none is visible.
    static QQuickItem *findVisible(QQuickItem *from, const QString &objectName);

    // Whether the item shows whole to the user: inside the window and inside every ancestor that
    // clips (a scrolled page, a list), so not cut off by a page's edge or hidden under what lies below it.
    static bool inSight(QQuickItem *item);
    // Presses Tab (Backtab with `back`) until `wanted` says yes of the item with the keyboard
    // focus, at most `presses` times; returns that item, or null.
    QQuickItem *tabUntil(const std::function<bool(QQuickItem *)> &wanted, int presses = 40, bool back = false);

    // Puts every model a view shows under a QAbstractItemModelTester (each frame, and at load).
    void testModels();

    // Warnings since the last call.
    static QStringList takeWarnings();

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    QQuickItem *m_root = nullptr;
};

// Material style, the bundled font and artwork, test-mode folders; then the test class.
#define SONIVRA_QML_TEST_MAIN(TestClass)                                                                               \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        QmlTestEnvironment environment;                                                                                \
        QGuiApplication application(argc, argv);                                                                       \
        environment.afterApplication();                                                                                \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

struct QmlTestEnvironment {
    QmlTestEnvironment();
    void afterApplication();
};

// Fails the current test when warnings were printed.
#define SONIVRA_NO_QML_WARNINGS()                                                                                      \
    do {                                                                                                               \
        const QStringList warnings = QmlHarness::takeWarnings();                                                       \
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));                                    \
    } while (false)
