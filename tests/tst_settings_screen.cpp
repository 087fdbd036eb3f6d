#include "core/app_settings.h"
#include "features/settings/settings_screen_state.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/qml_harness.h"
#include "support/test_store.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

class TestSettingsScreen : public QObject {
    Q_OBJECT

    static QQuickItem *segment(QQuickItem *root, const QString &label)
    {
        auto *selector = root->findChild<QQuickItem *>("formatSelector");
        for (QQuickItem *item : QmlHarness::items(selector))
            if (item->property("text").toString() == label && item->property("selected").isValid())
                return item;
        return nullptr;
    }

    // One store for the whole run: the settings keep the store they loaded from.
    std::unique_ptr<TestStore> m_store;

private slots:
    void initTestCase()
    {
        m_store = std::make_unique<TestStore>();
        QVERIFY(runSync(AppSettings::I().load()).ok());
    }
    void cleanupTestCase() { m_store.reset(); }
    void cleanup() { SONIVRA_NO_QML_WARNINGS(); }

    void showsTheFolderOnceKnown()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load("SettingsScreen {}");
        QVERIFY(root);
        auto *path = root->findChild<QQuickItem *>("folderPath");
        QTRY_COMPARE(path->property("text").toString(), DownloadFolder::folderPath());
        QVERIFY(root->findChild<QQuickItem *>("copyPathButton")->isEnabled());
    }

    // Choosing here writes the store, and every listener of the settings follows at once.
    void choosingFormatAndQuality()
    {
        TestStore &store = *m_store;
        QVERIFY(runSync(AppSettings::I().setYtFormat(QStringLiteral("m4a"))).ok());
        QVERIFY(runSync(AppSettings::I().setYtQuality(QStringLiteral("320"))).ok());
        QmlHarness harness;
        QQuickItem *root = harness.load("SettingsScreen {}");
        QSignalSpy settingsChanged(&AppSettings::I(), &AppSettings::changed);

        QVERIFY(segment(root, "M4A")->property("selected").toBool());
        QmlHarness::click(segment(root, "MP3"));
        QTRY_COMPARE(store.value(QStringLiteral("ytFormat")), std::optional<QString>(QStringLiteral("mp3")));
        QCOMPARE(AppSettings::I().ytFormat(), QStringLiteral("mp3"));
        QTRY_VERIFY(segment(root, "MP3")->property("selected").toBool());
        QVERIFY(!segment(root, "M4A")->property("selected").toBool());
        QVERIFY(settingsChanged.size() >= 1);

        QmlHarness::click(QmlHarness::findVisible(root, "quality128"));
        QTRY_COMPARE(store.value(QStringLiteral("ytQuality")), std::optional<QString>(QStringLiteral("128")));
        QTRY_VERIFY(QmlHarness::findVisible(root, "quality128")->property("selected").toBool());
        QVERIFY(!QmlHarness::findVisible(root, "quality320")->property("selected").toBool());

        // The same chip again: written again, still chosen.
        const int writes = store.writes;
        QmlHarness::click(QmlHarness::findVisible(root, "quality128"));
        QTRY_COMPARE(store.writes, writes + 1);
        QVERIFY(QmlHarness::findVisible(root, "quality128")->property("selected").toBool());
    }

    void copiesTheDiagnosticsAsIndentedJson()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load("SettingsScreen {}");
        QGuiApplication::clipboard()->clear();
        QmlHarness::click(root->findChild<QQuickItem *>("copyDiagnosticsButton"));
        QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY2(text.startsWith(QLatin1String("{\n  \"platform\": ")), qPrintable(text.left(40)));
        const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
        QVERIFY(json.contains(QLatin1String("events")));
    }

    void copyAndOpenTheFolder()
    {
        SettingsScreenState state;
        QSignalSpy snack(&state, &SettingsScreenState::snack);

        // Not known yet: both do nothing.
        state._openFolder();
        state.copyPath();
        QCOMPARE(snack.size(), 0);

        QVERIFY(runSync(state.loadFolder()).ok());
        QCOMPARE(state.folderPath(), DownloadFolder::folderPath());
        state.copyPath();
        QCOMPARE(QGuiApplication::clipboard()->text(), state.folderPath());
        QCOMPARE(snack.takeFirst().at(0).toString(), QStringLiteral("Cale copiată."));

        // A file manager that starts: no message.
        state.setProperty("fileManager", QStringLiteral("true"));
        state._openFolder();
        QCOMPARE(snack.size(), 0);
        // One that cannot: the path, for finding the folder by hand.
        state.setProperty("fileManager", QStringLiteral("/nonexistent/file-manager"));
        state._openFolder();
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.takeFirst().at(0).toString(), QStringLiteral("Folder: ") + state.folderPath());
    }
};

SONIVRA_QML_TEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
