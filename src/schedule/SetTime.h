// The set time of day: the steps of the Set Timer fields and the reading of
// the stored time text (store/TimerFile keeps the file).
#pragma once

#include <QString>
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

// The time of day a stored time text names, read as a time and not as text
// in any regional format: "h:mm:ss AM" or "h:mm:ss PM" with the hour 1 to 12
// ("12:00:00 AM" is midnight). Nothing for any other text, an empty line
// included, so such a line never matches.
std::optional<QTime> parseSetTimeText(const QString& text);

} // namespace SetTime
