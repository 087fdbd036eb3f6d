#include "core/diagnostics.h"

#include "core/api_exception.h"
#include "core/ordered_json.h"

#include <QDateTime>
#include <QMutex>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

QStringList &events()
{
    static QStringList list;
    return list;
}

// Qt calls the message handler on whichever thread warned (its network thread, a fetch worker),
// so the log takes a lock even though the application writes to it from the UI thread.
QMutex &eventsLock()
{
    static QMutex mutex;
    return mutex;
}

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType();
#endif
}

} // namespace

QString Diagnostics::redact(QString message)
{
    static const QRegularExpression url(QStringLiteral("https?://\\S+"));
    // A scheme word (Bearer, Basic) is not the secret: the credential after it goes as well.
    static const QRegularExpression credential(
        QStringLiteral("(token|password|authorization|key)\\s*[:=]\\s*(?:(?:bearer|basic)\\s+\\S+|\\S+)"),
        QRegularExpression::CaseInsensitiveOption);
    message.replace(url, QStringLiteral("[URL]"));
    message.replace(credential, QStringLiteral("[redacted]"));
    return message;
}

void Diagnostics::record(const QString &tag, const std::exception_ptr &error) noexcept
{
    record(tag, errorText(error));
}

void Diagnostics::record(const QString &tag, const QString &message) noexcept
{
    try {
        QString text = redact(message);
        if (text.size() > maxMessageLength) {
            int cut = maxMessageLength;
            if (text.at(cut - 1).isHighSurrogate())
                --cut; // never leave half a character behind
            text.truncate(cut);
        }
        const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        QMutexLocker lock(&eventsLock());
        auto &list = ::events();
        list.append(stamp + u' ' + tag + u' ' + text);
        while (list.size() > maxEvents)
            list.removeFirst();
    } catch (...) {
        // The log is the last resort: it never throws into the code that reports a failure.
    }
}

QString Diagnostics::exportJson()
{
    const QStringList list = events();
    QString out = QStringLiteral("{\n  \"platform\": ") + OrderedJson::quote(platformName())
        + QStringLiteral(",\n  \"events\": ");
    if (list.isEmpty()) {
        out += QStringLiteral("[]");
    } else {
        out += QStringLiteral("[\n");
        for (qsizetype i = 0; i < list.size(); ++i)
            out += QStringLiteral("    ") + OrderedJson::quote(list.at(i)) + (i + 1 < list.size() ? ",\n" : "\n");
        out += QStringLiteral("  ]");
    }
    return out + QStringLiteral("\n}");
}

QStringList Diagnostics::events()
{
    QMutexLocker lock(&eventsLock());
    return ::events();
}

void Diagnostics::clearForTests()
{
    QMutexLocker lock(&eventsLock());
    ::events().clear();
}
