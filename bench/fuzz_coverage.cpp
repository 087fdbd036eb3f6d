// The readers of outside data under clang's libFuzzer, which learns from the code each input
// reaches. One target a process, named by SONIVRA_FUZZ_TARGET; a broken result aborts, so the
// fuzzer keeps the input that shows it. Built only with SONIVRA_LIBFUZZER (bench/run does).

#include "fuzz_targets.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {
const FuzzTarget *target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Reservations make files: in a home of our own, never the user's download folder.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    static QCoreApplication app(*argc, *argv);
    const QString name = qEnvironmentVariable("SONIVRA_FUZZ_TARGET");
    const auto found = fuzzTargets().find(name);
    if (found == fuzzTargets().end()) {
        std::fprintf(stderr, "SONIVRA_FUZZ_TARGET names no target: %s\n", qPrintable(name));
        std::exit(2);
    }
    target = &found->second;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Both readings of the bytes, as the mutation fuzzer alternates them.
    for (const QString &text : {QString::fromUtf8(input), QString::fromLatin1(input)}) {
        QString wrong;
        try {
            wrong = (*target)(input, text);
        } catch (const std::exception &e) {
            wrong = QStringLiteral("threw ") + QString::fromUtf8(e.what());
        }
        if (!wrong.isEmpty()) {
            std::fprintf(stderr, "broken: %s\n", qPrintable(wrong.left(300)));
            std::abort();
        }
    }
    return 0;
}
