#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Every failure of ours: a text, and what() as its UTF-8 form.
class Failure : public std::exception {
public:
    virtual QString message() const = 0;
    const char *what() const noexcept override { return m_utf8.constData(); }

protected:
    void setText(const QString &text) { m_utf8 = text.toUtf8(); }

private:
    QByteArray m_utf8;
};

// A failure the user is meant to read: `error` is the one Romanian message, shown as it stands.
class ApiException : public Failure {
public:
    explicit ApiException(QString message) : error(std::move(message)) { setText(error); }

    QString message() const override { return error; }
    QString toString() const { return error; }

    QString error;
};

// The transfer was stopped by a pause or a cancel, not failed.
class TransferInterrupted : public ApiException {
public:
    using ApiException::ApiException;
};

// The text form of any error that reached us as an exception: a Failure's message, else what().
QString errorText(const std::exception_ptr &error);
// What the user reads of an error: an ApiException's message as it stands, a failed connection
// or a server's refusal in Romanian (Qt's own words go to the diagnostics), any other error's
// text after `otherwise` ("Coperta a eșuat: ").
QString userMessage(const std::exception_ptr &error, const QString &otherwise);

// A file-system failure, passed on with the system's own words.
class FileError : public Failure {
public:
    explicit FileError(QString reason) : m_reason(std::move(reason)) { setText(m_reason); }
    QString message() const override { return m_reason; }

private:
    QString m_reason;
};

// A stored or received text that does not have the form it must have.
class FormatError : public Failure {
public:
    explicit FormatError(QString reason) : m_reason(std::move(reason)) { setText(m_reason); }
    QString message() const override { return m_reason; }

private:
    QString m_reason;
};
