// The failures that end a handler and reach the error box: a failed file
// operation (IoError), a text that is not an integer (ConvertError) and a
// file whose content is not what it must be (FormatError).
#pragma once

#include <QString>
#include <exception>
#include <memory>

// Base of every failure shown in the error box; message() is the box's text
// without its closing full stop.
class UserError : public std::exception {
public:
    virtual QString message() const = 0;
    const char* what() const noexcept override;
    // A copy of the failure as it is, to hand on as a value.
    virtual std::shared_ptr<const UserError> copy() const = 0;

private:
    mutable QByteArray m_what;
};

// A file operation that failed. code is the system's error number (errno);
// message() is the text the user sees, such as "File not found".
class IoError : public UserError {
public:
    IoError(int code, QString path);
    int code() const { return m_code; }
    const QString& path() const { return m_path; }
    QString message() const override;
    std::shared_ptr<const UserError> copy() const override
    {
        return std::make_shared<IoError>(*this);
    }

    // The user's text for an error number.
    static QString textFor(int code);

private:
    int m_code;
    QString m_path;
};

// A text that does not convert to an integer.
class ConvertError : public UserError {
public:
    explicit ConvertError(QString text) : m_text(std::move(text)) {}
    const QString& text() const { return m_text; }
    std::shared_ptr<const UserError> copy() const override
    {
        return std::make_shared<ConvertError>(*this);
    }
    QString message() const override;

private:
    QString m_text;
};

// A file whose content is not what it must be; message() says what is wrong.
class FormatError : public UserError {
public:
    explicit FormatError(QString reason) : m_reason(std::move(reason)) {}
    std::shared_ptr<const UserError> copy() const override
    {
        return std::make_shared<FormatError>(*this);
    }
    QString message() const override { return m_reason; }

private:
    QString m_reason;
};

// The whole box text: the message and a full stop.
QString errorBoxText(const UserError& error);

// A decimal integer as the program has always read one: optional leading
// blanks, an optional sign, digits, nothing after them. Throws ConvertError.
int toInteger(const QString& text);
