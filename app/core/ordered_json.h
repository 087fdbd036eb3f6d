#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// Compact JSON whose object keys keep the order they were given in. QJsonObject sorts its keys,
// and our stored formats fix the order of theirs.
namespace OrderedJson {

using Members = std::vector<std::pair<QString, QJsonValue>>;

QString quote(const QString &text);
// A number as JSON writes it; a whole one in plain digits.
QString number(double n);
// A member's value as text: a text as it is, a number in its shortest decimal form, true or
// false, a list or an object as compact JSON; nothing for null or an absent member.
std::optional<QString> textOf(const QJsonValue &value);
QString value(const QJsonValue &value);
QString object(const Members &members);
// Joins already encoded elements into an array.
QString array(const QStringList &encodedElements);

// A decoded JSON value whose objects keep their members in the order of the text, for replies
// whose layout is not fixed and where what comes first matters.
struct Value {
    enum class Type { null, boolean, number, text, list, object };
    Type type = Type::null;
    bool boolean = false;
    double number = 0.0;
    QString text;
    std::vector<Value> items;                     // a list's elements
    std::vector<std::pair<QString, Value>> members; // an object's members, in order

    // Out of line: a member list of a type still being defined is complete only there (clang
    // checks that where g++ does not).
    Value();
    Value(const Value &);
    Value(Value &&) noexcept;
    Value &operator=(const Value &);
    Value &operator=(Value &&) noexcept;
    ~Value();

    bool isText() const { return type == Type::text; }
    bool isList() const { return type == Type::list; }
    bool isObject() const { return type == Type::object; }
    // The first member named `key`; null when there is none or this is no object.
    const Value *member(const QString &key) const;
    // A text as it is, a number in its shortest decimal form, true or false; nothing for null
    // (and an absent member); a list or an object as compact JSON.
    std::optional<QString> textForm() const;
};

// The value as JSON text indented by two blanks per level, members in their order.
QString indented(const Value &value, int depth = 0);

// Nothing when `json` is not one complete JSON value (or nests deeper than 512 levels).
std::optional<Value> parse(const QByteArray &json);

} // namespace OrderedJson
