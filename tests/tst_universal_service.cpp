// The Universal service against a local HTTPS server standing in for the backend: analysing a
// link, the grab address, and uploading a song reference (MP3 as it is, anything else converted).

#include "core/service_addresses.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "services/universal/universal_service.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"
#include "support/test_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Drives UniversalService through its public calls and checks both ends: the outcome the caller
// gets and, in several tests, the request the server recorded. A test first sets the canned reply,
// then builds a service from ServiceAddresses::current(), runs the call to its end with runSync
// and compares. init() must have pointed the addresses at the running server before the service is
// built. The server is new for each test, while the temporary folder is shared by them all.
// Conversion tests also compare the system's temp folder before and after, to show that no working
// folder stays behind.
const QString reference = QStringLiteral("/files/") + QString(48, u'a') + QStringLiteral(".mp3");

// JSON written with single quotes, so the replies stay readable.
QByteArray json(const char *text)
{
    // Swaps each single quote, so {'ok':true} becomes {"ok":true}; a text with an apostrophe of
    // its own would come out as broken JSON.
    return QByteArray(text).replace('\'', '"');
}

// Looks in the system's temp folder, which other programs share. Callers therefore compare a list
// taken before the upload with one taken after, rather than expecting an empty one.
QStringList referenceFolders()
{
    return QDir::temp().entryList({QStringLiteral("sonivra-reference-*")}, QDir::Dirs);
}

} // namespace

class UniversalServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // Lives as long as the test object, so files stay from one test to the next; a name used again
    // is overwritten.
    QTemporaryDir dir;

    // Makes a file of exactly this size, holding only zero bytes, and returns its full path. A
    // failure ends the run through qFatal, because QVERIFY returns without a value and cannot be
    // used in a function that returns one.
    QString sizedFile(const QString &name, qint64 size)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) // sparse: no time, no disk
            qFatal("cannot make %s", qPrintable(name));
        return file.fileName();
    }

    // Must be called before the upload starts, so the reply is ready when the request arrives.
    void answerUpload(int status, const QByteArray &body)
    {
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/upload"), status, body);
    }

