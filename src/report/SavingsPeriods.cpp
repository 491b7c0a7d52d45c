// The named periods.
#include "report/SavingsPeriods.h"

namespace SavingsPeriods {

SavingsPeriod of(NamedPeriod period, const QDate& today, Qt::DayOfWeek firstDayOfWeek)
{
    // The days since the week began: 0 on its first day.
    const int intoWeek = (today.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    const QDate weekBegins = today.addDays(-intoWeek);
    const QDate monthBegins(today.year(), today.month(), 1);
    switch (period) {
    case NamedPeriod::ThisWeek:
        return {weekBegins, today};
    case NamedPeriod::LastWeek:
        return {weekBegins.addDays(-7), weekBegins.addDays(-1)};
    case NamedPeriod::ThisMonth:
        return {monthBegins, today};
    case NamedPeriod::LastMonth:
        return {monthBegins.addMonths(-1), monthBegins.addDays(-1)};
    }
    return {today, today};
}

} // namespace SavingsPeriods
