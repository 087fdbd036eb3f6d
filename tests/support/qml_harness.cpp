#include "support/qml_harness.h"

#include "core/assets.h"
#include "core/language.h"
#include "root/root.h"
#include "support/romanian_left.h"
#include "support/test_files.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTest>

namespace {

QMutex warningsLock;
QStringList &collected()
{
    static QStringList warnings;
    return warnings;
}
QtMessageHandler previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Noise of a machine without a desktop session, not of our code.
    const bool environmentNoise = message.startsWith(QLatin1String("QStandardPaths:"));
    if (type != QtDebugMsg && type != QtInfoMsg && !environmentNoise) {
        QMutexLocker lock(&warningsLock);
        collected() << message;
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

QmlTestEnvironment::QmlTestEnvironment()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // A page test runs the machine's own yt-dlp only when it asks for one: that one may be
    // missing, slow, or go to the internet.
    if (!qEnvironmentVariableIsSet("SONIVRA_YT_DLP"))
        qputenv("SONIVRA_YT_DLP", "/nonexistent/yt-dlp");
}

void QmlTestEnvironment::afterApplication()
{
    QStandardPaths::setTestModeEnabled(true);
    Assets::setFolder(TestFiles::fromBuild(QStringLiteral(SONIVRA_ASSET_DIR)));
    Assets::loadFonts();
    QGuiApplication::setFont(QFont(QStringLiteral("Space Grotesk")));
}

QmlHarness::QmlHarness(int width, int height)
{
    // Installed here, not before the test run: Qt Test puts its own handler in place when the
    // run starts and does not pass messages on to the one it replaced.
    const QtMessageHandler current = qInstallMessageHandler(collect);
    if (current != collect)
        previous = current;
    Root::prepareEngine(m_engine);
    m_window.setColor(QColor(0xFF07070C));
    m_window.resize(width, height);
    // Every model a view of the page shows runs under the model tester, as soon as it is in sight.
    QObject::connect(&m_window, &QQuickWindow::afterAnimating, &m_window, [this] { testModels(); });
    m_window.show();
    if (!QTest::qWaitForWindowExposed(&m_window))
        qWarning("the test window was never shown");
}

void QmlHarness::testModels()
{
    QQuickItem *top = m_window.contentItem();
    while (top && top->parentItem())
        top = top->parentItem();
    if (!top)
        return;
    for (QQuickItem *item : items(top)) {
        const int index = item->metaObject()->indexOfProperty("model");
        if (index < 0)
            continue;
        auto *model = qobject_cast<QAbstractItemModel *>(item->metaObject()->property(index).read(item).value<QObject *>());
        if (model && !model->findChild<QAbstractItemModelTester *>(QString(), Qt::FindDirectChildrenOnly))
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }
}

QmlHarness::~QmlHarness()
{
    m_window.hide();
    delete m_root;
    // What the pages ended as they went (a program they ran, a request) winds down on the event
    // loop, a queued hop or more: let it, so none of it outlives the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    // Empties Qt's cache of decoded images too, which otherwise outlives every window.
    m_window.releaseResources();
}

QQuickItem *QmlHarness::load(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\n"
                      "import Sonivra.Core\nimport Sonivra.Services\nimport Sonivra.Controls\nimport Sonivra.Player\n"
                      "import Sonivra.Splash\nimport Sonivra.Settings\nimport Sonivra.Library\nimport Sonivra.Youtube\n"
                      "import Sonivra.Lyrics\nimport Sonivra.Tiktok\nimport Sonivra.Universal\nimport Sonivra.Home\n"
                      "import Sonivra\n" + qml,
                      QUrl(QStringLiteral("qrc:/tests/subject.qml")));
    if (component.isError()) {
        QTest::qFail(qPrintable(component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    QObject *made = component.createWithInitialProperties(properties);
    m_root = qobject_cast<QQuickItem *>(made);
    if (!m_root) {
        delete made;
        QTest::qFail(qPrintable(component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    m_root->setParentItem(m_window.contentItem());
    m_root->setSize(m_window.size());
    testModels();
    return m_root;
}

void QmlHarness::shot(const QString &name)
{
    const QString folder = qEnvironmentVariable("SONIVRA_SHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(300); // images decoded, animations settled
    QDir().mkpath(folder);
    m_window.grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    // The same state in English, beside it; a message made before the switch stays as it was made.
    const QString was = Language::current();
    // Quickly, as the page may be in the middle of something (a grab polishes and draws itself).
    if (Language::use(QStringLiteral("en"))) {
        m_engine.retranslate();
        QCoreApplication::processEvents();
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("en")));
        m_window.grabWindow().save(QDir(folder).filePath(QStringLiteral("en/") + name + QStringLiteral(".png")));
        // What stayed Romanian, beside the picture, for whoever looks at them.
        QFile left(QDir(folder).filePath(QStringLiteral("en/") + name + QStringLiteral(".left.txt")));
        if (const QStringList texts = m_root ? romanianLeft(m_root) : QStringList(); !texts.isEmpty() && left.open(QIODevice::WriteOnly))
            left.write(texts.join(u'\n').toUtf8() + '\n');
        Language::use(was);
        m_engine.retranslate();
    }
}

void QmlHarness::resize(int width, int height)
{
    m_window.resize(width, height);
    if (m_root)
        m_root->setSize(QSizeF(width, height));
    QCoreApplication::processEvents();
}

void QmlHarness::click(QQuickItem *item)
{
    QVERIFY(item);
    QQuickWindow *window = item->window();
    // Layouts that changed since the last frame place their items only when polished: aim at
    // where the item will be, not where it was made. An outer layout placed before an inner one
    // grew still lays the inner one's siblings over it, so the polish goes up the chain (sizes)
    // and down again (places) until the item stays put.
    QList<QQuickItem *> chain;
    for (QQuickItem *up = item; up; up = up->parentItem())
        chain.prepend(up);
    const auto place = [item] { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    for (int pass = 0; pass < 4; ++pass) {
        const QRectF before = place();
        for (auto up = chain.crbegin(); up != chain.crend(); ++up)
            (*up)->ensurePolished();
        for (QQuickItem *up : chain)
            up->ensurePolished();
        if (pass > 0 && place() == before)
            break;
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, place().center().toPoint());
}

QList<QQuickItem *> QmlHarness::items(QQuickItem *from)
{
    QList<QQuickItem *> all;
    for (QQuickItem *child : from->childItems()) {
        all << child;
        all << items(child);
    }
    return all;
}

QList<QQuickItem *> QmlHarness::named(QQuickItem *from, const QString &objectName)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : items(from))
        if (item->objectName() == objectName)
            found << item;
    return found;
}

QQuickItem *QmlHarness::findVisible(QQuickItem *from, const QString &objectName)
{
    for (QQuickItem *item : named(from, objectName))
        if (item->isVisible())
            return item;
    return nullptr;
}

bool QmlHarness::inSight(QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->window())
        return false;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (!QRectF(QPointF(0, 0), item->window()->size()).contains(rect))
        return false;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        // A pixel of slack: layouts place items at fractions.
        if (p->clip() && !p->mapRectToScene(QRectF(0, 0, p->width(), p->height())).adjusted(-1, -1, 1, 1).contains(rect))
            return false;
    }
    return true;
}

QQuickItem *QmlHarness::tabUntil(const std::function<bool(QQuickItem *)> &wanted, int presses, bool back)
{
    // On a real display the keyboard goes to the active window only.
    if (!m_window.isActive()) {
        m_window.requestActivate();
        if (!QTest::qWaitForWindowActive(&m_window))
            qWarning("the test window never became active");
    }
    for (int n = 0; n < presses; ++n) {
        QTest::keyClick(&m_window, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        if (QQuickItem *focused = m_window.activeFocusItem(); focused && wanted(focused))
            return focused;
    }
    return nullptr;
}

QStringList QmlHarness::takeWarnings()
{
    QMutexLocker lock(&warningsLock);
    return std::exchange(collected(), {});
}