private slots:
    // Runs once, ahead of the tests, since they take their runner from FFmpegRunner::current().
    void initTestCase()
    {
        sonivra_register_ffmpeg_runner(nullptr);
    }

    // Runs before each test and each data row, so received() starts empty and first() is that
    // row's own request.
    void init()
    {
        server = std::make_unique<TestServer>();
        // Set again each time, because the address belongs to the server just made.
        ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(server->url()));
    }

    // Also runs after referenceSizeLimit, which has already dropped the server; resetting an empty
    // unique_ptr does nothing.
    void cleanup()
    {
        server.reset();
    }

    // A row with an empty error expects success, and only then are the other columns compared. A
    // thumbnail that is not https must come back empty without failing the reply: the title still
    // arrives.
    void info_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("uploader");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("thumbnail"); // what the card may show
        QTest::newRow("found") << json("{'title':'Concert','thumbnail':'https://i/t.jpg','uploader':'Ana'}")
                               << "Concert" << "Ana" << "" << "https://i/t.jpg";
        QTest::newRow("a picture of this computer's") << json("{'title':'Concert','thumbnail':'file:///etc/x.png'}")
                                                       << "Concert" << "" << "" << "";
        QTest::newRow("a picture over plain http") << json("{'title':'Concert','thumbnail':'http://i/t.jpg'}")
                                                   << "Concert" << "" << "" << "";
        QTest::newRow("the reply's own error") << json("{'error':'Site-ul nu este suportat.'}") << "" << ""
                                               << "Site-ul nu este suportat." << "";
        QTest::newRow("a null title") << json("{'title':null}") << "" << "" << "Nu am putut analiza linkul." << "";
        QTest::newRow("not an object") << QByteArray("[1]") << "" << "" << "Nu am putut analiza linkul." << "";
    }

    void info()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, title);
        QFETCH(QString, uploader);
        QFETCH(QString, error);
        server->json(QStringLiteral("GET"), QStringLiteral("/app/api/info"), 200, reply);
        UniversalService service(ServiceAddresses::current(), FFmpegRunner::current());
        const QString link = QStringLiteral("https://vimeo.com/123?a=1&b=2");
        const auto outcome = runSync(service.info(link));
        // Compared before the value is touched; the fields below exist only on success. value_or
        // makes a missing field and an empty one count as the same.
        QCOMPARE(outcome.errorText(), error);
        if (outcome.ok()) {
            QCOMPARE(outcome.value->url, link);
            QCOMPARE(outcome.value->title.value_or(QString()), title);
            QCOMPARE(outcome.value->uploader.value_or(QString()), uploader);
            QTEST(outcome.value->thumbnail.value_or(QString()), "thumbnail");
        }
        // Outside the success branch, so rows that expect an error also prove that the whole link
        // was sent.
        QCOMPARE(server->received().first().query.value(QStringLiteral("url")), link);
    }

    // "+", "&", "=", "#" and spaces are query text, never read back as something else.
    void grabUrlEncodesTheLink()
    {
        const QString link = QStringLiteral("https://x.test/a b+c?d=1&e=2#f");
        // Only builds an address, with no request and no conversion, so the runner can be null.
        const QString address = UniversalService(ServiceAddresses::current(), nullptr).grabUrl(link, QStringLiteral("video"));
        QCOMPARE(address, server->url(QStringLiteral("/app/api/grab?url=https%3A%2F%2Fx.test%2Fa%20b%2Bc%3Fd%3D1%26e%3D2%23f&type=video")));
        const QUrlQuery query{QUrl(address)};
        // The round trip: decoding the parameter must give back the link character for character,
        // "%2B" as "+" and "%23" as "#".
        QCOMPARE(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), link);
        QCOMPARE(query.queryItemValue(QStringLiteral("type")), QStringLiteral("video"));
    }

    // The size limit, measured before anything is sent: at the limit the upload goes out (here to
    // a backend that is not there), one byte more is refused.
    void referenceSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << qint64(0) << true;
        // The limit is inclusive: maxReferenceBytes itself passes, and an empty file is refused
        // with the same message as one too big.
        QTest::newRow("one byte over") << UniversalService::maxReferenceBytes + 1 << true;
        QTest::newRow("exactly 200 MiB") << UniversalService::maxReferenceBytes << false;
    }

    void referenceSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, refused);
        // Named .mp3 so that the accepted row goes straight to the network; the zero bytes inside
        // could not be converted.
        const QString file = sizedFile(QStringLiteral("big.mp3"), size);
        // The address override still names the stopped server, so an upload that is let through
        // ends in a connection failure.
        server.reset(); // nothing listens any more
        UniversalService service(ServiceAddresses::current(), FFmpegRunner::current());
        const auto outcome = runSync(service.uploadReferenceFile(file));
        // Removed ahead of the checks, because a failing check returns from the function at once
        // and would leave the big file in the shared folder.
        QFile::remove(file);
        QVERIFY(!outcome.ok());
        if (refused) {
            QCOMPARE(outcome.errorText(), QStringLiteral("Referința trebuie să fie un fișier audio de maximum 200 MB."));
            return;
        }
        // Accepted: the upload really went out, and found no server.
        try {
            // Both kinds of row fail, so the exception's type and kind must tell a refused file
            // from an upload that was tried. Rethrowing is the way to read them from the stored
            // error.
            std::rethrow_exception(outcome.error);
        } catch (const HttpError &error) {
            QCOMPARE(error.kind, HttpError::Kind::noConnection);
        } catch (...) {
            QFAIL(qPrintable(QStringLiteral("not a connection failure: ") + outcome.errorText()));
        }
    }

    void anMp3GoesAsItIs()
    {
        const QString file = dir.filePath(QStringLiteral("Piesă.MP3"));
        QVERIFY(MediaFixtures::tone(file + QStringLiteral(".mp3"), 1));
        // The upper-case extension and the non-ASCII letter are part of the test: neither may
        // cause a conversion or stop the file from being read.
        QVERIFY(QFile::rename(file + QStringLiteral(".mp3"), file));
        answerUpload(200, "{\"url\":\"" + reference.toUtf8() + "\"}");
        UniversalService service(ServiceAddresses::current(), FFmpegRunner::current());
        const auto outcome = runSync(service.uploadReferenceFile(file, QStringLiteral("MP3")));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        // The server answers with a path only, and the service must return it joined to the API
        // base: ".../app/api" followed by "/files/aaa...a.mp3".
        QCOMPARE(*outcome.value, server->url(QStringLiteral("/app/api")) + reference);
        const auto request = server->received().first();
        QCOMPARE(request.query.value(QStringLiteral("ext")), QStringLiteral("MP3"));
        QCOMPARE(request.headers.value(QStringLiteral("content-type")), QStringLiteral("application/octet-stream"));
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(request.body, original.readAll());
    }

    void aWavIsConvertedFirst()
    {
        const QString wav = dir.filePath(QStringLiteral("voce.wav"));
        QVERIFY(MediaFixtures::tone(wav, 2));
        const QStringList before = referenceFolders();
        answerUpload(200, "{\"url\":\"" + reference.toUtf8() + "\"}");
        UniversalService service(ServiceAddresses::current(), FFmpegRunner::current());
        const auto outcome = runSync(service.uploadReferenceFile(wav, QStringLiteral("wav")));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const auto request = server->received().first();
        // The caller said "wav", but the extension sent must describe the converted bytes.
        QCOMPARE(request.query.value(QStringLiteral("ext")), QStringLiteral("mp3"));
        const QString sent = dir.filePath(QStringLiteral("sent.mp3"));
        QFile copy(sent);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(request.body);
        // Closed first so that all bytes are on disk when streams() reads the file by its path.
        copy.close();
        QCOMPARE(MediaFixtures::streams(sent), QStringList{QStringLiteral("audio")});
        QCOMPARE(referenceFolders(), before);
    }

    void aFailedConversionLeavesNoFolder()
    {
        // A thousand zero bytes are well within the size limit but are no audio, so the failure
        // comes from the conversion. The empty received() at the end shows that nothing was sent
        // after it.
        const QString broken = sizedFile(QStringLiteral("broken.ogg"), 1000);
        const QStringList before = referenceFolders();
        UniversalService service(ServiceAddresses::current(), FFmpegRunner::current());
        QVERIFY(!runSync(service.uploadReferenceFile(broken, QStringLiteral("ogg"))).ok());
        QCOMPARE(referenceFolders(), before);
        QVERIFY(server->received().isEmpty());
    }

    // An empty error means the reply is accepted. The refused addresses each differ from a valid
    // one in a single respect, so a row fails for the reason in its name: 48 digits on a foreign
    // host, 47 digits, or 48 capitals.
    void repliesToTheUpload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        const QByteArray hex47(47, 'a');
        QTest::newRow("an address on another host")
            << 200 << QByteArray("{\"url\":\"https://evil.example/files/" + QByteArray(48, 'a') + ".mp3\"}")
            << "Serverul a returnat o referință invalidă.";
        QTest::newRow("47 digits") << 200 << QByteArray("{\"url\":\"/files/" + hex47 + ".mp3\"}")
                                   << "Serverul a returnat o referință invalidă.";
        QTest::newRow("capital digits") << 200 << QByteArray("{\"url\":\"/files/" + QByteArray(48, 'A') + ".mp3\"}")
                                        << "Serverul a returnat o referință invalidă.";
        // Starts with "/" like a valid path, yet by URL rules "//" begins a host name, so a check
        // of the first character alone would let it through.
        QTest::newRow("another host without a scheme")
            << 200 << QByteArray("{\"url\":\"//evil.example/files/" + QByteArray(48, 'a') + ".mp3\"}")
            << "Serverul a returnat o referință invalidă.";
        QTest::newRow("a valid path with a query") << 200 << QByteArray("{\"url\":\"/files/" + QByteArray(48, 'a') + ".mp3?expires=1999999999\"}")
                                                   << "";
        // A success status without an address gives the general upload error, not the one for an
        // invalid reference.
        QTest::newRow("no url") << 200 << json("{'ok':true}") << "Încărcarea referinței a eșuat.";
        QTest::newRow("an error status") << 413 << json("{'error':'Fișierul este prea mare.'}")
                                         << "Fișierul este prea mare.";
    }

    void repliesToTheUpload()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        const QString file = dir.filePath(QStringLiteral("ref.mp3"));
        QVERIFY(MediaFixtures::tone(file, 1));
        answerUpload(status, reply);
        UniversalService service(ServiceAddresses::current(), FFmpegRunner::current());
        const auto uploaded = runSync(service.uploadReferenceFile(file));
        QCOMPARE(uploaded.errorText(), error);
        // The value may be read here because the comparison above has already shown that there was
        // no error.
        if (error.isEmpty()) // the reference as the backend gave it, its expiry with it
            QVERIFY(uploaded.value->endsWith(QStringLiteral(".mp3?expires=1999999999")));
    }
};

// Starts an application object without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(UniversalServiceTest)
#include "tst_universal_service.moc"
