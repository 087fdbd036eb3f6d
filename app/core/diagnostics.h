#pragma once

#include <QString>
#include <QStringList>
#include <exception>

// The in-memory log of unexpected errors that the user can copy for support. Nothing reaches disk,
// and addresses and credentials are stripped before a message is kept.
class Diagnostics {
public:
    static constexpr int maxEvents = 100;
    static constexpr int maxMessageLength = 500;

    static void record(const QString &tag, const std::exception_ptr &error) noexcept;
    static void record(const QString &tag, const QString &message) noexcept;

    // The whole log as JSON indented by two spaces: {"platform": …, "events": […]}.
    static QString exportJson();

    static QString redact(QString message);
    static QStringList events();
    static void clearForTests();
};
