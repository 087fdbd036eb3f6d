/*
 * Checks how Diagnostics turns a recorded message or exception into one line, made of a time, a
 * kind and a text. Secrets are redacted first, then the text is cut to 500 characters, and the
 * latest 100 lines are kept. Tests write through `record` and read back through `events` or
 * `exportJson`. The log is static state shared by the tests, so `init` has to empty it before each
 * one.
 */
#include "core/api_exception.h"
#include "core/diagnostics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

class DiagnosticsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too. Without it the size check of 1 in `redaction`
    // would fail from the second row on.
    void init() { Diagnostics::clearForTests(); }

    void redaction_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kept");

        QTest::newRow("address with query, words around kept")
            << "fetch https://api.example.com/app/api/grab?url=x&k=1 failed now"
            << "fetch [URL] failed now";
        QTest::newRow("plain http address") << "see http://a.b/c" << "see [URL]";
        // The scheme word and the credential after it go together; stopping at `Bearer` would
        // leave `abc.def.ghi` in the log.
        QTest::newRow("authorization with scheme and credential")
            << "header Authorization: Bearer abc.def.ghi was refused"
            << "header [redacted] was refused";
        QTest::newRow("basic scheme, any case") << "authorization=basic dXNlcjpwYXNz end" << "[redacted] end";
        QTest::newRow("scheme word alone is the value") << "token: Bearer" << "[redacted]";
        // The match begins at `key`, so the `api_` in front of it stays.
        QTest::newRow("longer word ending in key") << "api_key=abc123 rest" << "api_[redacted] rest";
        QTest::newRow("password with spaces around colon") << "password :  hunter2 ok" << "[redacted] ok";
        QTest::newRow("token upper case") << "TOKEN=xyz" << "[redacted]";
        QTest::newRow("no assignment, nothing to hide") << "the key is lost" << "the key is lost";
        // `token=1` is part of the address and goes with it, leaving one marker there; `key=2`
        // gets its own.
        QTest::newRow("both kinds") << "https://x.y/?token=1 then key=2" << "[URL] then [redacted]";
    }

    void redaction()
    {
        QFETCH(QString, message);
        QFETCH(QString, kept);
        Diagnostics::record(QStringLiteral("startup"), message);
        const QStringList events = Diagnostics::events();
        QCOMPARE(events.size(), 1);
        // The time differs on each run, so only the end is compared. The leading space makes sure
        // the kind is a whole word.
        QVERIFY2(events.first().endsWith(QStringLiteral(" startup ") + kept), qPrintable(events.first()));
    }

    void lineFormatAndErrorKinds()
    {
        Diagnostics::record(QStringLiteral("async"), std::make_exception_ptr(ApiException(QStringLiteral("Eroare ă"))));
        Diagnostics::record(QStringLiteral("async"), std::make_exception_ptr(std::runtime_error("plain")));
        // An int carries no text, unlike the two exceptions above, so the fixed wording stands in
        // for it.
        Diagnostics::record(QStringLiteral("async"), std::make_exception_ptr(42));
        Diagnostics::record(QStringLiteral("qt"), QString());
        const QStringList events = Diagnostics::events();
        QCOMPARE(events.size(), 4);
        static const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z async Eroare ă$"));
        QVERIFY2(line.match(events[0]).hasMatch(), qPrintable(events[0]));
        QVERIFY(events[1].endsWith(QStringLiteral(" async plain")));
        QVERIFY(events[2].endsWith(QStringLiteral(" async unknown error")));
        QVERIFY2(events[3].endsWith(QStringLiteral("Z qt ")), qPrintable(events[3]));
    }

    void redactionRunsBeforeTheCut()
    {
        // The address starts before character 500 and ends after it: cut first, a piece of it
        // would survive.
        const QString message = QString(480, QLatin1Char('a')) + QStringLiteral(" https://secret.example/") + QString(100, QLatin1Char('s'));
        Diagnostics::record(QStringLiteral("startup"), message);
        // Fields 0 and 1 are the time and the kind; the rest is the message, with its own spaces
        // kept.
        const QString kept = Diagnostics::events().first().section(QLatin1Char(' '), 2);
        // After redaction the text is 480 + 1 + 5 = 486 characters, so the cut at 500 removes
        // nothing.
        QCOMPARE(kept, QString(480, QLatin1Char('a')) + QStringLiteral(" [URL]"));

        Diagnostics::record(QStringLiteral("startup"), QString(600, QLatin1Char('b')));
        QCOMPARE(Diagnostics::events().last().section(QLatin1Char(' '), 2), QString(500, QLatin1Char('b')));
    }

    void keepsTheLatestHundred()
    {
        // One more than the log holds: event 1 is dropped and event 2 becomes the oldest.
        for (int i = 1; i <= 101; ++i)
            Diagnostics::record(QStringLiteral("async"), QStringLiteral("event %1").arg(i));
        const QStringList events = Diagnostics::events();
        QCOMPARE(events.size(), 100);
        QVERIFY(events.first().endsWith(QStringLiteral(" event 2")));
        QVERIFY(events.last().endsWith(QStringLiteral(" event 101")));
    }

    void exportShape()
    {
#ifdef Q_OS_WIN
        const QString platform = QStringLiteral("windows");
#else
        const QString platform = QStringLiteral("linux");
#endif
        // The exact text matters, key order included. A QJsonObject sorts its keys and would put
        // `events` before `platform`.
        QCOMPARE(Diagnostics::exportJson(), QStringLiteral("{\n  \"platform\": \"%1\",\n  \"events\": []\n}").arg(platform));

        Diagnostics::record(QStringLiteral("startup"), QStringLiteral("first \"quoted\""));
        Diagnostics::record(QStringLiteral("async"), QStringLiteral("second"));
        const QString text = Diagnostics::exportJson();
        QVERIFY2(text.startsWith(QStringLiteral("{\n  \"platform\": \"%1\",\n  \"events\": [\n    \"").arg(platform)), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\"\n  ]\n}")));
        // Parsing the text back shows that the quotes in the message were escaped.
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        const QJsonArray events = object.value(QStringLiteral("events")).toArray();
        QCOMPARE(events.size(), 2);
        QVERIFY(events[0].toString().endsWith(QStringLiteral(" startup first \"quoted\"")));
        QVERIFY(events[1].toString().endsWith(QStringLiteral(" async second")));
    }
};

QTEST_GUILESS_MAIN(DiagnosticsTest)
#include "tst_diagnostics.moc"
