// The reasons of failed file operations and failed conversions; a window
// shows them in the user's language where the program has loaded a
// translation, the console and the files in English.
#include "errors/UserError.h"

#include <QCoreApplication>

#include <cerrno>
#include <climits>

namespace {

inline constexpr ReasonKind kFileNotFound{"UserError",
                                          QT_TRANSLATE_NOOP("UserError", "File not found")};
inline constexpr ReasonKind kInvalidFilename{"UserError",
                                             QT_TRANSLATE_NOOP("UserError", "Invalid filename")};
inline constexpr ReasonKind kTooManyOpenFiles{
    "UserError", QT_TRANSLATE_NOOP("UserError", "Too many open files")};
inline constexpr ReasonKind kAccessDenied{"UserError",
                                          QT_TRANSLATE_NOOP("UserError", "File access denied")};
inline constexpr ReasonKind kDiskFull{"UserError", QT_TRANSLATE_NOOP("UserError", "Disk full")};
inline constexpr ReasonKind kIoError{"UserError", QT_TRANSLATE_NOOP("UserError", "I/O error %1")};
inline constexpr ReasonKind kNotAnInteger{
    "UserError", QT_TRANSLATE_NOOP("UserError", "'%1' is not a valid integer value")};
// A file and what went wrong with it: the same punctuation in every language.
inline constexpr ReasonKind kFileFailed{"UserError", "%1: %2"};

} // namespace

const char* UserError::what() const noexcept
{
    // The bytes are kept in the object because the caller gets a bare pointer; it holds until the
    // next what() on this error or the error's end.
    m_what = message().toUtf8();
    return m_what.constData();
}

IoError::IoError(int code, QString path) : m_code(code), m_path(std::move(path)) {}

Reason IoError::reasonFor(int code)
{
    switch (code) {
    case ENOENT:
        return Reason(kFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
        return Reason(kInvalidFilename);
    case EMFILE:
    case ENFILE:
        return Reason(kTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return Reason(kAccessDenied);
    case ENOSPC:
    case EDQUOT:
        return Reason(kDiskFull);
    // Numbers outside the table still reach the user as digits, so no failure is left without
    // words.
    default:
        return Reason(kIoError, QString::number(code));
    }
}

Reason UserError::withFile() const
{
    const QString path = file();
    if (path.isEmpty())
        return reason();
    // HandedOnError takes this apart again by position: the path is argument 0, the reason
    // argument 1.
    return Reason(kFileFailed, path).with(reason());
}

HandedOnError::HandedOnError(const Reason& withFile)
{
    // Only a reason made with this file's own kFileFailed is split. Another one is kept whole as
    // the reason, and file() stays empty.
    if (withFile.is(kFileFailed)) {
        m_file = withFile.argument(0);
        m_reason = withFile.argumentReason(1);
    } else {
        m_reason = withFile;
    }
}

Reason ConvertError::reason() const
{
    return Reason(kNotAnInteger, m_text);
}

QString errorBoxText(const UserError& error)
{
    // reason() returns by value, so the full stop is added to a temporary and the error's own
    // reason stays without it.
    return error.reason().endSentence().shown();
}

int toInteger(const QString& text)
{
    qsizetype i = 0;
    // Only the space character is skipped; a leading tab is refused below as a non-digit.
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // This catches an empty text, one of blanks alone and a sign without digits, which would
    // otherwise pass as 0.
    if (i == text.size())
        throw ConvertError(text);
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // The range is compared directly because QChar::isDigit() also accepts the digits of other
        // scripts, for which the subtraction below would give wrong values.
        if (c < u'0' || c > u'9')
            throw ConvertError(text);
        value = value * 10 + (c.unicode() - u'0');
        // Tested after each digit, so value cannot overflow however long the text is. The limit is
        // one above INT_MAX because the sign is not applied yet: "-2147483648" must get through.
        if (value > qint64(INT_MAX) + 1)
            throw ConvertError(text);
    }
    if (negative)
        value = -value;
    // Refuses what the loop's wider limit let pass, "2147483648" without a minus.
    if (value > INT_MAX || value < INT_MIN)
        throw ConvertError(text);
    return int(value);
}
