// Feeds the LRC reader, the file-name query and the candidate ranking random and mutated texts,
// and checks that each input ends quickly with a well-formed result.
//   fuzz_lyrics [INPUTS] [SEED]   prints one line: inputs, crashes (0, or it died), broken, slowest
// A crash ends the process; a broken result or an input slower than a second ends it with 1.

#include "services/lyrics/lyrics_sync_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// About half of the inputs start from one of these. Correct stamps stand beside odd ones, such as
// 75 seconds, a colon before the fraction and three stamps on one line, so mutation begins close
// to the reader's branches.
const char *const seeds[] = {
    "[ar:Ana]\n[ti:Mere]\n[offset:+500]\n[00:00.20]Prima\n[00:02.50]A doua [00:30.00]\n[01:02.123]Refren\n",
    "[00:05]a\n[00:05:5]b\n[00:05.05]c\n[00:75.00]nu\n[12:59.9]d\r\n",
    "[offset:-250]\n[00:01]x\n[00:01][00:03][00:09]refren\n[00:06]\n",
    "Artist - Song (Official Video) [HD] (2).mp3",
    "Ana - Mere - Cover.m4a",
};

// Pieces for tokenSoup and for the insertions in mutate. Some of the long numbers sit at or beyond
// the limits of a signed 64-bit integer, and \xFF cannot occur in valid UTF-8.
const char *const tokens[] = {
    "[", "]", ":", ".", "\n", "\r\n", "[offset:", "+", "-", "0", "9", "59", "60", "99", "00:00", "[00:00.00]", "[99:59.999]",
    "99999999999999999999", "153722867280912", "9223372036854775807", "-9223372036854775808", "(official", "(", ")",
    "- cover", ".mp3", "ăîșțâ", "Ș", "\xF0\x9F\x8E\xB5", "\\", "\xFF", "\0", " ", "\t",
};

// Makes the whole input sequence from the seed. Every input advances the same generator, so input
// 500 comes back only by running the same seed past 500. Changing a table, a case or the order of
// draws changes what a seed yields.
class Fuzzer {
public:
    explicit Fuzzer(quint64 seed) : m_random(seed) {}

    QByteArray next()
    {
        // On average two inputs in ten are raw bytes, two are token runs, one is a repeated line
        // and five are mutated seeds.
        switch (pick(10)) {
        case 0: case 1: return randomBytes(pick(400));
        case 2: case 3: return tokenSoup(pick(80));
        case 4: return repeated();
        default: return mutate(QByteArray(seeds[pick(std::size(seeds))]));
        }
    }

private:
    // An empty range gives 0 without a draw; below - 1 would otherwise wrap to the largest size_t.
    size_t pick(size_t below) { return below ? std::uniform_int_distribution<size_t>(0, below - 1)(m_random) : 0; }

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

    // Many lines at once: the reader must stay linear.
    QByteArray repeated()
    {
        const QByteArray line = mutate(QByteArray("[01:02.30]vers\n"));
        // The unmutated line is 15 bytes, so 2000 copies make 30,000 bytes, enough to show a
        // reader whose time grows with the square of the length.
        return line.repeated(qsizetype(1 + pick(2000)));
    }

    QByteArray mutate(QByteArray text)
    {
        for (size_t n = 1 + pick(8); n > 0; --n) {
            // The + 1 lets an edit land at the very end and keeps the range from being empty once
            // earlier edits have removed everything. Overwriting needs an existing byte, hence its
            // own check.
            const qsizetype at = qsizetype(pick(size_t(text.size()) + 1));
            switch (pick(5)) {
            case 0: text.insert(at, tokens[pick(std::size(tokens))]); break;
            case 1: text.remove(at, qsizetype(pick(16))); break;
            case 2: if (at < text.size()) text[at] = char(pick(256)); break;
            case 3: text.insert(at, text.mid(qsizetype(pick(size_t(text.size()) + 1)), qsizetype(pick(64)))); break;
            default: text.insert(at, QByteArray::number(qlonglong(m_random()))); break;
            }
        }
        return text;
    }

    std::mt19937_64 m_random;
};

// What a result must look like whatever the input.
bool wellFormed(const QList<SyncedLine> &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Equal times pass, going backwards does not. An empty list is well formed too.
        if (lines[i].time < 0 || (i > 0 && lines[i].time < lines[i - 1].time) || lines[i].text.contains(u'\n') ||
            lines[i].text != lines[i].text.trimmed())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long inputs = argc > 1 ? std::atol(argv[1]) : 100000;
    const quint64 seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    Fuzzer fuzzer(seed);
    long broken = 0;
    qint64 slowest = 0;
    QElapsedTimer clock;
    for (long i = 0; i < inputs; ++i) {
        const QByteArray input = fuzzer.next();
        const QString text = (i % 2) ? QString::fromUtf8(input) : QString::fromLatin1(input);
        // Started after the input is made, so only the readers are timed.
        clock.start();
        const QList<SyncedLine> lines = LyricsSyncService::parseLrc(text);
        const QString query = LyricsSyncService::queryFromFileName(text);
        // The number runs from -50 to 349, and the length given to score grows by 997 ms an input:
        // input 100 gives 50 and 99.7 s.
        const LyricsMatch match{query, text.left(200), double(i % 400) - 50, text};
        const double score = LyricsSyncService::score(LyricsSyncService::queryWords(text), match, std::chrono::milliseconds(i * 997));
        const qint64 took = clock.elapsed();
        slowest = std::max(slowest, took);
        // isfinite is needed because NaN compares false with both bounds and would pass the range
        // test.
        if (!wellFormed(lines) || !std::isfinite(score) || score < -100 || score > 100) {
            ++broken;
            std::fprintf(stderr, "broken result for input %ld (seed %llu): %s\n", i, (unsigned long long)seed, input.toHex().left(400).constData());
        }
        if (took > 1000) {
            ++broken;
            std::fprintf(stderr, "input %ld (seed %llu) took %lld ms\n", i, (unsigned long long)seed, (long long)took);
        }
    }
    // The 0 is fixed text: a crash ends the process before this line.
    std::printf("%ld inputs, 0 crashes, %ld broken, slowest %lld ms\n", inputs, broken, (long long)slowest);
    return broken ? 1 : 0;
}
