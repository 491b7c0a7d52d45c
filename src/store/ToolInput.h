// The text the program hands to the shutdown tool: the bytes it really
// passes in argv, and the one place where PC names and messages are checked
// over those bytes before a command line is built. The tool's own checks
// (tool/src/InputChecks) are the authority and are called from here.
#pragma once

#include <QByteArray>
#include <QString>

namespace ToolInput {

// The bytes of one argument: the data files' own encoding, so that a name
// reaches the tool exactly as it is stored.
QByteArray argvBytes(const QString& text);

// A blank, a tab or a double quote: what may never stand in a command line
// word of the tool.
bool breaksCommandLine(const QString& pc);

// Why a PC name never reaches the tool, or an empty text when it may: a
// blank, a tab or a double quote, then the tool's own rules.
QString pcProblem(const QString& pc);

// Why a message never reaches the tool, or an empty text: a double quote,
// then the tool's own rules.
QString messageProblem(const QString& message);

// A reason of the two above or of the tool's checks of a PC name, message,
// MAC address or network, in the user's language, for the windows; also one
// followed by ": " and what it is about. Another text is returned as it is.
QString shownProblem(const QString& problem);

} // namespace ToolInput
