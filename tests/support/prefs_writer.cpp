// Writes "counter" = 1, 2, 3, … into a store until killed, printing each value once its write
// has committed.

#include "core/preferences.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto store = SqlitePreferences::open(QString::fromLocal8Bit(argv[1]));
    // A long value makes each write span several pages, so a kill can land mid-write.
    const QString padding(20000, QLatin1Char('x'));
    for (long i = 1;; ++i) {
        if (!store->write(QStringLiteral("counter"), QString::number(i) + u' ' + padding))
            return 3;
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
}
