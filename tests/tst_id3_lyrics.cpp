// The ID3 lyrics frame written into real MP3s made by FFmpeg, read back by ffprobe: on Linux and,
// with the Windows FFmpeg, under Wine.

#include "services/lyrics/id3_lyrics.h"
#include "support/media_fixtures.h"
#include "support/test_files.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestId3Lyrics : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private slots:
    // The frame LRC-aware players read, in any MP3: other frames stay, a second run replaces the
    // first, a file without a tag gets one, and a tag of a kind not rewritten is left alone.
    void theMp3LyricsFrame()
    {
        const QString tagged = home.filePath(QStringLiteral("tagged.mp3"));
        QVERIFY(MediaFixtures::tone(tagged, 2, {"-c:a", "libmp3lame", "-metadata", "title=Titlu „ă”", "-metadata", "lyrics=old user text",
                                                "-id3v2_version", "3"}));
        const QByteArray before = MediaFixtures::audioPackets(tagged);
        for (const QString &text : {QStringLiteral("[00:01.00]Întâi"), QStringLiteral("[00:01.00]Apoi\n[00:02.00]Încă")}) {
            const auto again = Id3Lyrics::withLyrics(TestFiles::readAll(tagged), text);
            QVERIFY(again);
            TestFiles::write(tagged, *again);
            QCOMPARE(MediaFixtures::tag(tagged, QStringLiteral("lyrics")), text);
        }
        QCOMPARE(MediaFixtures::tag(tagged, QStringLiteral("title")), QStringLiteral("Titlu „ă”"));
        QCOMPARE(MediaFixtures::audioPackets(tagged), before);
        QVERIFY(!QString::fromLatin1(TestFiles::readAll(tagged)).contains(QStringLiteral("old user text")));

        const QString bare = home.filePath(QStringLiteral("bare.mp3"));
        QVERIFY(MediaFixtures::tone(bare, 2, {"-c:a", "libmp3lame", "-id3v2_version", "0"}));
        QVERIFY(!TestFiles::readAll(bare).startsWith("ID3"));
        TestFiles::write(bare, *Id3Lyrics::withLyrics(TestFiles::readAll(bare), QStringLiteral("doar cuvinte")));
        QCOMPARE(MediaFixtures::tag(bare, QStringLiteral("lyrics")), QStringLiteral("doar cuvinte"));

        QByteArray unsynchronised = TestFiles::readAll(tagged);
        unsynchronised[5] = char(0x80);
        QVERIFY(!Id3Lyrics::withLyrics(unsynchronised, QStringLiteral("x")));
        QByteArray older = TestFiles::readAll(tagged);
        older[3] = 2;
        QVERIFY(!Id3Lyrics::withLyrics(older, QStringLiteral("x")));
        QVERIFY(!Id3Lyrics::withLyrics(TestFiles::readAll(tagged).left(40), QStringLiteral("x"))); // cut short
    }

};

QTEST_GUILESS_MAIN(TestId3Lyrics)
#include "tst_id3_lyrics.moc"
