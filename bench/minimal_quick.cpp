// The yardstick for start-up: the smallest Qt Quick window, a rectangle with a line of text, on
// the same event loop as ours. Prints when its first frame was shown, as the engine does.
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_NO_GLIB", "1");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQuickWindow window;
    window.setColor(QColor(0xFF07070C));
    window.resize(1280, 720);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { anchors.fill: parent; color: '#07070C'\n"
                      "  Text { anchors.centerIn: parent; text: 'Sonivra'; color: 'white' } }\n",
                      QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        return 1;
    root->setParentItem(window.contentItem());
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] {
        static bool once = false;
        if (!once) {
            once = true;
            std::printf("first frame at %lld\n", QDateTime::currentMSecsSinceEpoch());
            std::fflush(stdout);
        }
    }, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
