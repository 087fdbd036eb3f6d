#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure the user is meant to read: `error` is the one Romanian message, shown as it stands.
class ApiException : public std::exception {
public:
    explicit ApiException(QString message) : error(std::move(message)), m_utf8(error.toUtf8()) {}

    const char *what() const noexcept override { return m_utf8.constData(); }
    QString toString() const { return error; }

    QString error;

private:
    QByteArray m_utf8;
};

// The transfer was stopped by a pause or a cancel, not failed.
class TransferInterrupted : public ApiException {
public:
    using ApiException::ApiException;
};

// The text form of any error that reached us as an exception.
QString errorText(const std::exception_ptr &error);

// A file-system failure, passed on with the system's own words.
class FileError : public std::exception {
public:
    explicit FileError(QString message) : message(std::move(message)), m_utf8(this->message.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString message;

private:
    QByteArray m_utf8;
};
