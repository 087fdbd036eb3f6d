#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace TestFiles {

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
