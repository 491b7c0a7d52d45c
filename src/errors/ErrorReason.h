// A failure that the store threw, as a Reason to hand across a room's edge:
// the file and its system error for an IoError, the text for a
// ConvertError, the words of a FormatError.
#pragma once

#include "errors/Reason.h"
#include "errors/UserError.h"

// "data/energy.ini: File access denied". The system error's words are those
// of IoError::textFor() in the same translation context, so a window shows
// them in the user's language as the error box does.
Reason reasonOf(const UserError& error);
