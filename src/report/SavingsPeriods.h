// The periods a report window offers by name: this week and this month so
// far (up to today), and last week and last month whole.
#pragma once

#include "report/SavingsReport.h"

#include <QDate>

enum class NamedPeriod { ThisWeek, LastWeek, ThisMonth, LastMonth };

namespace SavingsPeriods {

// The period on today, a week beginning on firstDayOfWeek (the locale's).
SavingsPeriod of(NamedPeriod period, const QDate& today, Qt::DayOfWeek firstDayOfWeek);

} // namespace SavingsPeriods
