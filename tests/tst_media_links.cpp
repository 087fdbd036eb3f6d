// Reading titles and media addresses out of replies whose layout is not fixed.

#include "core/ordered_json.h"
#include "services/tiktok/media_links.h"

#include <QTest>

namespace {

// JSON written with single quotes, so the cases stay readable.
OrderedJson::Value json(const char *text)
{
    const auto parsed = OrderedJson::parse(QByteArray(text).replace('\'', '"'));
    // A mistyped case stops the whole run with its text, instead of passing for a wrong result of
    // the function under test.
    if (!parsed)
        qFatal("not JSON: %s", text);
    return *parsed;
}

// One match here rules an address out, whatever its score. "nowatermark" and "no_watermark" both
// contain "watermark", yet must pass, so a plain substring check would not do.
const QStringList videoAvoid{".jpg", ".png", ".webp", "cover", "avatar", ".mp3", "music", "watermark", "wmplay"};
// One of these is enough, in the address or in its context; an address with none of them is
// refused.
const QStringList videoRequired{".mp4", "video", "play"};
// Each match adds 5, and the words overlap: "hdplay" also matches "hd" and "play", which makes 15.
const QStringList videoPreferred{"nowatermark", "no_watermark", "nowm", "hdplay", "hd", "play"};

} // namespace

class MediaLinksTest : public QObject {
    Q_OBJECT

private slots:
    void parseKeepsTheOrderOfTheText()
    {
        // The doubled backslashes leave the escapes for the JSON reader to decode; the last two
        // are a surrogate pair that must join into one character.
        const auto value = json("{'z': 1, 'a': [true, null, -2.5e1], 'm': 'x\\u0103\\n\\ud83c\\udfb5'}");
        QCOMPARE(value.members.size(), size_t(3));
        // "z" stays ahead of "a". A QJsonObject would sort its keys, and the functions tested
        // below depend on which member comes first.
        QCOMPARE(value.members[0].first, QStringLiteral("z"));
        QCOMPARE(value.members[1].first, QStringLiteral("a"));
        QCOMPARE(value.member(QStringLiteral("a"))->items[2].number, -25.0);
        QCOMPARE(value.member(QStringLiteral("m"))->text, QStringLiteral("xă\n🎵"));
        // A number has a text form, while null, the second item of "a", has none.
        QCOMPARE(value.member(QStringLiteral("z"))->textForm(), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(value.member(QStringLiteral("a"))->items[1].textForm(), std::nullopt);
    }

    void parseRefusesWhatIsNotOneValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("two values") << QByteArray("{} {}");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("unclosed text") << QByteArray("\"abc");
        // A real newline byte sits inside the quotes here, unlike the escaped one accepted above.
        QTest::newRow("control character in text") << QByteArray("\"a\nb\"");
        QTest::newRow("leading zero") << QByteArray("01");
        QTest::newRow("bare word") << QByteArray("nope");
        // The brackets balance, so the depth alone is the reason to refuse.
        QTest::newRow("nested too deep") << QByteArray(600, '[') + QByteArray(600, ']');
    }

