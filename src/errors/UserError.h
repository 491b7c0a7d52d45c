// The failures that end a handler and reach the error box: a failed file
// operation (IoError), a text that is not an integer (ConvertError) and a
// file whose content is not what it must be (FormatError). Each says why as
// a Reason, so that a room that hands a failure on as a value hands on the
// same words.
#pragma once

#include "errors/Reason.h"

#include <QString>
#include <exception>
#include <memory>

// Base of every failure shown in the error box.
class UserError : public std::exception {
public:
    // Why: the error box shows it in the user's language and a full stop,
    // the console's standard error in English.
    virtual Reason reason() const = 0;
    // The file the failure is about, which the error box names on a line of
    // its own; empty for a failure about no file.
    virtual QString file() const { return {}; }
    // The reason with the file it is about, for a room that hands the failure
    // on as a value ("data/energy.ini: File access denied"); the reason
    // itself for a failure about no file.
    Reason withFile() const;
    // The reason in English, without the box's full stop.
    QString message() const { return reason().english(); }
    const char* what() const noexcept override;
    // A copy of the failure as it is, to hand on as a value.
    virtual std::shared_ptr<const UserError> copy() const = 0;

private:
    mutable QByteArray m_what;
};

// A file operation that failed. code is the system's error number (errno);
// the reason is what the user sees, such as "File not found".
class IoError : public UserError {
public:
    IoError(int code, QString path);
    int code() const { return m_code; }
    const QString& path() const { return m_path; }
    Reason reason() const override { return reasonFor(m_code); }
    QString file() const override { return m_path; }
    std::shared_ptr<const UserError> copy() const override
    {
        return std::make_shared<IoError>(*this);
    }

    // The user's words for an error number: the one table of them.
    static Reason reasonFor(int code);

private:
    int m_code;
    QString m_path;
};

// A text that does not convert to an integer.
class ConvertError : public UserError {
public:
    explicit ConvertError(QString text) : m_text(std::move(text)) {}
    const QString& text() const { return m_text; }
    Reason reason() const override;
    std::shared_ptr<const UserError> copy() const override
    {
        return std::make_shared<ConvertError>(*this);
    }

private:
    QString m_text;
};

// A file whose content is not what it must be; the reason says what is wrong.
class FormatError : public UserError {
public:
    explicit FormatError(Reason reason) : m_reason(std::move(reason)) {}
    // Words that are already the user's sentence (the tool's, which has no
    // translation).
    explicit FormatError(QString words) : m_reason(Reason::verbatim(std::move(words))) {}
    Reason reason() const override { return m_reason; }
    std::shared_ptr<const UserError> copy() const override
    {
        return std::make_shared<FormatError>(*this);
    }

private:
    Reason m_reason;
};

// A failure handed on as a value (UserError::withFile()) made a UserError
// again, to show as it was: its words, and its file apart.
class HandedOnError : public UserError {
public:
    explicit HandedOnError(const Reason& withFile);
    Reason reason() const override { return m_reason; }
    QString file() const override { return m_file; }
    std::shared_ptr<const UserError> copy() const override
    {
        return std::make_shared<HandedOnError>(*this);
    }

private:
    Reason m_reason;
    QString m_file;
};

// The whole box text: the reason in the user's language and a full stop.
QString errorBoxText(const UserError& error);

// A decimal integer as the program has always read one: optional leading
// blanks, an optional sign, digits, nothing after them. Throws ConvertError.
int toInteger(const QString& text);
