// Steps and texts of the set time.
#include "schedule/SetTime.h"

#include "errors/UserError.h"

namespace SetTime {

namespace {

// Pads with a leading zero, so 5 becomes "05" and 59 stays "59".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Digits only, one or two of them.
std::optional<int> smallNumber(QStringView text)
{
    // Two characters at most keep the value at or below 99, so the sum below cannot overflow.
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        // Compared with the ASCII digits alone, so a sign, a blank or a digit of another script is
        // refused.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

QString nextHour(const QString& hour)
{
    int h = toInteger(hour) + 1;
    // 12 gives 13 and so 1; the half day is a field of its own and does not change here.
    if (h > 12)
        h = 1;
    return QString::number(h);
}

QString previousHour(const QString& hour)
{
    int h = toInteger(hour) - 1;
    if (h < 1)
        h = 12;
    return QString::number(h);
}

QString nextMinute(const QString& minute)
{
    int m = toInteger(minute) + 1;
    if (m > 59)
        m = 0;
    return twoDigits(m);
}

QString previousMinute(const QString& minute)
{
    int m = toInteger(minute) - 1;
    if (m < 0)
        m = 59;
    return twoDigits(m);
}

QString toggledHalfDay(const QString& halfDay)
{
    return halfDay == u"PM" ? QStringLiteral("AM") : QStringLiteral("PM");
}

std::optional<QTime> parseSetTimeText(const QString& text)
{
    // Cut at the first blank: with two blanks the second stays in front of the half day, which
    // then matches neither word.
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    const QStringView clock = QStringView(text).left(blank);
    const QStringView halfDay = QStringView(text).mid(blank + 1);
    if (halfDay != u"AM" && halfDay != u"PM")
        return std::nullopt;
    const auto parts = clock.split(u':');
    // The hour's length is left to smallNumber(), so "07:05:00 AM" is read like "7:05:00 AM".
    if (parts.size() != 3 || parts[1].size() != 2 || parts[2].size() != 2)
        return std::nullopt;
    const auto hour = smallNumber(parts[0]);
    const auto minute = smallNumber(parts[1]);
    const auto second = smallNumber(parts[2]);
    if (!hour || !minute || !second || *hour < 1 || *hour > 12 || *minute > 59 || *second > 59)
        return std::nullopt;
    // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12, 7 PM is
    // 19.
    const int hourOfDay = *hour % 12 + (halfDay == u"PM" ? 12 : 0);
    return QTime(hourOfDay, *minute, *second);
}

} // namespace SetTime
