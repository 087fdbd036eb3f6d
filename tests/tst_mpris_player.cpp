// The app player as the desktop's media-player protocol offers it, on a session bus of the
// test's own: what another program reads, the calls that move the real player, and the signals.

#include "ffmpeg/process_ffmpeg_runner.h"
#include "services/desktop/mpris_player.h"
#include "services/media/cover_art.h"
#include "services/media/local_media_processor.h"
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"
#include "support/fake_audio_output.h"
#include "support/session_bus.h"
#include "support/test_store.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Name and path are taken from MprisPlayer itself, so the calls below go exactly where it
// publishes. The interface name is fixed by the MPRIS protocol and written out.
const QString service = QString::fromLatin1(MprisPlayer::serviceName);
const QString path = QString::fromLatin1(MprisPlayer::objectPath);
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

// The tests share one bus, started in initTestCase, but each builds its own store, audio output,
// player and MprisPlayer on a separately named connection. They all use the same service name, so
// it has to be free again when a test's MprisPlayer is gone; nameAlreadyTaken could not register
// it otherwise. State is read back over the bus with property(), and actions go through call().
class TestMprisPlayer : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionBus> bus;

    // Another program on the same bus.
    QDBusConnection listener() { return bus->connect(QStringLiteral("listener")); }
    // The player answers on this thread: each call waits with the event loop running (and without
    // QDBusInterface, whose introspection would block it).
    QDBusMessage send(const QString &interface, const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // BlockWithGui keeps the event loop turning during the wait. With no answer in 5 seconds
        // the result is an error message, which the two helpers below turn into an invalid value
        // or false.
        return listener().call(message, QDBus::BlockWithGui, 5000);
    }
    // Get wraps its answer in a D-Bus variant, which is taken off here. An error reply gives an
    // invalid QVariant, which reads as an empty string or as false.
    QVariant property(const QString &interface, const QString &name)
    {
        const QDBusMessage reply = send(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant() : QVariant();
    }
    // True means that the call was answered, not that the player has already moved, so the tests
    // follow it with a QTRY check of the effect.
    bool call(const QString &method, const QVariantList &arguments = {})
    {
        return send(playerInterface, method, arguments).type() == QDBusMessage::ReplyMessage;
    }

private slots:
    void initTestCase()
    {
        bus = std::make_unique<SessionBus>();
        // A failure here makes QTest skip the test functions, none of which can work without the
        // bus.
        QVERIFY(bus->ok());
    }
    void cleanupTestCase() { bus.reset(); }

    void playerOnTheBus()
    {
        TestStore store;
        FakeAudioOutput output;
        // The player keeps a pointer to the output, and MprisPlayer works on the player. Declaring
        // them in this order destroys them in the reverse one, so nothing outlives what it uses.
        AppPlayer player(&output, Preferences::process());
        QVERIFY(runSync(player.initialize()).ok());
        MprisPlayer mpris(player, bus->connect(QStringLiteral("sonivra")));
        QVERIFY(mpris.publish());

        QCOMPARE(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")).toString(), QStringLiteral("Sonivra"));
        QCOMPARE(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("DesktopEntry")).toString(), QStringLiteral("sonivra"));
        // Before anything is queued the status is Stopped; after a pause, with a track loaded, it
        // is Paused.
        QCOMPARE(property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
        QCOMPARE(property(playerInterface, QStringLiteral("CanPlay")).toBool(), false);

        QDBusConnection bus = listener();
        // The spy cannot watch the bus directly. The D-Bus signal is connected to this object's
        // own signal, which the spy records. Both must be in place before playTracks, or the first
        // change could be missed.
        QSignalSpy changes(this, SIGNAL(propertiesChanged(QString, QVariantMap, QStringList)));
        QVERIFY(bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                            SIGNAL(propertiesChanged(QString, QVariantMap, QStringList))));

        QVERIFY(runSync(player.playTracks({{"/m/unu.mp3", "Unu", true}, {"/m/doi.mp3", "Doi", true}})).ok());
        QTRY_COMPARE(property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QTRY_VERIFY(!changes.isEmpty());
        // The first argument of PropertiesChanged names the interface whose properties changed.
        QCOMPARE(changes.last().at(0).toString(), playerInterface);
        // A map inside a D-Bus variant arrives still marshalled; qdbus_cast unpacks it.
        const QVariantMap metadata = qdbus_cast<QVariantMap>(property(playerInterface, QStringLiteral("Metadata")));
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Unu"));
        QCOMPARE(property(playerInterface, QStringLiteral("CanGoNext")).toBool(), true);

        // The desktop's keys move the real player.
        QVERIFY(call(QStringLiteral("PlayPause")));
        QTRY_VERIFY(!player.playing());
        QTRY_COMPARE(property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        QVERIFY(call(QStringLiteral("PlayPause")));
        QTRY_VERIFY(player.playing());
        QVERIFY(call(QStringLiteral("Next")));
        QTRY_COMPARE(player.index(), 1);
        QTRY_COMPARE(qdbus_cast<QVariantMap>(property(playerInterface, QStringLiteral("Metadata"))).value(QStringLiteral("xesam:title")).toString(),
                     QStringLiteral("Doi"));
        // The second of two tracks is the last, so there is nothing to go on to.
        QCOMPARE(property(playerInterface, QStringLiteral("CanGoNext")).toBool(), false);
        QVERIFY(call(QStringLiteral("Previous")));
        QTRY_COMPARE(player.index(), 0);

        // Seeking: by an offset, and to a place in the track that plays, never another's.
        QVERIFY(call(QStringLiteral("Seek"), {qlonglong(3'000'000)}));
        // MPRIS counts in microseconds and the output in milliseconds: an offset of 3,000,000 from
        // the start is 3000.
        QTRY_COMPARE(output.seekedTo, qint64(3000));
        // Set to a value no seek would give, so that an unwanted seek shows up below.
        output.seekedTo = -1;
        // The track's id ends in its index in the queue. Index 0 is playing, so a position meant
        // for track 1 must be ignored, though the call itself is still answered.
        QVERIFY(call(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath("/org/sonivra/track/1")), qlonglong(1'000'000)}));
        // There is no change to wait for when nothing should happen, hence a fixed pause before
        // looking.
        QTest::qWait(100);
        QCOMPARE(output.seekedTo, qint64(-1));
        QVERIFY(call(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath("/org/sonivra/track/0")), qlonglong(1'500'000)}));
        QTRY_COMPARE(output.seekedTo, qint64(1500));

        QVERIFY(call(QStringLiteral("Stop")));
        QTRY_VERIFY(!player.playing());
    }

    // A local file is told by its tags and its cover; one without tags by its name, without the
    // extension.
    void aFileToldByItsTags()
    {
        // Declared first so that the directory is removed last, after the objects that work with
        // files in it.
        QTemporaryDir dir;
        const QString sound = dir.filePath(QStringLiteral("sunet.mp3"));
        const QString picture = dir.filePath(QStringLiteral("copertă.png"));
        QVERIFY(MediaFixtures::tone(sound, 1, {"-c:a", "libmp3lame"}));
        QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=80x80", "-frames:v", "1", picture}));
        ProcessFFmpegRunner ffmpeg;
        LocalMediaProcessor media(&ffmpeg);
        const QString tagged = dir.filePath(QStringLiteral("piesa 01.mp3"));
        // The tags and picture go into a new file. The source stays untagged and serves as the
        // second track.
        QVERIFY(runSync(media.writeTags(sound, tagged, AudioFormat::mp3, AudioTags{"Cântec de vară", "Ana Pop", "Vara", 3, {}}, picture)).ok());
        CoverArt covers(dir.filePath(QStringLiteral("covers")), &ffmpeg);

        TestStore store;
        FakeAudioOutput output;
        AppPlayer player(&output, Preferences::process());
        QVERIFY(runSync(player.initialize()).ok());
        // The media processor and cover store are optional: playerOnTheBus does without them. They
        // are passed by pointer, so they have to outlive this object.
        MprisPlayer mpris(player, bus->connect(QStringLiteral("tags")), &media, &covers);
        QVERIFY(mpris.publish());
        QVERIFY(runSync(player.playTracks({{tagged, QStringLiteral("piesa 01.mp3"), true}, {sound, QStringLiteral("sunet.mp3"), true}})).ok());
        // Asks the bus afresh on each use, which lets the QTRY checks below see the metadata
        // change.
        const auto metadata = [this] { return qdbus_cast<QVariantMap>(property(playerInterface, QStringLiteral("Metadata"))); };
        // The track was queued under its file name and the tag replaces that once it has been
        // read, so the check has to wait. Artist, album and number are then expected to be there
        // too and are read without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Cântec de vară"), 10000);
        QCOMPARE(metadata().value(QStringLiteral("xesam:artist")).toStringList(), QStringList{"Ana Pop"});
        QCOMPARE(metadata().value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Vara"));
        QCOMPARE(metadata().value(QStringLiteral("xesam:trackNumber")).toInt(), 3);
        // The picture may arrive later than the tags and gets its own wait.
        QTRY_VERIFY_WITH_TIMEOUT(metadata().value(QStringLiteral("mpris:artUrl")).toString().startsWith(QStringLiteral("file:///")), 10000);
        // QFileInfo gives size 0 for a missing file, so this checks both that the cover exists and
        // that it has content.
        QVERIFY(QFileInfo(QUrl(metadata().value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile()).size() > 0);

        player.skipToNextAsync();
        QTRY_COMPARE(player.index(), 1);
        QTRY_COMPARE(metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("sunet"));
        QTest::qWait(300); // its tags and picture have been read by now: it has none
        QCOMPARE(metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("sunet"));
        // These keys would also be present if the previous track's artist or cover had been
        // carried over.
        QVERIFY(!metadata().contains(QStringLiteral("xesam:artist")) && !metadata().contains(QStringLiteral("mpris:artUrl")));
        QDBusConnection::disconnectFromBus(QStringLiteral("tags"));
    }

    // A second instance cannot take the name: it stays quiet instead of failing the start.
    void nameAlreadyTaken()
    {
        TestStore store;
        FakeAudioOutput output;
        AppPlayer player(&output, Preferences::process());
        QDBusConnection other = bus->connect(QStringLiteral("other"));
        // The other connection now owns the name, as a running first instance would.
        QVERIFY(other.registerService(service));
        MprisPlayer mpris(player, bus->connect(QStringLiteral("second")));
        QVERIFY(!mpris.publish());
        // The name is given back because the bus goes on serving whatever test runs next.
        other.unregisterService(service);
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));
        QDBusConnection::disconnectFromBus(QStringLiteral("second"));
    }

signals:
    // Emitted only through the D-Bus connection made in playerOnTheBus. Its parameter types must
    // match the SIGNAL strings there, which are looked up by text at run time.
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
};

QTEST_GUILESS_MAIN(TestMprisPlayer)
#include "tst_mpris_player.moc"
