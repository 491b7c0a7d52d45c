// Switches file mapping.
#include "store/SwitchesFile.h"

#include "store/DataPaths.h"
#include "store/LineFile.h"

namespace SwitchesFile {

Switches read()
{
    const QStringList lines = LineFile::readSettings(DataPaths::halvernIni(), 4);
    // These indexes have no bounds check, so they rely on readSettings giving at least the four
    // entries asked for.
    return {lines[0] == kChecked, lines[1] == kChecked, lines[2] == kChecked, lines[3]};
}

void write(const Switches& switches)
{
    const auto text = [](bool on) { return on ? kChecked : kUnchecked; };
    // The order is the file's format: read() picks each value by its position alone.
    LineFile::writeLines(DataPaths::halvernIni(),
                         {text(switches.shutDownOn), text(switches.cleanProfilesOn),
                          text(switches.timerOn), switches.skinName});
}

} // namespace SwitchesFile
