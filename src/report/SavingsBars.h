// The bars of a report's chart: the kWh saved per day, a bar a day stacked
// by group, or a bar a month over a period longer than a year. The chart
// stays readable and small: past kMostStacks groups, the groups that saved
// least over the period share the last stack.
#pragma once

#include "report/SavingsReport.h"

#include <QDate>
#include <QList>
#include <QString>

struct SavingsBars {
    enum class Step { Day, Month };

    // A group's part of every bar, or (groups > 1) that of several groups.
    struct Stack {
        QString group; // the group's name; empty for the groups together
        int groups = 1;
        QList<double> kwh; // a value a bar
    };

    // The stacks of a chart at most, the last of them the other groups'.
    static constexpr int kMostStacks = 8;
    // The longest period with a bar a day.
    static constexpr int kMostDailyDays = 366;

    Step step = Step::Day;
    QList<QDate> starts; // each bar's first day
    QList<Stack> stacks; // the groups by name, the other groups last
    double total = 0;    // the report's total kWh

    static SavingsBars of(const Savings& savings, int mostStacks = kMostStacks);
};
