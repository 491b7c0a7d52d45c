// The calendar module (CalendarEvents.h), loaded at the first calendar
// import from the program's own folder, else from the package's library
// folder beside it, so that neither libical nor the module is part of the
// program's start.
#pragma once

#include "errors/Expected.h"
#include "schedule/CalendarEvents.h"

#include <QString>
#include <QStringList>

namespace CalendarModule {

// The module's file name.
QString fileName();

// The folders looked in, in order: the program's own, then the package's
// library folder, which lies where the package puts it relative to the
// program (../lib/<architecture>/halvern from /usr/bin).
QStringList folders();
// Other folders in place of those (a test or benchmark outside the
// program's folder names the build's); before the first read only.
void setFolders(const QStringList& folders);

// The module's read, loaded at the first call and kept loaded. The first
// folder that holds the module is the one used; a module that only root or
// this user may change is loaded, another is a reason, as is a module that
// cannot be loaded or is of another build.
Expected<CalendarRead> read();

} // namespace CalendarModule
