// The standard message encoding spoken on method channels between the application and the
// host: values, method calls and answer envelopes. Plain C++, so the host (which knows nothing
// of Qt) and the application share one definition.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sonivra::codec {

// Turns values, calls and answers into bytes and back. The encode functions append to one growing
// Bytes buffer for a whole message, because padding before wide numbers is counted from the start
// of that buffer; Reader counts its position the same way. A call is two values in a row, and an
// answer is a kind byte followed by values. The decode functions return nothing unless the bytes
// form exactly one message, so a caller never gets a half-read one.
struct Value;
using Bytes = std::vector<uint8_t>;
using List = std::vector<Value>;
using Map = std::vector<std::pair<Value, Value>>;

struct Value {
    std::variant<std::monostate, bool, int64_t, double, std::string, Bytes, List, Map> data;

    Value() = default;
    // Leaves data at its first alternative, monostate, which stands for null.
    Value(std::nullptr_t) {}
    Value(bool b) : data(b) {}
    // Widened because int64_t is the variant's one integer type: Value(5) and Value(int64_t(5))
    // hold the same thing.
    Value(int i) : data(int64_t(i)) {}
    Value(int64_t i) : data(i) {}
    Value(double d) : data(d) {}
    Value(std::string s) : data(std::move(s)) {}
    // Without this overload a const char * would convert to bool ahead of std::string, and "abc"
    // would become true. The pointer must not be null.
    Value(const char *s) : data(std::string(s)) {}
    Value(Bytes b) : data(std::move(b)) {}
    Value(List l) : data(std::move(l)) {}
    Value(Map m) : data(std::move(m)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(data); }
    // Null when the value is not a string. The pointer leads into this Value, so it lasts only
    // until data changes or the Value goes away.
    const std::string *text() const { return std::get_if<std::string>(&data); }
};

// A call from one side to the other.
struct MethodCall {
    std::string method;
    Value arguments;
};

// The answer to a call: a value, or an error with its code, message and details.
struct Envelope {
    bool ok = true;
    Value result;
    std::string errorCode;
    std::optional<std::string> errorMessage;
    Value errorDetails;
};

namespace detail {

// The byte in front of every encoded value. 5 has no entry, so Reader refuses it. The four lists
// of plain numbers are only read: encode writes a List item by item under `list`.
enum Type : uint8_t {
    null = 0, yes = 1, no = 2, int32 = 3, int64 = 4, float64 = 6, string = 7,
    uint8List = 8, int32List = 9, int64List = 10, float64List = 11, list = 12, map = 13, float32List = 14,
};

template<typename T>
void put(Bytes &out, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T)); // little-endian on every machine we build for
    out.insert(out.end(), raw, raw + sizeof(T));
}

inline void putSize(Bytes &out, size_t size)
{
    // One byte holds sizes below 254; 254 and 255 announce a two- or four-byte size. So 253 is FD,
    // 254 is FE FE 00, 300 is FE 2C 01 and 65536 is FF 00 00 01 00.
    if (size < 254) {
        out.push_back(uint8_t(size));
    } else if (size <= 0xffff) {
        out.push_back(254);
        put(out, uint16_t(size));
    } else {
        out.push_back(255);
        put(out, uint32_t(size));
    }
}

inline void align(Bytes &out, size_t to)
{
    // Counted from the start of the buffer: with 9 bytes written and `to` 8, seven zeros bring it
    // to 16; at 16 nothing is added.
    while (out.size() % to)
        out.push_back(0);
}

