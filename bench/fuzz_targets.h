#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>

// A reader of outside data fed one input (as bytes, and as text): what is wrong with its result,
// empty when nothing is. A crash ends the process.
using FuzzTarget = std::function<QString(const QByteArray &input, const QString &text)>;

// Every target by name: links, names, sniffer, transfers, platform, replies, lyrics.
const std::map<QString, FuzzTarget> &fuzzTargets();
