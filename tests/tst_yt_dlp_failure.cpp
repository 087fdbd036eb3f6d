// What yt-dlp says when it fails, as the user reads it: every recorded line maps to its kind and
// that kind's one sentence, in the interface's language; an unknown line keeps a general sentence
// and the line.

#include "core/language.h"
#include "services/ytdlp/yt_dlp_failure.h"
#include "support/test_files.h"

#include <QScopeGuard>
#include <QTest>

Q_DECLARE_METATYPE(YtDlpFailure::Kind)

namespace {

YtDlpFailure::Kind kindNamed(const QByteArray &name)
{
    static const QHash<QByteArray, YtDlpFailure::Kind> kinds{
        {"botCheck", YtDlpFailure::Kind::botCheck}, {"ageRestricted", YtDlpFailure::Kind::ageRestricted},
        {"regionBlocked", YtDlpFailure::Kind::regionBlocked}, {"privateVideo", YtDlpFailure::Kind::privateVideo},
        {"removed", YtDlpFailure::Kind::removed}, {"membersOnly", YtDlpFailure::Kind::membersOnly},
        {"notYetLive", YtDlpFailure::Kind::notYetLive}, {"forbidden", YtDlpFailure::Kind::forbidden},
        {"tooManyRequests", YtDlpFailure::Kind::tooManyRequests}, {"noNetwork", YtDlpFailure::Kind::noNetwork},
        {"formatUnavailable", YtDlpFailure::Kind::formatUnavailable}, {"unsupportedSite", YtDlpFailure::Kind::unsupportedSite},
        {"extractor", YtDlpFailure::Kind::extractor}, {"cookies", YtDlpFailure::Kind::cookies}, {"other", YtDlpFailure::Kind::other}};
    return kinds.value(name, YtDlpFailure::Kind(-1));
}

} // namespace

class TestYtDlpFailure : public QObject {
    Q_OBJECT

private slots:
    void recordedLines_data()
    {
        QTest::addColumn<YtDlpFailure::Kind>("kind");
        QTest::addColumn<QString>("line");
        const QByteArray table = TestFiles::readAll(TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/errors.tsv")));
        QVERIFY(!table.isEmpty());
        int row = 0;
        for (const QByteArray &entry : table.split('\n')) {
            if (entry.isEmpty() || entry.startsWith('#'))
                continue;
            const qsizetype tab = entry.indexOf('\t');
            QVERIFY2(tab > 0 && kindNamed(entry.left(tab)) != YtDlpFailure::Kind(-1), entry.constData());
            QTest::addRow("%d %s", ++row, entry.left(tab).constData()) << kindNamed(entry.left(tab)) << QString::fromUtf8(entry.mid(tab + 1));
        }
    }

    void recordedLines()
    {
        QFETCH(YtDlpFailure::Kind, kind);
        QFETCH(QString, line);
        // As yt-dlp writes it: progress and warnings before, a traceback after.
        const QString written = QStringLiteral("[youtube] Extracting URL: https://youtu.be/x\nWARNING: [youtube] nsig extraction slow\n")
                              + line + QStringLiteral("\nTraceback (most recent call last):\n  File \"yt_dlp/YoutubeDL.py\", line 1\n");
        const YtDlpFailure failure = YtDlpFailure::from(written);
        QCOMPARE(failure.kind, kind);
        QCOMPARE(failure.line, line.mid(6).trimmed().left(500)); // "ERROR:" gone, the rest for the diagnostics
        if (kind == YtDlpFailure::Kind::other) {
            QCOMPARE(failure.message(), QStringLiteral("yt-dlp nu a reușit: ") + failure.line);
        } else {
            QCOMPARE(failure.message(), YtDlpFailure::sentence(kind));
            QVERIFY(!failure.message().contains(QStringLiteral("yt-dlp:"))); // no English line in the sentence
        }
    }

    // Every kind has a sentence of its own, which says what to do where something can be done.
    void everyKindIsSaid()
    {
        QSet<QString> said;
        for (int k = 0; k <= int(YtDlpFailure::Kind::other); ++k) {
            const QString sentence = YtDlpFailure::sentence(YtDlpFailure::Kind(k));
            QVERIFY2(!sentence.isEmpty() && !said.contains(sentence), qPrintable(sentence));
            said.insert(sentence);
        }
        QVERIFY(YtDlpFailure::from(QStringLiteral("ERROR: [youtube] x: Sign in to confirm you’re not a bot")).cookiesMayHelp());
        QVERIFY(YtDlpFailure::from(QStringLiteral("ERROR: [youtube] x: Unable to extract title; please report this issue")).newerMayHelp());
        QVERIFY(!YtDlpFailure::from(QStringLiteral("ERROR: [youtube] x: Private video")).newerMayHelp());
        // Nothing written at all: still a sentence.
        QCOMPARE(YtDlpFailure::from(QString()).message(), QStringLiteral("yt-dlp nu a reușit."));
    }

    // In another language each kind is said in it, yt-dlp's line still beside the general one.
    void inTheChosenLanguage()
    {
        QStringList romanian;
        for (int k = 0; k <= int(YtDlpFailure::Kind::other); ++k)
            romanian << YtDlpFailure::sentence(YtDlpFailure::Kind(k));
        Language::use(QStringLiteral("en"));
        const auto back = qScopeGuard([] { Language::use(QStringLiteral("ro")); });
        for (int k = 0; k <= int(YtDlpFailure::Kind::other); ++k) {
            const QString sentence = YtDlpFailure::sentence(YtDlpFailure::Kind(k));
            QVERIFY2(!sentence.isEmpty() && !romanian.contains(sentence), qPrintable(sentence));
        }
        QCOMPARE(YtDlpFailure::from(QStringLiteral("ERROR: [youtube] x: Private video. Sign in if you've been granted access")).message(),
                 QStringLiteral("The video is private: only those the author gave access can see it."));
        QCOMPARE(YtDlpFailure::from(QStringLiteral("ERROR: something new")).message(), QStringLiteral("yt-dlp did not succeed: something new"));
    }
};

QTEST_GUILESS_MAIN(TestYtDlpFailure)
#include "tst_yt_dlp_failure.moc"
