/*
 * Writes JSON text with members in the order given, and reads JSON text into a tree of Value that
 * keeps the order. The writers build strings and share quote() for escaping. parse() runs a
 * Reader, a cursor that moves forward over the caller's bytes; its read() calls itself for nested
 * values, and the first error fails the whole text. A parsed Value becomes text again through
 * textForm() or, spread over lines, through indented().
 */
#include "core/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>
#include <cmath>

QString OrderedJson::quote(const QString &text)
{
    // Room for the text and its two quotes; escapes make it grow further.
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default: {
            // A surrogate without its partner cannot be written as UTF-8: escaped, it reads back
            // as the same text instead of turning into a replacement character.
            const bool paired = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                || (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate());
            if (c.unicode() < 0x20 || (c.isSurrogate() && !paired))
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
        }
    }
    out += u'"';
    return out;
}

// Below 1e17 the value fits qint64, whose limit is about 9.2e18, so the cast is well defined. 1e12
// gives 1000000000000, while 2.5 takes the shortest form that reads back as the same double.
QString OrderedJson::number(double n)
{
    // A whole number in digits, as it was written: the shortest form would make 1e+12 of it.
    if (std::floor(n) == n && std::abs(n) < 1e17)
        return QString::number(qint64(n));
    return QString::number(n, 'g', QLocale::FloatingPointShortest);
}

// Unlike value(), a string comes back without quotes or escapes, so the result is not always JSON.
// A caller cannot tell null from absent here.
std::optional<QString> OrderedJson::textOf(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return number(v.toDouble());
    return value(v);
}

QString OrderedJson::value(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // A double holds whole numbers exactly only up to 2^53, so an integer is written from its
        // 64-bit form; through a double, 9007199254740993 would come out as 9007199254740992.
        if (v.toVariant().typeId() == QMetaType::LongLong)
            return QString::number(v.toInteger());
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String:
        return quote(v.toString());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // A nested object has already been sorted by QJsonObject, so only the members handed to
    // object() keep the caller's order.
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return QStringLiteral("null");
}

QString OrderedJson::object(const Members &members)
{
    QString out = QStringLiteral("{");
    bool first = true;
    // Keys are not compared: one given twice is written twice. Members b=1, a=2 give
    // {"b":1,"a":2}.
    for (const auto &[key, v] : members) {
        if (!first)
            out += u',';
        first = false;
        out += quote(key) + u':' + value(v);
    }
    return out + u'}';
}

// Elements are joined as they are, so each must already be JSON; a plain text has to pass through
// quote() first. No elements give [].
QString OrderedJson::array(const QStringList &encodedElements)
{
    return u'[' + encodedElements.join(u',') + u']';
}

OrderedJson::Value::Value() = default;
// Children are held by value, so a copy duplicates the whole tree below it.
OrderedJson::Value::Value(const Value &) = default;
OrderedJson::Value::Value(Value &&) noexcept = default;
OrderedJson::Value &OrderedJson::Value::operator=(const Value &) = default;
OrderedJson::Value &OrderedJson::Value::operator=(Value &&) noexcept = default;
OrderedJson::Value::~Value() = default;

