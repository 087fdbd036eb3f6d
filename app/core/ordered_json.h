#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// Compact JSON whose object keys keep the order they were given in. QJsonObject sorts its keys,
// and our stored formats fix the order of theirs.
namespace OrderedJson {

using Members = std::vector<std::pair<QString, QJsonValue>>;

QString quote(const QString &text);
QString value(const QJsonValue &value);
QString object(const Members &members);
// Joins already encoded elements into an array.
QString array(const QStringList &encodedElements);

} // namespace OrderedJson