// Reads from a buffer and never past it; any malformation ends the read as a failure.
class Reader {
public:
    // Keeps the pointer without copying, so the buffer must outlive the Reader.
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_at == m_size; }

    template<typename T>
    bool get(T &value)
    {
        // m_at never passes m_size, so this subtraction cannot wrap. A failed get leaves both
        // value and position as they were.
        if (m_size - m_at < sizeof(T))
            return false;
        // Copied rather than cast, since the position need not suit T's alignment.
        std::memcpy(&value, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool size(size_t &value)
    {
        uint8_t first = 0;
        if (!get(first))
            return false;
        if (first < 254) {
            value = first;
            return true;
        }
        if (first == 254) {
            uint16_t v = 0;
            const bool ok = get(v);
            value = v;
            return ok;
        }
        uint32_t v = 0;
        const bool ok = get(v);
        value = v;
        return ok;
    }
    bool align(size_t to)
    {
        // Rounds the position up: 9 with `to` 8 gives 16 / 8 * 8 = 16, and 16 gives 23 / 8 * 8 =
        // 16. The skipped bytes are not examined.
        const size_t next = (m_at + to - 1) / to * to;
        if (next > m_size)
            return false;
        m_at = next;
        return true;
    }
    bool bytes(size_t count, const uint8_t *&at)
    {
        if (m_size - m_at < count)
            return false;
        at = m_data + m_at;
        m_at += count;
        return true;
    }
    template<typename T>
    bool numbers(size_t count, List &out)
    {
        // Dividing what remains avoids the overflow that count * sizeof(T) could have. Once this
        // passes, every get in the loop has its bytes, so its answer is not checked. An empty list
        // still needs its padding.
        if (!align(sizeof(T)) || count > (m_size - m_at) / sizeof(T))
            return false;
        for (size_t i = 0; i < count; ++i) {
            T v{};
            get(v);
            if constexpr (std::is_floating_point_v<T>)
                out.emplace_back(double(v));
            else
                out.emplace_back(int64_t(v));
        }
        return true;
    }

    // Reads one value of whatever type comes next, calling itself for the contents of lists and
    // maps. `out` is meaningful only when the answer is true.
    bool value(Value &out, int depth = 0)
    {
        // Bounds the recursion, so a message of deeply nested lists cannot exhaust the stack. The
        // outermost value has depth 0; one inside 65 lists is refused.
        if (depth > 64)
            return false;
        uint8_t type = 0;
        if (!get(type))
            return false;
        switch (type) {
        case null:
            out = Value();
            return true;
        case yes:
        case no:
            out = Value(type == yes);
            return true;
        case int32: {
            int32_t v = 0;
            if (!get(v))
                return false;
            out = Value(int64_t(v));
            return true;
        }
        case int64: {
            int64_t v = 0;
            if (!get(v))
                return false;
            out = Value(v);
            return true;
        }
        case float64: {
            double v = 0;
            if (!align(8) || !get(v))
                return false;
            out = Value(v);
            return true;
        }
        case string:
        case uint8List: {
            size_t n = 0;
            const uint8_t *at = nullptr;
            if (!size(n) || !bytes(n, at))
                return false;
            if (type == string)
                out = Value(std::string(reinterpret_cast<const char *>(at), n));
            else
                out = Value(Bytes(at, at + n));
            return true;
        }
        case int32List:
        case int64List:
        case float32List:
        case float64List: {
            size_t n = 0;
            List items;
            if (!size(n))
                return false;
            const bool ok = type == int32List ? numbers<int32_t>(n, items)
                : type == int64List          ? numbers<int64_t>(n, items)
                : type == float32List        ? numbers<float>(n, items)
                                             : numbers<double>(n, items);
            out = Value(std::move(items));
            return ok;
        }
        case list: {
            size_t n = 0;
            if (!size(n) || n > m_size - m_at) // every item takes at least one byte
                return false;
            // The size was checked before this allocation: with 10 bytes left, a claimed four
            // billion items fails above instead of claiming memory for them.
            List items(n);
            for (auto &item : items)
                if (!value(item, depth + 1))
                    return false;
            out = Value(std::move(items));
            return true;
        }
        case map: {
            size_t n = 0;
            // A key and its item take at least one byte each, so 7 remaining bytes allow 3 entries
            // at most.
            if (!size(n) || n > (m_size - m_at) / 2)
                return false;
            // Entries keep the order of the message, and equal keys all stay.
            Map entries(n);
            for (auto &[key, item] : entries)
                if (!value(key, depth + 1) || !value(item, depth + 1))
                    return false;
            out = Value(std::move(entries));
            return true;
        }
        default:
            return false;
        }
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace detail

inline void encode(Bytes &out, const Value &value)
{
    using namespace detail;
    std::visit(
        [&out](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.push_back(null);
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(v ? yes : no);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                // The shorter form where it fits: 2147483647 takes 4 bytes after the type,
                // 2147483648 takes 8. Both come back as int64_t.
                if (v >= INT32_MIN && v <= INT32_MAX) {
                    out.push_back(int32);
                    put(out, int32_t(v));
                } else {
                    out.push_back(int64);
                    put(out, v);
                }
            } else if constexpr (std::is_same_v<T, double>) {
                out.push_back(float64);
                // The padding follows the type byte, where Reader looks for it. A double alone in
                // an empty buffer is the type, seven zeros and eight bytes of number.
                align(out, 8);
                put(out, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.push_back(string);
                putSize(out, v.size());
                out.insert(out.end(), v.begin(), v.end());
            } else if constexpr (std::is_same_v<T, Bytes>) {
                out.push_back(uint8List);
                putSize(out, v.size());
                out.insert(out.end(), v.begin(), v.end());
            } else if constexpr (std::is_same_v<T, List>) {
                out.push_back(list);
                putSize(out, v.size());
                // Items go straight into the shared buffer; encoded apart and appended, their
                // padding would be counted from the wrong start.
                for (const auto &item : v)
                    encode(out, item);
            } else {
                out.push_back(map);
                putSize(out, v.size());
                for (const auto &[key, item] : v) {
                    encode(out, key);
                    encode(out, item);
                }
            }
        },
        value.data);
}

inline Bytes encode(const Value &value)
{
    Bytes out;
    encode(out, value);
    return out;
}

// One whole value, or none when the bytes are not exactly one.
inline std::optional<Value> decode(const uint8_t *data, size_t size)
{
    detail::Reader reader(data, size);
    Value value;
    if (!reader.value(value) || !reader.atEnd())
        return std::nullopt;
    return value;
}

inline Bytes encodeCall(const MethodCall &call)
{
    Bytes out;
    // The two values follow each other with no count or separator. "takeInitial" with null
    // arguments is 07 0B, the 11 letters and 00, 14 bytes in all.
    encode(out, Value(call.method));
    encode(out, call.arguments);
    return out;
}

inline std::optional<MethodCall> decodeCall(const uint8_t *data, size_t size)
{
    detail::Reader reader(data, size);
    Value method;
    MethodCall call;
    // The order matters: the method is known to be text before the arguments are read, which lets
    // the code below dereference text().
    if (!reader.value(method) || !method.text() || !reader.value(call.arguments) || !reader.atEnd())
        return std::nullopt;
    call.method = *method.text();
    return call;
}

inline Bytes encodeSuccess(const Value &result)
{
    // The braces make a vector holding one byte, 0; parentheses would make an empty one. That byte
    // counts for alignment, so a double result gets six zeros after its type instead of seven.
    Bytes out{0};
    encode(out, result);
    return out;
}

inline Bytes encodeError(const std::string &code, const std::optional<std::string> &message = {}, const Value &details = {})
{
    Bytes out{1};
    encode(out, Value(code));
    // A missing message is written as null, which keeps it distinct from an empty one.
    encode(out, message ? Value(*message) : Value());
    encode(out, details);
    return out;
}

inline std::optional<Envelope> decodeEnvelope(const uint8_t *data, size_t size)
{
    detail::Reader reader(data, size);
    uint8_t kind = 0;
    Envelope envelope;
    if (!reader.get(kind))
        return std::nullopt;
    if (kind == 0) {
        if (!reader.value(envelope.result) || !reader.atEnd())
            return std::nullopt;
        return envelope;
    }
    Value code;
    Value message;
    if (kind != 1 || !reader.value(code) || !code.text() || !reader.value(message) || !reader.value(envelope.errorDetails))
        return std::nullopt;
    if (!reader.atEnd()) { // an optional stack trace may follow
        // Read only to check that it is one well-formed value ending the message; its content is
        // dropped.
        Value trace;
        if (!reader.value(trace) || !reader.atEnd())
            return std::nullopt;
    }
    envelope.ok = false;
    envelope.errorCode = *code.text();
    // Text sets the message and null leaves it unset; any other type makes the whole envelope
    // invalid.
    if (message.text())
        envelope.errorMessage = *message.text();
    else if (!message.isNull())
        return std::nullopt;
    return envelope;
}

} // namespace sonivra::codec
