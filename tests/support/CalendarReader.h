// The build's calendar module for the tests and benchmarks that import a
// calendar: they run outside the program's folder, where the program itself
// finds the module.
#pragma once

#include "schedule/CalendarModule.h"

inline void useBuiltCalendarReader()
{
    CalendarModule::setFolders({QStringLiteral(HALVERN_CALENDAR_MODULE_DIR)});
}
