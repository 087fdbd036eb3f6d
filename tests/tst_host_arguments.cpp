/*
 * Checks host::isValidUtf8 against a table of byte strings and host::entryArguments against one
 * small argv. No application object is created, so nothing here may depend on an event loop.
 */
#include "arguments.h"

#include <QTest>

class TestHostArguments : public QObject {
    Q_OBJECT

private slots:
    void utf8_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("--flag=1") << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("romanian") << QByteArray("melodie-ăîșț") << true;
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x8E\xB5") << true;
        QTest::newRow("latin-1 byte") << QByteArray("caf\xE9") << false;
        // 0xC8 opens a two-byte sequence, so the text ends one continuation byte early.
        QTest::newRow("cut short") << QByteArray("\xC8") << false;
        // The literal is split because "\x80a" would be read as one long hex escape that swallows
        // the letter.
        QTest::newRow("stray continuation") << QByteArray("\x80" "a") << false;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        // These bytes decode to U+110000, one past the last code point.
        QTest::newRow("beyond unicode") << QByteArray("\xF4\x90\x80\x80") << false;
    }

    void utf8()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(host::isValidUtf8(text.toStdString()), valid);
    }

    // The program's path is dropped; a broken argument becomes empty and keeps its place.
    void entryArguments()
    {
        const char *argv[] = {"/opt/vemra", "a", "caf\xE9", "ș"};
        const auto arguments = host::entryArguments(4, argv);
        QCOMPARE(arguments, (std::vector<std::string>{"a", "", "ș"}));
    }
};

QTEST_APPLESS_MAIN(TestHostArguments)
#include "tst_host_arguments.moc"
