/*
 * Checks how a text shared from the host becomes the stored link, and how the messages that carry
 * it are encoded. Each test that needs a host puts up a TestHost, whose handlers answer the app's
 * calls and whose send plays a call coming from the native side. The link lives in one object for
 * the whole process, so cleanup empties it after every test and the later ones depend on that. The
 * last test leaves the share aside and compares the codec with literal bytes, then with the
 * QVariant-based MethodChannel.
 */
#include "core/platform/method_channel.h"
#include "services/incoming/incoming_share.h"
#include "standard_codec.h"
#include "support/async_test.h"
#include "support/test_host.h"

#include <QSignalSpy>
#include <QTest>

namespace codec = sonivra::codec;

namespace {

const QString channel = QStringLiteral("sonivra/incoming");

// Takes ints so that numbers and characters such as 'm' can stand in one list without narrowing
// errors; each is cut to its low eight bits.
codec::Bytes bytes(std::initializer_list<int> values)
{
    codec::Bytes out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

} // namespace

class TestIncomingShare : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The share is the process's: the next test starts without a link.
        TestHost host;
        runSync(IncomingShare::I().initialize());
        // A text without an https link replaces the stored link with none.
        host.send(channel, QStringLiteral("sharedText"), QString());
    }

    void extract_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("a sentence around it") << "Uită-te la asta https://vm.tiktok.com/ZMabc/ e tare!"
                                              << "https://vm.tiktok.com/ZMabc/";
        // The closing parenthesis is dropped while the query, ?t=1, stays.
        QTest::newRow("a parenthesis after it") << "(vezi https://youtu.be/abc?t=1)" << "https://youtu.be/abc?t=1";
        QTest::newRow("angle brackets") << "<https://soundcloud.com/a/b>" << "https://soundcloud.com/a/b";
        QTest::newRow("quotes") << "\"https://x.com/a/status/1\" spune" << "https://x.com/a/status/1";
        QTest::newRow("the first of two") << "https://a.example/1 https://b.example/2" << "https://a.example/1";
        QTest::newRow("http before https") << "http://a.example/1 https://b.example/2" << "https://b.example/2";
        QTest::newRow("only http") << "http://insecure.example/x" << QString();
        QTest::newRow("no link") << "nimic aici" << QString();
        QTest::newRow("no host") << "https:///cale" << QString();
        QTest::newRow("does not parse") << "https://[::1/x" << QString();
        // The host is lower-cased and â in the path becomes its two UTF-8 bytes, %C3%A2.
        QTest::newRow("normalised") << "https://WWW.Example.COM/cântec" << "https://www.example.com/c%C3%A2ntec";
    }
    void extract()
    {
        QFETCH(QString, text);
        QFETCH(QString, link);
        // A missing result becomes an empty string, which is why the rows without a link expect
        // QString().
        QCOMPARE(IncomingShare::extract(text).value_or(QString()), link);
    }

    void linksFromTheHost()
    {
        TestHost host;
        QByteArray asked;
        host.handlers[channel] = [&asked](const QByteArray &call) {
            asked = call;
            return MethodChannel::encodeSuccess(QStringLiteral("Partajat: https://www.instagram.com/reel/1 !"));
        };
        IncomingShare &share = IncomingShare::I();
        // The spy must be there before initialize(), which already brings the first change.
        QSignalSpy changes(&share, &IncomingShare::urlChanged);
        QVERIFY(runSync(share.initialize()).ok());
        QCOMPARE(asked, MethodChannel::encodeCall(QStringLiteral("takeInitial"), {}));
        QCOMPARE(share.url(), QStringLiteral("https://www.instagram.com/reel/1"));
        QCOMPARE(changes.size(), 1);

        // The same link again says nothing; another method or a non-text argument is ignored.
        QVERIFY(host.send(channel, QStringLiteral("sharedText"), QStringLiteral("https://www.instagram.com/reel/1")));
        host.send(channel, QStringLiteral("somethingElse"), QStringLiteral("https://other.example/"));
        host.send(channel, QStringLiteral("sharedText"), 42);
        QCOMPARE(changes.size(), 1);
        host.send(channel, QStringLiteral("sharedText"), QStringLiteral("https://soundcloud.com/a/b"));
        QCOMPARE(share.url(), QStringLiteral("https://soundcloud.com/a/b"));
        // Only an insecure link: cleared.
        host.send(channel, QStringLiteral("sharedText"), QStringLiteral("http://soundcloud.com/a/b"));
        QCOMPARE(share.url(), QString());
        // Three changes: the first link, the SoundCloud link and the clearing.
        QCOMPARE(changes.size(), 3);

        // A null answer leaves the value as it is; a failed one reaches the caller.
        host.handlers[channel] = [](const QByteArray &) { return MethodChannel::encodeSuccess({}); };
        QVERIFY(runSync(share.receive()).ok());
        host.handlers[channel] = [](const QByteArray &) {
            const codec::Bytes failed = codec::encodeError("busy", "try later");
            // The length is passed along because encoded bytes can contain zeros, which would end
            // a plain C string early.
            return QByteArray(reinterpret_cast<const char *>(failed.data()), qsizetype(failed.size()));
        };
        QCOMPARE(runSync(share.receive()).errorText(), QStringLiteral("busy: try later"));
        QCOMPARE(changes.size(), 3);
    }

    // A host without this channel, or no host at all: silence.
    void noNativeSide()
    {
        {
            TestHost host;
            QVERIFY(runSync(IncomingShare::I().initialize()).ok());
            QVERIFY(runSync(IncomingShare::I().receive()).ok());
        }
        // The inner scope has destroyed the host, so this call has nobody to answer it.
        QVERIFY(runSync(IncomingShare::I().receive()).ok());
        QCOMPARE(IncomingShare::I().url(), QString());
    }

    // The encoding, byte for byte, as the host reads and writes it.
    void standardEncoding()
    {
        QCOMPARE(codec::encode(codec::Value()), bytes({0}));
        QCOMPARE(codec::encode(codec::Value(true)), bytes({1}));
        // An integer that fits 32 bits takes four bytes, lowest first: -2 is fe ff ff ff. The next
        // one, 2^32, needs the eight-byte form.
        QCOMPARE(codec::encode(codec::Value(int64_t(-2))), bytes({3, 0xfe, 0xff, 0xff, 0xff}));
        QCOMPARE(codec::encode(codec::Value(int64_t(1) << 32)), bytes({4, 0, 0, 0, 0, 1, 0, 0, 0}));
        // A double starts at a multiple of eight, so seven zeros follow the tag before the eight
        // bytes of 1.0.
        QCOMPARE(codec::encode(codec::Value(1.0)), bytes({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
        // The length counts UTF-8 bytes, not characters: ă is one letter but two bytes.
        QCOMPARE(codec::encode(codec::Value("ă")), bytes({7, 2, 0xc4, 0x83}));
        QCOMPARE(codec::encodeCall({"m", codec::List{codec::Value(), codec::Value(false)}}), bytes({7, 1, 'm', 12, 2, 0, 2}));
        QCOMPARE(codec::encodeSuccess(codec::Value()), bytes({0, 0}));

        // Sizes past one byte, nested values and the app's QVariant side agree.
        const std::string longText(70000, 'x');
        const codec::Bytes encoded = codec::encode(codec::Value(longText));
        QCOMPARE(encoded[1], uint8_t(255));
        // 70000 does not fit in two bytes, so the size is the marker 255 and four more bytes,
        // after one byte of tag.
        QCOMPARE(encoded.size(), size_t(1 + 5 + 70000));
        const codec::Value nested(codec::Map{{codec::Value("a"), codec::Value(codec::List{codec::Value(2.5), codec::Value("b")})}});
        const codec::Bytes round = codec::encode(nested);
        const auto back = codec::decode(round.data(), round.size());
        QVERIFY(back);
        QCOMPARE(codec::encode(*back), round);
        const QByteArray viaQt = MethodChannel::encodeCall(QStringLiteral("m"), QVariantMap{{"a", QVariantList{2.5, "b"}}});
        const auto call = codec::decodeCall(reinterpret_cast<const uint8_t *>(viaQt.constData()), size_t(viaQt.size()));
        QVERIFY(call && call->method == "m");
        // Inside the call the method name comes first and shifts the double's padding, so the
        // arguments are encoded again on their own before comparing.
        QCOMPARE(codec::encode(call->arguments), round);

        // What does not decode is refused, never read past its end.
        const codec::Bytes bad[] = {
            {}, bytes({7, 5, 'a'}), bytes({99}), bytes({12, 255, 0xff, 0xff, 0xff, 0x7f}), bytes({6, 0, 0}),
            bytes({0, 0}), bytes({13, 1, 7, 1, 'k'}),
        };
        // In order: no input, a string shorter than its length, an unknown tag, a list claiming
        // 0x7fffffff items, a cut double, a byte left over after a null, and a map key without its
        // value.
        for (const auto &b : bad)
            QVERIFY(!codec::decode(b.data(), b.size()));
        const codec::Bytes notAnEnvelope = bytes({2});
        QVERIFY(!codec::decodeEnvelope(notAnEnvelope.data(), notAnEnvelope.size()));
    }
};

QTEST_GUILESS_MAIN(TestIncomingShare)
#include "tst_incoming_share.moc"
