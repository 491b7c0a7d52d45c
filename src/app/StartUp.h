// The program's entry steps: the application title and the carried tool.
#pragma once

#include <QString>

namespace StartUp {

// The program file's name without folder and extension, every character
// after the first in lower case.
QString applicationTitle(const QString& programPath);

// Writes the carried tool to data/poweroff under the working directory when
// no file is there, with its run permission; a file already there is used
// unchanged. False, with the reason, when it cannot be written.
bool writeToolIfMissing(QString* reason);

} // namespace StartUp
