// The text the program hands to the shutdown tool: the bytes it really
// passes in argv, and the one place where PC names and messages are checked
// over those bytes before a command line is built. The tool's own checks
// (tool/src/InputChecks) are the authority and are called from here.
#pragma once

#include "errors/Expected.h"

#include <QByteArray>
#include <QString>

namespace poweroff {
struct InputProblem;
}

namespace ToolInput {

// The bytes of one argument: the data files' own encoding, so that a name
// reaches the tool exactly as it is stored.
QByteArray argvBytes(const QString& text);

// A blank, a tab or a double quote: what may never stand in a command line
// word of the tool.
bool breaksCommandLine(const QString& pc);

// Whether a PC name may reach the tool, or why not: a blank, a tab or a
// double quote, then the tool's own rules.
Expected<Done> checkPc(const QString& pc);

// Whether a message may reach the tool, or why not: a double quote, then
// the tool's own rules.
Expected<Done> checkMessage(const QString& message);

// The reason of one of the tool's checks (a PC name, message, MAC address
// or network), in the words the tool prints; none when it is empty.
Reason reasonOf(const poweroff::InputProblem& problem);

} // namespace ToolInput
