// Feeds every reader of outside data random and mutated inputs and checks that each input ends
// quickly with a well-formed result or the reader's own error:
//   fuzz_readers TARGET|all [INPUTS] [SEED]   prints "TARGET: N inputs, 0 crashes, B broken, slowest S ms"
// Targets: links, names, sniffer, transfers, platform, replies, lyrics. A crash ends the process
// (the sanitizer build names it); a broken result or an input slower than a second ends it with 1.

#include "fuzz_targets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>

namespace {

// Inputs to start from: one per shape of data the readers meet.
const char *const seeds[] = {
    "[ar:Ana]\n[ti:Mere]\n[offset:+500]\n[00:00.20]Prima\n[00:02.50]A doua [00:30.00]\n[01:02.123]Refren\n",
    "Artist - Song (Official Video) [HD] (2).mp3",
    "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PL1&t=5",
    "uite: https://youtu.be/dQw4w9WgXcQ?si=x și https://vm.tiktok.com/ZM1/",
    "https://www.tiktok.com/@a/video/7234567890123456789",
    "../../etc/x\u202Egpj.mp3",
    R"({"id":"1","url":"https://a.test/x.mp3","name":"x.mp3","state":"done","path":"/d/x.mp3","part":null,"remoteId":"r","etag":"\"e\"","kind":"youtube","format":"mp3","bitrate":128,"inputReady":true,"tags":{"title":"T","track":2}})",
    R"({"id":"dQw4w9WgXcQ","title":"T","channel":"C","duration":212.5,"thumbnails":[{"url":"https://i.ytimg.com/a.jpg","width":480}],"formats":[{"format_id":"140","ext":"m4a","acodec":"mp4a.40.2","vcodec":"none","protocol":"https","url":"https://r.test/a","abr":129.4,"filesize":3433245}]})",
    R"({"code":0,"data":{"title":"Dans","play":"https://v.test/nowm.mp4","wmplay":"https://v.test/wm.mp4","music":"https://v.test/m.mp3","images":["https://i.test/1.jpg"]}})",
    R"({"success":true,"result":{"title":"Iarna","lyrics":"Vers\nRefren"},"songs":[{"title":"A","audio_url":"https://s.test/a.mp3"}]})",
    R"({"error":"Prea multe cereri","message":"încearcă mai târziu"})",
    "\xFF\xD8\xFF\xE0JFIF", "ID3\x03\x00", "\x89PNG\r\n\x1a\n", "OggS\x00", "fLaC", "RIFF\x10\x00\x00\x00WAVE", "\x00\x00\x00\x18" "ftypM4A ",
};

const char *const tokens[] = {
    "[", "]", ":", ".", "\n", "\r\n", "[offset:", "+", "-", "0", "9", "59", "60", "99", "[00:00.00]", "99999999999999999999",
    "9223372036854775807", "-9223372036854775808", "(", ")", "- cover", ".mp3", ".m4a", "ăîșțâ", "\xF0\x9F\x8E\xB5", "\\",
    "\xFF", "\xC3", "\0", " ", "\t", "{", "}", "[", "\"", "\":", ",", "null", "true", "1e308", "-0", "\\u0000", "\\ud800",
    "https://", "http://", "www.youtube.com/watch?v=", "youtu.be/", "tiktok.com/", "/", "?", "&", "=", "#", "%00", "%2F",
    "..", "CON", "\u202E", "\u2066", "url", "title", "play", "data", "result", "formats", "ftyp", "ID3", "PK\x03\x04",
};

// The inputs depend on the seed and on nothing a target does. The generator is the only state
// carried from one input to the next, so an input can be reached again only by making all those
// before it.
class Fuzzer {
public:
    explicit Fuzzer(quint64 seed) : m_random(seed) {}

    QByteArray next()
    {
        // Six inputs in ten on average are mutated seeds, because raw bytes seldom get past a JSON
        // parser or a link pattern.
        switch (pick(10)) {
        case 0: return randomBytes(pick(400));
        case 1: case 2: return tokenSoup(pick(80));
        case 3: return repeated();
        default: return mutate(QByteArray(seeds[pick(std::size(seeds))]));
        }
    }
    // The guard matters for below == 0, where below - 1 would wrap round to the largest size_t.
    size_t pick(size_t below) { return below ? std::uniform_int_distribution<size_t>(0, below - 1)(m_random) : 0; }

private:
    QByteArray randomBytes(size_t size)
    {
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(pick(256));
        return bytes;
    }

    QByteArray tokenSoup(size_t count)
    {
        QByteArray text;
        for (size_t i = 0; i < count; ++i)
            text += tokens[pick(std::size(tokens))];
        return text;
    }

