// The store's failures as reasons.
#include "errors/ErrorReason.h"

#include <QCoreApplication>

#include <cerrno>

namespace {

// The words of IoError::textFor() and ConvertError::message(), kept the same
// so that both find one translation.
inline constexpr ReasonKind kFileNotFound{"UserError",
                                          QT_TRANSLATE_NOOP("UserError", "File not found")};
// A reason's kind is recognised by address, and each kind in this unnamed namespace is an object
// of this file alone, so codeOf() and userErrorOf() match only reasons built from these constants.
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
// A file and what went wrong with it.
inline constexpr ReasonKind kFileFailed{"ErrorReason", QT_TRANSLATE_NOOP("ErrorReason", "%1: %2")};

// Several error numbers share one wording, so the way back through codeOf() gives one number for
// the group: EROFS becomes "File access denied" and returns as EACCES, which reads the same.
Reason systemReason(int code)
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
    // The number itself becomes the argument, which lets codeOf() parse it back; a code of 5 reads
    // "I/O error 5".
    default:
        return Reason(kIoError, QString::number(code));
    }
}

} // namespace

Reason reasonOf(const UserError& error)
{
    if (const auto* io = dynamic_cast<const IoError*>(&error)) {
        if (io->path().isEmpty())
            return systemReason(io->code());
        // The path is argument 0 and the system reason is nested as argument 1, so the inner words
        // are translated together with the outer ones. userErrorOf() relies on this order.
        return Reason(kFileFailed, io->path()).with(systemReason(io->code()));
    }
    if (const auto* convert = dynamic_cast<const ConvertError*>(&error))
        return Reason(kNotAnInteger, convert->text());
    // Any other UserError is reduced to its English words, so the result has no kind and shown()
    // and english() give the same text.
    return Reason::verbatim(error.message());
}

namespace {

// An error number whose words are those of a system reason.
int codeOf(const Reason& reason)
{
    if (reason.is(kFileNotFound))
        return ENOENT;
    if (reason.is(kInvalidFilename))
        return ENOTDIR;
    if (reason.is(kTooManyOpenFiles))
        return EMFILE;
    if (reason.is(kAccessDenied))
        return EACCES;
    if (reason.is(kDiskFull))
        return ENOSPC;
    // Text that is not a number gives 0, which the caller takes as "not a system reason".
    if (reason.is(kIoError)) {
        bool number = false;
        const int code = reason.argument(0).toInt(&number);
        return number ? code : 0;
    }
    return 0;
}

} // namespace

std::unique_ptr<UserError> userErrorOf(const Reason& reason)
{
    // A bare system reason carries no file, hence the empty path. Code 0 fails this test too, so
    // "I/O error 0" ends as a FormatError with the same words.
    if (const int code = codeOf(reason))
        return std::make_unique<IoError>(code, QString());
    if (reason.is(kFileFailed)) {
        const Reason* system = reason.argumentReason(1);
        if (const int code = system ? codeOf(*system) : 0)
            return std::make_unique<IoError>(code, reason.argument(0));
    }
    if (reason.is(kNotAnInteger))
        return std::make_unique<ConvertError>(reason.argument(0));
    // The words are fixed here in the language loaded at this moment; the error's message() then
    // gives these words as well.
    return std::make_unique<FormatError>(reason.shown());
}
