// Timer file mapping.
#include "store/TimerFile.h"

#include "store/DataPaths.h"
#include "store/LineFile.h"

namespace TimerFile {

QString setTimeText(const QString& hour, const QString& minute, const QString& halfDay)
{
    // The parts are joined as they stand, with no padding: "9", "5" and "AM" give "9:5:00 AM".
    return hour + u':' + minute + QStringLiteral(":00 ") + halfDay;
}

QStringList toLines(const TimerFields& fields)
{
    return {setTimeText(fields.hour, fields.minute, fields.halfDay), fields.hour, fields.minute,
            fields.halfDay};
}

TimerFields fromLines(const QStringList& lines)
{
    // value() gives an empty string for a missing line, so a short list yields empty fields, not
    // the 12, 59 and PM that TimerFields starts with.
    return {lines.value(1), lines.value(2), lines.value(3)};
}

TimerFields read()
{
    return fromLines(LineFile::readSettings(DataPaths::timerIni(), 4));
}

void write(const TimerFields& fields)
{
    LineFile::writeLines(DataPaths::timerIni(), toLines(fields));
}

QString readSetTimeLine()
{
    return LineFile::readSettings(DataPaths::timerIni(), 1).value(0);
}

} // namespace TimerFile
