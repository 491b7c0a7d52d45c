// A failure that the store threw, as a Reason to hand across a room's edge:
// the file and its system error for an IoError, the text for a
// ConvertError, the words of a FormatError.
#pragma once

#include "errors/Reason.h"
#include "errors/UserError.h"

#include <memory>

// "data/energy.ini: File access denied". The system error's words are those
// of IoError::textFor() in the same translation context, so a window shows
// them in the user's language as the error box does.
Reason reasonOf(const UserError& error);

// The other way, for the error box, which names a failed file on a line of
// its own: the store's failure that reasonOf() made reason of, with the same
// words and file. A reason of another kind is a FormatError of its words in
// the user's language.
std::unique_ptr<UserError> userErrorOf(const Reason& reason);
