// Error texts for failed file operations and failed conversions, in the
// user's language where the program has loaded a translation (the window;
// the console loads none, so standard error stays English).
#include "errors/UserError.h"

#include <QCoreApplication>

#include <cerrno>
#include <climits>

const char* UserError::what() const noexcept
{
    m_what = message().toUtf8();
    return m_what.constData();
}

IoError::IoError(int code, QString path) : m_code(code), m_path(std::move(path)) {}

QString IoError::textFor(int code)
{
    switch (code) {
    case ENOENT:
        return QCoreApplication::translate("UserError", "File not found");
    case ENOTDIR:
    case ENAMETOOLONG:
        return QCoreApplication::translate("UserError", "Invalid filename");
    case EMFILE:
    case ENFILE:
        return QCoreApplication::translate("UserError", "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return QCoreApplication::translate("UserError", "File access denied");
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("UserError", "Disk full");
    default:
        return QCoreApplication::translate("UserError", "I/O error %1").arg(code);
    }
}

QString IoError::message() const
{
    return textFor(m_code);
}

QString ConvertError::message() const
{
    return QCoreApplication::translate("UserError", "'%1' is not a valid integer value")
        .arg(m_text);
}

QString errorBoxText(const UserError& error)
{
    QString text = error.message();
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

int toInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        throw ConvertError(text);
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            throw ConvertError(text);
        value = value * 10 + (c.unicode() - u'0');
        if (value > qint64(INT_MAX) + 1)
            throw ConvertError(text);
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        throw ConvertError(text);
    return int(value);
}
