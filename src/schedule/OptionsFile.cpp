// Options file mapping.
#include "schedule/OptionsFile.h"

#include "store/DataPaths.h"
#include "store/LineFile.h"

namespace OptionsFile {

Options fromLines(const QStringList& lines)
{
    Options options;
    // value() gives an empty string past the end of the list, so a short file leaves the switches
    // off.
    options.delayOn = lines.value(0) == kChecked;
    options.messageOn = lines.value(1) == kChecked;
    options.delayText = lines.value(2);
    options.messageText = lines.value(3);
    return options;
}

QStringList toLines(const Options& options)
{
    // The order must match the indexes 0 to 3 in fromLines(), or saved values would come back
    // swapped.
    return {options.delayOn ? kChecked : kUnchecked, options.messageOn ? kChecked : kUnchecked,
            options.delayText, options.messageText};
}

Options read()
{
    return fromLines(LineFile::readSettings(DataPaths::optionsIni(), 4));
}

void write(const Options& options)
{
    LineFile::writeSettings(DataPaths::optionsIni(), toLines(options));
}

} // namespace OptionsFile
