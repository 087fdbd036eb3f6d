#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

namespace TestFiles {

// A file of the build or of the sources by its path from the build folder (the one above the
// running program's own): compiled in as such, it is the same in every clone, and the compiles
// that name it stay in the compiler cache.
inline QString fromBuild(const QString &relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + relative);
}

// `size` bytes of a pattern that shows any byte out of place (`seed` gives another one).
inline QByteArray pattern(qint64 size, int seed = 7)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * seed + i / 97) & 0xff);
    return data;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

} // namespace TestFiles