// Searches from the front in linear time. The pointer leads into this value's own members, so it
// holds only while this value lives and its member list is unchanged.
const OrderedJson::Value *OrderedJson::Value::member(const QString &key) const
{
    for (const auto &[name, value] : members) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

std::optional<QString> OrderedJson::Value::textForm() const
{
    switch (type) {
    case Type::null: return std::nullopt;
    case Type::boolean: return boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Type::number: return OrderedJson::number(number);
    case Type::text: return text;
    case Type::list: {
        QStringList encoded;
        for (const Value &item : items)
            encoded << item.textForm().value_or(QStringLiteral("null"));
        return array(encoded);
    }
    case Type::object: {
        QString out = QStringLiteral("{");
        for (const auto &[key, value] : members) {
            // More than the opening brace means that a member is already there and a comma is due.
            if (out.size() > 1)
                out += u',';
            // textForm() gives a text without quotes and nothing for null, so both are handled
            // here: a="x", b=null gives {"a":"x","b":null}.
            out += quote(key) + u':' + (value.isText() ? quote(value.text) : value.textForm().value_or(QStringLiteral("null")));
        }
        return out + u'}';
    }
    }
    return std::nullopt;
}

namespace {

// A recursive-descent reader of RFC 8259 JSON.
class Reader {
public:
    // Keeps pointers into `json` without copying it, so the array must outlive the reader and stay
    // unchanged; parse() uses the reader within one call.
    explicit Reader(const QByteArray &json) : m_at(json.constData()), m_end(json.constData() + json.size()) {}

    std::optional<OrderedJson::Value> document()
    {
        OrderedJson::Value value;
        if (!read(value, 0))
            return std::nullopt;
        // Blanks may follow the value but nothing else, so `{} x` is refused although its first
        // value was read.
        skipSpace();
        if (m_at != m_end)
            return std::nullopt;
        return value;
    }

private:
    // Each level of nesting takes another stack frame of read(), so the bound protects the stack.
    // The outermost value has depth 0: a value inside 512 containers is still read, one inside 513
    // is not.
    static constexpr int maxDepth = 512;

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    // The length is checked first, so the comparison stays within the input. What follows the word
    // is left to the caller: in `nullx` the x fails there.
    bool literal(const char *word)
    {
        const qsizetype length = qstrlen(word);
        if (m_end - m_at < length || qstrncmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    // Expects a freshly made `out`, since some cases rely on its defaults. After a failure `out`
    // may be half filled, and document() drops it.
    bool read(OrderedJson::Value &out, int depth)
    {
        using Type = OrderedJson::Value::Type;
        if (depth > maxDepth)
            return false;
        skipSpace();
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{': {
            ++m_at;
            out.type = Type::object;
            skipSpace();
            // The empty object is settled before the loop, so the loop can demand a key each time
            // round. That is what refuses `{"a":1,}`: string() meets the brace instead of a quote.
            if (m_at != m_end && *m_at == '}') {
                ++m_at;
                return true;
            }
            while (true) {
                skipSpace();
                QString key;
                if (!string(key))
                    return false;
                skipSpace();
                if (m_at == m_end || *m_at != ':')
                    return false;
                ++m_at;
                OrderedJson::Value value;
                if (!read(value, depth + 1))
                    return false;
                // Appended without looking for the same key, so repeated members all stay, in the
                // order of the text.
                out.members.emplace_back(std::move(key), std::move(value));
                skipSpace();
                if (m_at != m_end && *m_at == ',') {
                    ++m_at;
                    continue;
                }
                if (m_at != m_end && *m_at == '}') {
                    ++m_at;
                    return true;
                }
                return false;
            }
        }
        case '[': {
            ++m_at;
            out.type = Type::list;
            skipSpace();
            // As with objects, only an empty list may close here. After a comma read() must find a
            // value, so in `[1,]` the bracket falls through to number(), which refuses it.
            if (m_at != m_end && *m_at == ']') {
                ++m_at;
                return true;
            }
            while (true) {
                OrderedJson::Value value;
                if (!read(value, depth + 1))
                    return false;
                out.items.push_back(std::move(value));
                skipSpace();
                if (m_at != m_end && *m_at == ',') {
                    ++m_at;
                    continue;
                }
                if (m_at != m_end && *m_at == ']') {
                    ++m_at;
                    return true;
                }
                return false;
            }
        }
        case '"':
            out.type = Type::text;
            return string(out.text);
        case 't':
            out.type = Type::boolean;
            out.boolean = true;
            return literal("true");
        case 'f':
            out.type = Type::boolean;
            return literal("false");
        // A fresh value already has the null type, so only the word needs checking.
        case 'n':
            return literal("null");
        // Any other character lands here, and number() refuses whatever does not start with a
        // minus or a digit.
        default:
            out.type = Type::number;
            return number(out.number);
        }
    }

    bool number(double &out)
    {
        const char *start = m_at;
        const auto digits = [this] {
            const char *from = m_at;
            while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
            return m_at - from;
        };
        if (m_at != m_end && *m_at == '-')
            ++m_at;
        // A leading zero stands alone: from `01` only the 0 is taken, and the 1 left over makes
        // the caller fail.
        if (m_at != m_end && *m_at == '0')
            ++m_at;
        else if (digits() == 0)
            return false;
        if (m_at != m_end && *m_at == '.') {
            ++m_at;
            if (digits() == 0)
                return false;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (digits() == 0)
                return false;
        }
        bool ok = false;
        out = QByteArray(start, m_at - start).toDouble(&ok);
        return ok || std::isinf(out);
    }

    bool hex4(char16_t &out)
    {
        if (m_end - m_at < 4)
            return false;
        bool ok = false;
        out = char16_t(QByteArray(m_at, 4).toUShort(&ok, 16));
        m_at += 4;
        return ok;
    }

    // Appends to `out`, so callers pass an empty string. Bytes gather in `plain` and are decoded
    // as a run, because a UTF-8 character can span several bytes and would break if converted one
    // by one.
    bool string(QString &out)
    {
        if (m_at == m_end || *m_at != '"')
            return false;
        ++m_at;
        QByteArray plain; // UTF-8 runs between escapes
        const auto flush = [&] {
            out += QString::fromUtf8(plain);
            plain.clear();
        };
        while (m_at != m_end) {
            const char c = *m_at++;
            if (c == '"') {
                flush();
                return true;
            }
            // Raw control characters must be escaped in JSON. Without the cast, bytes from 0x80 up
            // would be negative where char is signed, and non-ASCII text would be refused.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                plain += c;
                continue;
            }
            if (m_at == m_end)
                return false;
            const char e = *m_at++;
            switch (e) {
            case '"': plain += '"'; break;
            case '\\': plain += '\\'; break;
            case '/': plain += '/'; break;
            case 'b': plain += '\b'; break;
            case 'f': plain += '\f'; break;
            case 'n': plain += '\n'; break;
            case 'r': plain += '\r'; break;
            case 't': plain += '\t'; break;
            case 'u': {
                char16_t unit = 0;
                if (!hex4(unit))
                    return false;
                flush();
                out += QChar(unit); // lone surrogates are kept as they came
                break;
            }
            default:
                return false;
            }
        }
        // The input ended before the closing quote.
        return false;
    }

    const char *m_at;
    const char *m_end;
};

} // namespace

std::optional<OrderedJson::Value> OrderedJson::parse(const QByteArray &json)
{
    return Reader(json).document();
}

// The first line carries no indent, since the caller has already written the blanks or the key
// before it. For {"a":[1]} the member gets two blanks, the 1 four, and the list's closing bracket
// two.
QString OrderedJson::indented(const Value &v, int depth)
{
    const QString inner(2 * (depth + 1), u' ');
    const QString outer(2 * depth, u' ');
    QStringList parts;
    switch (v.type) {
    case Value::Type::list:
        if (v.items.empty())
            return QStringLiteral("[]");
        for (const Value &item : v.items)
            parts << inner + indented(item, depth + 1);
        return QStringLiteral("[\n") + parts.join(QStringLiteral(",\n")) + u'\n' + outer + u']';
    case Value::Type::object:
        if (v.members.empty())
            return QStringLiteral("{}");
        for (const auto &[key, member] : v.members)
            parts << inner + quote(key) + QStringLiteral(": ") + indented(member, depth + 1);
        return QStringLiteral("{\n") + parts.join(QStringLiteral(",\n")) + u'\n' + outer + u'}';
    case Value::Type::text:
        return quote(v.text);
    default:
        return v.textForm().value_or(QStringLiteral("null"));
    }
}
