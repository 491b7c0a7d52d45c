// Options file mapping.
#include "store/OptionsFile.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"

namespace OptionsFile {

// Maps the options file to an Options value and back purely by line position, so fromLines() and
// toLines() must keep the same order of four lines. The run's countdown is worked out from the
// stored delay text.
Options fromLines(const QStringList& lines)
{
    Options options;
    options.delayOn = lines.value(0) == kChecked;
    options.messageOn = lines.value(1) == kChecked;
    options.delayText = lines.value(2);
    options.messageText = lines.value(3);
    return options;
}

QStringList toLines(const Options& options)
{
    return {options.delayOn ? kChecked : kUnchecked, options.messageOn ? kChecked : kUnchecked,
            options.delayText, options.messageText};
}

Options read()
{
    return fromLines(LineFile::readSettings(DataPaths::optionsIni(), 4));
}

void write(const Options& options)
{
    LineFile::writeLines(DataPaths::optionsIni(), toLines(options));
}

int delayUnitSeconds(const QString& delayText)
{
    int unit = 0;
    // There is no break, so the last matching letter wins: "5 min" gives 60.
    for (const QChar c : QStringView(delayText).left(5)) {
        if (c == u'm')
            unit = 60;
        else if (c == u's')
            unit = 1;
    }
    return unit;
}

qint64 countdownSeconds(const Options& options)
{
    if (!options.delayOn)
        return 0;
    // The count is converted before the unit is looked at, so a bad count throws even without a
    // unit letter. "5 min" gives 5 * 60 = 300.
    const qint64 count = toInteger(options.delayText.section(u' ', 0, 0));
    return count * delayUnitSeconds(options.delayText);
}

} // namespace OptionsFile
