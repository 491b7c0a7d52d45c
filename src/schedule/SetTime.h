// The set time of day: the steps of the Set Timer fields, the stored time
// text and the four lines of data/timer.ini.
#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace SetTime {

// Field steps. Each reads its field as a decimal integer (ConvertError when it
// is none) and gives the new field text.
QString nextHour(const QString& hour);         // 12 -> 1, no leading zero
QString previousHour(const QString& hour);     // 1 -> 12
QString nextMinute(const QString& minute);     // 59 -> 00, always two digits
QString previousMinute(const QString& minute); // 00 -> 59
// Either arrow of the AM/PM field: "PM" becomes "AM", anything else "PM".
QString toggledHalfDay(const QString& halfDay);

// The stored time text: hour + ":" + minute + ":00 " + AM/PM, e.g. "9:05:00 AM".
QString setTimeText(const QString& hour, const QString& minute, const QString& halfDay);

// The time of day a stored time text names, read as a time and not as text
// in any regional format: "h:mm:ss AM" or "h:mm:ss PM" with the hour 1 to 12
// ("12:00:00 AM" is midnight). Nothing for any other text, an empty line
// included, so such a line never matches.
std::optional<QTime> parseSetTimeText(const QString& text);

// The dialog's three fields as data/timer.ini keeps them.
struct TimerFields {
    QString hour = QStringLiteral("12");
    QString minute = QStringLiteral("59");
    QString halfDay = QStringLiteral("PM");
    friend bool operator==(const TimerFields&, const TimerFields&) = default;
};

// The four lines: the time text, then hour, minute and AM/PM.
QStringList timerLines(const TimerFields& fields);
// Lines 2 to 4, each unchanged; line 1 is not used.
TimerFields timerFieldsFromLines(const QStringList& lines);

// data/timer.ini read or written whole; failures throw IoError.
TimerFields readTimerFile();
void writeTimerFile(const TimerFields& fields);
// Line 1 of data/timer.ini, the time text the clock watch compares.
QString readSetTimeLine();

} // namespace SetTime
