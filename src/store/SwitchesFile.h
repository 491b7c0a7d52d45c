// The one reader and writer of data/halvern.ini: the three switches and the
// skin name.
#pragma once

#include <QString>

struct Switches {
    bool shutDownOn = true;       // " Shut  Down": PCs are acted on only while on
    bool cleanProfilesOn = false; // " Clean Profiles": while on, no tool is started
    bool timerOn = false;         // "Timer Shutdown", the daily timer
    QString skinName;             // line 4 as it stands
    friend bool operator==(const Switches&, const Switches&) = default;
};

namespace SwitchesFile {

// Read at window creation: a switch line reads as on only when it is exactly
// "checked" (any other text leaves that switch as the window has it); a
// missing line reads as empty. Failures throw IoError.
Switches read();

// Writes all four lines, "checked" or "unchecked" and the skin name.
void write(const Switches& switches);

} // namespace SwitchesFile