    // Much of the same at once: every reader must stay linear.
    QByteArray repeated()
    {
        // Cutting the seed to at most 40 bytes keeps the product bounded: 40 bytes 3000 times is
        // 120,000 before the edits add or remove any. The cut can leave a JSON object or a UTF-8
        // character open, which is then repeated too.
        const QByteArray piece = mutate(QByteArray(seeds[pick(std::size(seeds))]).left(qsizetype(1 + pick(40))));
        return piece.repeated(qsizetype(1 + pick(3000)));
    }

    QByteArray mutate(QByteArray text)
    {
        // One to eight edits, each working on the result of the one before, so an inserted token
        // can itself be cut, copied or overwritten.
        for (size_t n = 1 + pick(8); n > 0; --n) {
            const qsizetype at = qsizetype(pick(size_t(text.size()) + 1));
            switch (pick(5)) {
            case 0: text.insert(at, tokens[pick(std::size(tokens))]); break;
            case 1: text.remove(at, qsizetype(pick(16))); break;
            case 2: if (at < text.size()) text[at] = char(pick(256)); break;
            // Copies up to 63 bytes of the text into itself, which gives doubled keys, nested
            // brackets and repeated stamps that single-byte edits rarely make.
            case 3: text.insert(at, text.mid(qsizetype(pick(size_t(text.size()) + 1)), qsizetype(pick(64)))); break;
            default: text.insert(at, QByteArray::number(qlonglong(m_random()))); break;
            }
        }
        return text;
    }

    std::mt19937_64 m_random;
};

// Runs one target; the number of broken results.
long run(const QString &name, const FuzzTarget &target, long inputs, quint64 seed)
{
    // A new generator for each target, so every target reads the same sequence for a given seed. A
    // failure seen under "all" comes back when that target is run alone with the same seed and
    // enough inputs.
    Fuzzer fuzzer(seed);
    long broken = 0;
    qint64 slowest = 0;
    QElapsedTimer clock;
    for (long i = 0; i < inputs; ++i) {
        const QByteArray input = fuzzer.next();
        // Even inputs are read as Latin-1 and odd ones as UTF-8; the raw bytes go to the target
        // unchanged either way.
        const QString text = (i % 2) ? QString::fromUtf8(input) : QString::fromLatin1(input);
        clock.start();
        QString wrong;
        try {
            wrong = target(input, text);
        } catch (const std::exception &e) {
            // Targets catch the refusals they expect, so an exception that arrives here counts as
            // broken. One not derived from std::exception is not caught and ends the process.
            wrong = QStringLiteral("threw ") + QString::fromUtf8(e.what());
        }
        const qint64 took = clock.elapsed();
        slowest = std::max(slowest, took);
        // Added to any earlier complaint, so an input that is both wrong and slow is still counted
        // once.
        if (took > 1000)
            wrong += QStringLiteral(" took %1 ms").arg(took);
        if (!wrong.isEmpty()) {
            ++broken;
            // The index and seed are what a replay needs; the hex shows only the first 200 bytes
            // of the input.
            std::fprintf(stderr, "%s: input %ld (seed %llu): %s\n  %s\n", qPrintable(name), i, (unsigned long long)seed,
                         qPrintable(wrong.left(300)), input.toHex().left(400).constData());
        }
    }
    std::printf("%s: %ld inputs, 0 crashes, %ld broken, slowest %lld ms\n", qPrintable(name), inputs, broken, (long long)slowest);
    return broken;
}

} // namespace

int main(int argc, char **argv)
{
    // Reservations make files: in a home of our own, never the user's download folder.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // By the XDG convention this variable takes precedence over .config in HOME, so leaving it set
    // could lead back to the user's own settings.
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    // Text that is not a number reads as 0, which makes a run of no inputs. The fixed default seed
    // makes plain runs repeat each other.
    const long inputs = argc > 2 ? std::atol(argv[2]) : 100000;
    const quint64 seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    long broken = 0;
    // The map is sorted by name, so "all" runs links first and transfers last.
    for (const auto &[name, target] : fuzzTargets())
        if (which == QLatin1String("all") || which == name)
            broken += run(name, target, inputs, seed);
    // An unknown name matched nothing in the loop above; 2 sets that apart from a broken result.
    if (which != QLatin1String("all") && !fuzzTargets().count(which)) {
        std::fprintf(stderr, "no target %s\n", qPrintable(which));
        return 2;
    }
    // The count is reduced to 1 because an exit status keeps only its low eight bits: 256 broken
    // results would read as success.
    return broken ? 1 : 0;
}
