/*
 * Loads small pieces of QML into a test window and checks the shared controls from outside: by the
 * properties they expose, by simulated mouse, keyboard and screen reader input, and by the pixels
 * they paint. The QML roots carry counters that the handlers raise, so a test reads from C++ how
 * often a control acted. Much of QML settles over later frames, so expected changes are polled
 * for, while checks that nothing happened first wait a moment.
 */
#include "controls/save_run.h"
#include "support/qml_harness.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <algorithm>

class TestControls : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, so the check covers each
    // piece of QML separately.
    void cleanup() { SONIVRA_NO_QML_WARNINGS(); }

    // Each row is a complete piece of QML with just enough properties to show the control in one
    // state. Most are wrapped in an Item so that the control keeps its own size instead of being
    // the root.
    void everyControlLoads_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::newRow("AmbientBackground") << QByteArray("AmbientBackground { Label { text: 'x' } }");
        QTest::newRow("GlassCard") << QByteArray("Item { GlassCard { width: 300; Label { text: 'Folderul Sonivra' } } }");
        QTest::newRow("GradientButton") << QByteArray("Item { GradientButton { label: 'Salvează'; glyph: 'copy'; handler: () => {} } }");
        QTest::newRow("GradientButton busy") << QByteArray("Item { GradientButton { label: 'Salvează'; busy: true; handler: () => {} } }");
        QTest::newRow("GradientBadge") << QByteArray("Item { GradientBadge { glyph: 'film' } }");
        QTest::newRow("FeatureHeader") << QByteArray("Item { FeatureHeader { width: 500; glyph: 'globe'; title: 'Universal'; subtitle: 'Instagram' } }");
        QTest::newRow("SectionLabel") << QByteArray("Item { SectionLabel { label: 'Despre' } }");
        QTest::newRow("ErrorBanner") << QByteArray("Item { ErrorBanner { width: 400; message: 'Nu pot citi biblioteca.' } }");
        QTest::newRow("PasteButton") << QByteArray("Item { PasteButton { handler: () => {} } }");
        QTest::newRow("EmptyState") << QByteArray("Item { EmptyState { width: 300; glyph: 'library'; text: 'Nimic încă' } }");
        QTest::newRow("LoadingBar") << QByteArray("Item { LoadingBar { width: 130 } }");
        QTest::newRow("PreviewButton busy") << QByteArray("Item { PreviewButton { busy: true } }");
        QTest::newRow("PreviewButton playing") << QByteArray("Item { PreviewButton { playing: true } }");
        QTest::newRow("ChoiceChip") << QByteArray("Item { ChoiceChip { label: '320'; selected: true } }");
        QTest::newRow("SegmentedSelector") << QByteArray("Item { SegmentedSelector { width: 240; options: [{label: 'M4A', value: 'm4a'}, {label: 'MP3', value: 'mp3'}]; value: 'mp3' } }");
        // The snack bar is asked for a message on completion, so that its shown state is loaded
        // and painted too.
        QTest::newRow("SnackBar") << QByteArray("Item { SnackBar { Component.onCompleted: show('Cale copiată.') } }");
        QTest::newRow("AppTextField") << QByteArray("Item { AppTextField { width: 300; glyph: 'globe'; placeholderText: 'Link' } }");
        QTest::newRow("AppComboBox") << QByteArray("Item { AppComboBox { width: 200; model: ['Pop', 'Rock'] } }");
        QTest::newRow("AppSlider") << QByteArray("Item { AppSlider { width: 300; value: 0.4 } }");
        QTest::newRow("TapCatcher") << QByteArray("TapCatcher { TextField {} }");
    }

    void everyControlLoads()
    {
        QFETCH(QByteArray, qml);
        QmlHarness harness(600, 400);
        QVERIFY(harness.load(qml));
        // A few frames: animations and painted items run their first paint.
        QTest::qWait(50);
        // Grabbing the window renders a frame, so a control has to survive being painted, not
        // merely created.
        QVERIFY(!harness.window().grabWindow().isNull());
    }

    // The main action acts only with a handler and while not busy; otherwise it is dimmed.
    void gradientButtonActsOnlyWhenItCan_data()
    {
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("calls");
        QTest::newRow("handler") << true << false << 1;
        QTest::newRow("handler, busy") << true << true << 0;
        QTest::newRow("no handler") << false << false << 0;
    }

    void gradientButtonActsOnlyWhenItCan()
    {
        QFETCH(bool, withHandler);
        QFETCH(bool, busy);
        QFETCH(int, calls);
        QmlHarness harness(600, 400);
        // The two flags are passed in as properties of the root, and the button binds to them.
        // Without a handler it gets null rather than an empty function, which is the case that
        // must dim it.
        QQuickItem *root = harness.load(QByteArray("Item { property int calls: 0\n"
                                                   "  property bool withHandler\n property bool busy\n"
                                                   "  GradientButton { objectName: 'button'; width: 200; label: 'Obține'\n"
                                                   "    busy: parent.busy; handler: parent.withHandler ? () => parent.calls++ : null } }"),
                                        {{"withHandler", withHandler}, {"busy", busy}});
        QVERIFY(root);
        QQuickItem *button = root->findChild<QQuickItem *>("button");
        // Full opacity is expected only in the row where a click counts; the other two expect 0.5.
        // Polled, as the value may take a few frames to settle.
        QTRY_COMPARE(button->opacity(), calls ? 1.0 : 0.5);
        QmlHarness::click(button);
        // A click that wrongly acted gets time to show, because an expected count of 0 would
        // already be true at once.
        QTest::qWait(20);
        QCOMPARE(root->property("calls").toInt(), calls);
    }

    // From the keyboard: Tab reaches the control and shows the ring, Return, Enter and Space
    // press it, and an icon-only button shows its tip. Assistive technology names and presses it.
    void everyButtonWorksFromTheKeyboard_data()
    {
        // The controls call act(), a function of the root they are placed in, whichever way they
        // report a press: through a handler, onClicked or onChosen.
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("tip"); // shown on keyboard focus; empty: none expected
        QTest::newRow("GradientButton") << QByteArray("GradientButton { label: 'Salvează'; handler: act }") << QString();
        QTest::newRow("ChoiceChip") << QByteArray("ChoiceChip { label: '320'; handler: act }") << QString();
        QTest::newRow("PasteButton") << QByteArray("PasteButton { handler: act }") << QString();
        QTest::newRow("PreviewButton") << QByteArray("PreviewButton { handler: act }") << QStringLiteral("Ascultă");
        QTest::newRow("IconButton") << QByteArray("IconButton { glyph: 'settings'; tip: 'Setări'; onClicked: act() }")
                                    << QStringLiteral("Setări");
        QTest::newRow("segment") << QByteArray("SegmentedSelector { width: 240; value: 'm4a'\n"
                                               "  options: [{label: 'MP3', value: 'mp3'}, {label: 'M4A', value: 'm4a'}]\n"
                                               "  onChosen: act() }")
                                 << QString();
    }

    void everyButtonWorksFromTheKeyboard()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, tip);
        QmlHarness harness(600, 400);
        QQuickItem *root = harness.load("Column { spacing: 20; padding: 20; property int calls: 0\n"
                                        "  function act() { calls++ }\n"
                                        "  TextField { objectName: 'field'; width: 200 }\n  "
                                        + control + " }");
        QVERIFY(root);
        auto *field = root->findChild<QQuickItem *>("field");
        // Focus starts in the text field just before the control, so a single Tab must land on the
        // control or on a part of it.
        field->forceActiveFocus();
        QTest::keyClick(&harness.window(), Qt::Key_Tab);
        QQuickItem *focused = harness.window().activeFocusItem();
        // What has the focus may be an inner item, as with one segment of a selector, so the rest
        // of the test works with this item rather than looking the control up by name.
        QVERIFY(focused && focused != field);
        QTRY_VERIFY(QmlHarness::findVisible(focused, QStringLiteral("focusRing")));
        if (!tip.isEmpty()) {
            // Searches the whole window, since a tip may be shown outside its button. The focused
            // item is left out so that its own text cannot pass for the tip.
            const auto tipShown = [&] {
                const QList<QQuickItem *> all = QmlHarness::items(harness.window().contentItem());
                return std::any_of(all.cbegin(), all.cend(), [&](QQuickItem *item) {
                    return item != focused && item->isVisible() && item->property("text").toString() == tip;
                });
            };
            QTRY_VERIFY(tipShown());
        }
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(&harness.window(), key);
        // One call for each of the three keys. A key that acted twice would not hide a dead one
        // unless the sum still came to 3.
        QTRY_COMPARE(root->property("calls").toInt(), 3);

        // A screen reader's "press" acts the same.
        QAccessible::setActive(true);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
        QVERIFY(accessible && accessible->actionInterface());
        // A name is required even of icon-only buttons, which have no visible text to read out.
        QCOMPARE(accessible->text(QAccessible::Name).isEmpty(), false);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The fourth call comes on top of the three from the keys, so the action must press
        // exactly once.
        QTRY_COMPARE(root->property("calls").toInt(), 4);

        field->forceActiveFocus();
        // Closes the circle: the ring belongs to the focus and must go away with it.
        QTRY_VERIFY(!QmlHarness::findVisible(focused, QStringLiteral("focusRing")));
    }

    // A slider tells assistive technology its range, not only its value.
    void theSliderSaysItsRange()
    {
        QmlHarness harness(400, 200);
        // The values have the size of a track position in milliseconds: 60000 of 215000 is one
        // minute into 3:35. The range must be told unscaled, not as a share between 0 and 1.
        QQuickItem *root = harness.load("Item { AppSlider { objectName: 'slider'; width: 300; from: 0; to: 215000; value: 60000; "
                                        "Accessible.name: 'Poziția în piesă' } }");
        QVERIFY(root);
        QAccessible::setActive(true);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(root->findChild<QQuickItem *>("slider"));
        QVERIFY(accessible && accessible->valueInterface());
        QCOMPARE(accessible->valueInterface()->maximumValue().toDouble(), 215000.0);
        QCOMPARE(accessible->valueInterface()->minimumValue().toDouble(), 0.0);
        QCOMPARE(accessible->valueInterface()->currentValue().toDouble(), 60000.0);
    }

    // The combo box shows the same ring on keyboard focus, opens with Enter and with a screen
    // reader's "press", and is one named thing to assistive technology: no unnamed text inside.
    void theComboBox()
    {
        QmlHarness harness(600, 400);
        QQuickItem *root = harness.load("Column { spacing: 20; padding: 20\n"
                                        "  TextField { objectName: 'field'; width: 200 }\n"
                                        "  AppComboBox { objectName: 'box'; width: 200; model: ['Pop', 'Rock']; Accessible.name: 'Gen' } }");
        QVERIFY(root);
        auto *box = root->findChild<QQuickItem *>("box");
        root->findChild<QQuickItem *>("field")->forceActiveFocus();
        QTest::keyClick(&harness.window(), Qt::Key_Tab);
        QTRY_VERIFY(box->hasActiveFocus());
        QTRY_VERIFY(QmlHarness::findVisible(box, QStringLiteral("focusRing")));
        // The popup is not a child item of the box, so it is reached through the box's property
        // and watched by its visible flag.
        QObject *popup = box->property("popup").value<QObject *>();
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(popup->property("visible").toBool());
        // Closed again here, so that the popup seen at the end can only have been opened by the
        // accessible press.
        QTest::keyClick(&harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());

        QAccessible::setActive(true);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Gen"));
        // Visible children must each have a name, or a screen reader would stop at a nameless part
        // of the box. Invisible ones are skipped, and the role in the message tells which child
        // failed.
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface *child = accessible->child(i);
            QVERIFY2(!child || child->state().invisible || !child->text(QAccessible::Name).isEmpty(),
                     qPrintable(QStringLiteral("an unnamed child of role %1").arg(int(child->role()))));
        }
        QVERIFY(accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(popup->property("visible").toBool());
    }

    // A tap outside the focused text field takes its focus; a tap on a button still presses it.
    void tapCatcherTakesFocusFromTextFields()
    {
        QmlHarness harness(600, 400);
        // The button's parent is an inner item of the catcher, so the counter on the root is two
        // parents up.
        QQuickItem *root = harness.load(QByteArray(
            "TapCatcher { property int presses: 0\n"
            "  TextField { objectName: 'field'; x: 20; y: 20; width: 200 }\n"
            "  Button { objectName: 'button'; x: 20; y: 120; text: 'Apasă'; onClicked: parent.parent.presses++ } }"));
        QVERIFY(root);
        auto *field = root->findChild<QQuickItem *>("field");
        auto *button = root->findChild<QQuickItem *>("button");

        QmlHarness::click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QmlHarness::click(field); // inside the field: it keeps the focus
        // Losing the focus would take a moment to show, so the check waits instead of passing on
        // the old state.
        QTest::qWait(20);
        QVERIFY(field->hasActiveFocus());

        // The point (400, 300) is clear of both controls, which start at x 20 and y 20 or 120; the
        // field ends at x 220.
        QTest::mouseClick(&harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        QTRY_VERIFY(!field->hasActiveFocus());

        QmlHarness::click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QmlHarness::click(button);
        QTRY_COMPARE(root->property("presses").toInt(), 1);
        // The tap on the button has to do both: press it and take the focus from the field.
        QVERIFY(!field->hasActiveFocus());
    }

    // The same inside a scrolling page, whose view takes every press it can.
    // Tabbing down a long page scrolls to each control that takes the focus, and back up.
    void aPageFollowsTheKeyboard()
    {
        QmlHarness harness(400, 300);
        // Six buttons with five gaps of 150 make a column over 750 high in a window of 300, so the
        // last one starts out of sight.
        QQuickItem *root = harness.load(QByteArray(
            "PageFlickable { contentHeight: column.height\n"
            "  Column { id: column; width: parent.width; spacing: 150\n"
            "    Repeater { model: 6; Button { objectName: 'b' + index; text: 'Buton ' + index } } } }"));
        QVERIFY(root);
        QQuickItem *last = QmlHarness::findVisible(root, QStringLiteral("b5"));
        QQuickItem *first = QmlHarness::findVisible(root, QStringLiteral("b0"));
        QVERIFY(last && first);
        // An item counts as shown only when it lies wholly within the page. Its position is mapped
        // to the root, so the current scroll offset is already included.
        const auto shown = [&](QQuickItem *item) {
            const qreal top = item->mapToItem(root, QPointF(0, 0)).y();
            return top >= 0 && top + item->height() <= root->height();
        };
        QVERIFY(!shown(last));
        // The Tab reasons are given because the page is meant to follow focus that moves by
        // keyboard, and a plain forceActiveFocus() would not say so.
        last->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(shown(last));
        first->forceActiveFocus(Qt::BacktabFocusReason);
        QTRY_VERIFY(shown(first));
    }

    void tapCatcherWorksInsideAScrollingPage()
    {
        QmlHarness harness(600, 400);
        // A Flickable moves its children into its own content item, so the button addresses the
        // counter by id instead of counting parents.
        QQuickItem *root = harness.load(QByteArray(
            "TapCatcher { id: page; property int presses: 0\n"
            "  Flickable { anchors.fill: parent; contentHeight: 2000\n"
            "    TextField { objectName: 'field'; x: 20; y: 20; width: 200 }\n"
            "    Button { objectName: 'button'; x: 20; y: 120; text: 'Apasă'; onClicked: page.presses++ } } }"));
        QVERIFY(root);
        auto *field = root->findChild<QQuickItem *>("field");
        QmlHarness::click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // This lands on the scrolling view itself, which accepts presses in order to drag; the tap
        // must still reach the catcher.
        QTest::mouseClick(&harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300)); // empty space
        QTRY_VERIFY(!field->hasActiveFocus());
        QmlHarness::click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QmlHarness::click(root->findChild<QQuickItem *>("button"));
        // The view must not swallow the press either: the button acts once and the field loses its
        // focus, as on a page that does not scroll.
        QTRY_COMPARE(root->property("presses").toInt(), 1);
        QVERIFY(!field->hasActiveFocus());
    }

    // The painted shapes: a diagonal gradient, the rim around the inside, a shadow that fades out.
    void speeds_data()
    {
        QTest::addColumn<double>("bytesPerSecond");
        QTest::addColumn<QString>("text");
        QTest::newRow("a slow site") << 40.0 * 1024 << "40 KB/s";
        // 300 / 1024 is about 0.29, which rounds to 0 KB/s.
        QTest::newRow("a trickle") << 300.0 << "0 KB/s";
        // The unit is chosen from the exact value, before rounding. One byte below 1048576 stays
        // in KB, and 1023.999 is then rounded up to 1024 KB/s.
        QTest::newRow("just under a megabyte") << 1048575.0 << "1024 KB/s";
        QTest::newRow("a megabyte") << 1048576.0 << "1.0 MB/s";
        // Megabytes keep one decimal, so 2.34 becomes 2.3.
        QTest::newRow("fast") << 2.34 * 1048576 << "2.3 MB/s";
    }

    void speeds()
    {
        QFETCH(double, bytesPerSecond);
        QTEST(SaveRun::speedText(bytesPerSecond), "text");
    }

    void paintedShapes()
    {
        QmlHarness harness(400, 300);
        // Three shapes on black: a red to blue gradient at the top left, a white box with a green
        // rim 4 wide below it, and a white shadow 20 deep around an 80 by 80 item. The black
        // ground lets the shadow's strength be read from one colour channel.
        QVERIFY(harness.load(QByteArray(
            "Rectangle { color: 'black'\n"
            "  GradientBox { x: 0; y: 0; width: 200; height: 100; startColor: '#ff0000'; endColor: '#0000ff' }\n"
            "  GradientBox { x: 0; y: 150; width: 200; height: 100; rimWidth: 4; rimStartColor: '#00ff00'; rimEndColor: '#00ff00'\n"
            "                startColor: '#ffffff'; endColor: '#ffffff' }\n"
            "  Item { x: 260; y: 60; width: 80; height: 80\n"
            "    SoftShadowBox { radius: 0; blur: 20; color: '#ffffff' } } }")));
        QTest::qWait(50);
        const QImage image = harness.window().grabWindow();
        // Sampled just inside two opposite corners of the 200 by 100 box, where the diagonal
        // gradient is nearly pure. The limits of 200 and 60 leave room for the little mixing
        // there.
        const QColor topLeft = image.pixelColor(2, 2), bottomRight = image.pixelColor(197, 97);
        QVERIFY2(topLeft.red() > 200 && topLeft.blue() < 60, qPrintable(topLeft.name()));
        QVERIFY2(bottomRight.blue() > 200 && bottomRight.red() < 60, qPrintable(bottomRight.name()));
        // The second box starts at y 150, so y 151 lies within the 4 pixels of rim and y 200 in
        // the middle of the filling.
        QCOMPARE(image.pixelColor(100, 151), QColor("#00ff00")); // the rim
        QCOMPARE(image.pixelColor(100, 200), QColor("#ffffff")); // inside it
        // The shadow: full under the box's middle, fading beyond its edge, gone at its reach.
        QVERIFY(image.pixelColor(300, 100).red() > 200);
        // The item's right edge is at x 260 + 80 = 340. At 345 the shadow is 5 pixels out and must
        // be partly faded, neither gone nor full.
        const int beyond = image.pixelColor(345, 100).red();
        QVERIFY2(beyond > 10 && beyond < 200, qPrintable(QString::number(beyond)));
        // 362 is 22 pixels past the edge, beyond the blur of 20, so almost nothing may be left.
        QVERIFY(image.pixelColor(362, 100).red() < 20);
    }
};

SONIVRA_QML_TEST_MAIN(TestControls)
#include "tst_controls.moc"
