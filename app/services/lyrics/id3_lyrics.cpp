/*
 * Rebuilds a file's ID3v2 tag around new lyrics and returns the whole file as a new array. The old
 * tag is walked frame by frame: lyrics frames are dropped, the others are copied byte for byte,
 * and one new lyrics frame is added after them. The audio is copied unchanged behind the new tag.
 * A tag this walk cannot follow gives no result, rather than a file with frames lost.
 */
#include "services/lyrics/id3_lyrics.h"

#include <QList>

namespace {

constexpr int headerSize = 10;

// Seven bits a byte, the top bit ignored: 00 00 02 01 is 2 * 128 + 1 = 257.
quint32 syncsafe(const char *p)
{
    return (quint32(quint8(p[0]) & 0x7f) << 21) | (quint32(quint8(p[1]) & 0x7f) << 14) | (quint32(quint8(p[2]) & 0x7f) << 7)
        | (quint32(quint8(p[3]) & 0x7f));
}

quint32 bigEndian(const char *p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) | quint32(quint8(p[3]));
}

// Fills from the last byte back; bits above the 28th are lost, so callers must stay below 1 << 28.
QByteArray syncsafeBytes(quint32 n)
{
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7)
        out[i] = char(n & 0x7f);
    return out;
}

QByteArray bigEndianBytes(quint32 n)
{
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 8)
        out[i] = char(n & 0xff);
    return out;
}

// UTF-16 with its byte-order mark, as ID3v2.3 allows (encoding 1).
QByteArray utf16(const QString &text)
{
    QByteArray out("\xff\xfe", 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Whether a user text frame holds lyrics: its description (up to its terminator) is "lyrics", or
// "USLT" as FFmpeg names the one it writes for a "lyrics" tag.
bool namesLyrics(const QByteArray &body)
{
    if (body.isEmpty())
        return false;
    const char encoding = body[0];
    const QByteArray rest = body.mid(1);
    QString description;
    if (encoding == 0 || encoding == 3) {
        const QByteArray raw = rest.left(rest.indexOf('\0'));
        description = encoding == 0 ? QString::fromLatin1(raw) : QString::fromUtf8(raw);
    } else {
        QByteArray raw;
        // Steps by whole code units: a zero byte ending one unit and a zero byte starting the next
        // are not a terminator.
        for (qsizetype i = 0; i + 1 < rest.size(); i += 2) {
            if (rest[i] == '\0' && rest[i + 1] == '\0')
                break;
            raw.append(rest[i]).append(rest[i + 1]);
        }
        // Read before the mark is removed below; encoding 1 without a mark is taken as
        // little-endian.
        const bool bigEndianText = encoding == 2 || raw.startsWith("\xfe\xff");
        if (raw.startsWith("\xff\xfe") || raw.startsWith("\xfe\xff"))
            raw.remove(0, 2);
        for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
            const quint8 a = quint8(raw[i]), b = quint8(raw[i + 1]);
            description.append(QChar(bigEndianText ? char16_t(a << 8 | b) : char16_t(b << 8 | a)));
        }
    }
    return description.compare(QLatin1String("lyrics"), Qt::CaseInsensitive) == 0
        || description.compare(QLatin1String("USLT"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QByteArray> Id3Lyrics::withLyrics(const QByteArray &file, const QString &lyrics)
{
    // A file without a tag keeps these defaults: a new v2.3 tag goes in front and the whole file
    // counts as audio.
    int version = 3;
    QList<QByteArray> kept; // whole frames, header included
    qsizetype audioStart = 0;
    if (file.startsWith("ID3")) {
        if (file.size() < headerSize)
            return std::nullopt;
        version = quint8(file[3]);
        const quint8 flags = quint8(file[5]);
        if ((version != 3 && version != 4) || (flags & 0xc0))
            return std::nullopt; // v2.2, or unsynchronised, or an extended header
        const qsizetype tagSize = syncsafe(file.constData() + 6);
        // The tag size leaves out the header and the v2.4 footer: a size of 257 puts the audio at
        // 267, or at 277 with a footer.
        audioStart = headerSize + tagSize + ((version == 4 && (flags & 0x10)) ? headerSize : 0);
        if (audioStart > file.size())
            return std::nullopt;
        qsizetype at = headerSize;
        const qsizetype end = headerSize + tagSize;
        while (at + headerSize <= end) {
            const char *frame = file.constData() + at;
            if (frame[0] == '\0')
                break; // padding
            // The versions differ here: 00 00 02 01 is 257 in v2.4 but 513 in v2.3.
            const qsizetype size = version == 4 ? syncsafe(frame + 4) : bigEndian(frame + 4);
            if (at + headerSize + size > end)
                return std::nullopt;
            const QByteArray id(frame, 4);
            const QByteArray body = file.mid(at + headerSize, size);
            // Old lyrics go in either form, so the new frame is the only one a player can find.
            if (id != "USLT" && !(id == "TXXX" && namesLyrics(body)))
                kept.append(file.mid(at, headerSize + size));
            at += headerSize + size;
        }
    }

    QByteArray body;
    body.append('\x01').append("XXX", 3); // UTF-16, language not known
    body.append("\xff\xfe\0\0", 4); // an empty description
    body.append(utf16(lyrics));
    QByteArray frame("USLT", 4);
    // The size is written in the encoding of the tag's version, as the kept frames' sizes already
    // are.
    frame.append(version == 4 ? syncsafeBytes(quint32(body.size())) : bigEndianBytes(quint32(body.size())));
    frame.append("\0\0", 2);
    frame.append(body);
    kept.append(frame);

    QByteArray frames;
    for (const QByteArray &f : kept)
        frames.append(f);
    frames.append(QByteArray(1024, '\0')); // room for a later tag edit without moving the audio
    // The header's size field holds 28 bits; a larger tag would be written with a wrong length.
    if (frames.size() >= (1 << 28))
        return std::nullopt;
    QByteArray out("ID3", 3);
    // The version stays as read, because the kept frames were copied in its format.
    out.append(char(version)).append('\0').append('\0'); // flags: none (no footer)
    out.append(syncsafeBytes(quint32(frames.size())));
    out.append(frames);
    out.append(file.mid(audioStart));
    return out;
}