    void parseRefusesWhatIsNotOneValue()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!OrderedJson::parse(text));
    }

    void collectUrlsWalksDepthFirstWithContexts()
    {
        const auto found = collectUrls(json("{'data': {'play': 'https://v/1.mp4', 'quality': 'hd'},"
                                            " 'list': [{'type': 'Audio', 'url': 'http://a/2.mp3', 'format': 'https://f/3'}],"
                                            " 'caps': 'HTTPS://c/4', 'n': 5}"));
        // Five members look like candidates, but "HTTPS" in capitals is not recognised as an
        // address and "n" is a number.
        QCOMPARE(found.size(), 3);
        QCOMPARE(found[0].url, QStringLiteral("https://v/1.mp4"));
        // The context is the path of keys, each with a space before and after it, then the labels
        // found beside the address. "quality" comes after "play" in the text and still counts, so
        // labels are gathered from the whole object first.
        QCOMPARE(found[0].context, QStringLiteral(" data  play quality:hd"));
        // A label whose value is an address is no label, but is collected.
        QCOMPARE(found[1].url, QStringLiteral("http://a/2.mp3"));
        // The position in the list adds nothing to the path, and the label's value is lowered to
        // "audio".
        QCOMPARE(found[1].context, QStringLiteral(" list  url type:audio"));
        QCOMPARE(found[2].url, QStringLiteral("https://f/3"));
        // The text to match is the address, a space, then the context, so one word list can test
        // both.
        QCOMPARE(found[2].matchText(), QStringLiteral("https://f/3  list  format type:audio"));
        QVERIFY(collectUrls(json("{}")).isEmpty());
    }

    void pickUrl_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("picked");
        QTest::newRow("hdplay scores 15 and beats play's 5")
            << "{'play': 'https://t/p.mp4', 'hdplay': 'https://t/h.mp4'}" << "https://t/h.mp4";
        QTest::newRow("a .mp4 under download passes with 0") << "{'download': 'https://t/d.mp4'}" << "https://t/d.mp4";
        // Both pass through "video" and score 0, so a later address has to score higher, not
        // equal, to take over.
        QTest::newRow("equal scores: the first found") << "{'a': 'https://t/1/video', 'b': 'https://t/2/video'}"
                                                       << "https://t/1/video";
        // The first two fall by their key, the third by its extension; the last has no key that
        // helps and passes on ".mp4".
        QTest::newRow("pictures, music and covers are avoided")
            << "{'cover': 'https://t/c.mp4', 'music': 'https://t/m.mp4', 'x': 'https://t/p.jpg', 'y': 'https://t/v.mp4'}"
            << "https://t/v.mp4";
        // Both kinds of address: the clean one wins, the watermarked one is never chosen.
        QTest::newRow("the clean video over the watermarked one")
            << "{'watermark': 'https://t/w.mp4', 'wmplay': 'https://t/wm.mp4', 'no_watermark': 'https://t/c.mp4'}"
            << "https://t/c.mp4";
        QTest::newRow("nowatermark in the address")
            << "{'video': ['https://t/watermark/a.mp4', 'https://t/nowatermark/b.mp4']}" << "https://t/nowatermark/b.mp4";
        // The outer key is a clean word but the inner one is "watermark" by itself, and that rules
        // the address out.
        QTest::newRow("watermark beside a clean word still avoided")
            << "{'no_watermark': {'watermark': 'https://t/x.mp4'}}" << "";
        QTest::newRow("nothing required is there") << "{'page': 'https://t/about'}" << "";
    }

    void pickUrl()
    {
        QFETCH(QString, reply);
        QFETCH(QString, picked);
        // The slot has the same name as the function under test and would hide it, hence the "::".
        // The temporary bytes last until the whole expression ends, so the pointer into them stays
        // valid during parsing.
        const auto chosen = ::pickUrl(collectUrls(json(reply.toUtf8().constData())), videoAvoid, videoRequired, videoPreferred);
        QCOMPARE(chosen.value_or(QString()), picked);
    }

    void pickUrlWithoutRequiredTermsKeepsAll()
    {
        const auto candidates = collectUrls(json("{'a': 'https://t/a', 'b': 'https://t/b/hd'}"));
        // An empty required list sets no condition; it doesn't refuse everything.
        QCOMPARE(::pickUrl(candidates, {}, {}, {"hd"}), std::optional<QString>(QStringLiteral("https://t/b/hd")));
        QCOMPARE(::pickUrl({}, {}, {}, {}), std::nullopt);
    }

    void findTitle_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty object") << "{}" << "";
        // An object's own members are tried before anything nested, even when they come later, and
        // the title is trimmed.
        QTest::newRow("own member over nested") << "{'data': {'title': 'Inner'}, 'desc': ' Outer '}" << "Outer";
        QTest::newRow("blank title skipped") << "{'title': '   ', 'name': 'Name'}" << "Name";
        // The order of the known keys decides within one object, not the order of the text.
        QTest::newRow("order of the title keys") << "{'fulltitle': 'F', 'description': 'D'}" << "D";
        // Between nested objects the text's order decides: "name" in the first beats "title" in
        // the second, although "title" ranks higher within one object.
        QTest::newRow("earlier subtree wins") << "{'b': {'name': 'First'}, 'a': {'title': 'Second'}}" << "First";
        // The number under "title" is passed over, and the search goes on to the next item.
        QTest::newRow("inside a list") << "[1, {'title': 5}, {'desc': 'In list'}]" << "In list";
    }

    void findTitle()
    {
        QFETCH(QString, reply);
        QFETCH(QString, title);
        QCOMPARE(::findTitle(json(reply.toUtf8().constData())).value_or(QString()), title);
    }
};

QTEST_GUILESS_MAIN(MediaLinksTest)
#include "tst_media_links.moc"
