// The savings report as a table: its cells as text (for the console's
// aligned columns and a window's table) and as CSV, the one format that both
// the console and a window's Save As write. Numbers are written with a point
// and a fixed number of places, whatever the language: hours to a tenth, kWh
// and money to a hundredth.
#pragma once

#include "report/SavingsReport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace SavingsTable {

// "What the lab saved from 2026-11-01 to 2026-11-30, all groups" (or
// "group Lab A").
QString title(const Savings& savings);

// The table's heading and rows, the last row the total: for every group
// "Group, PCs, Hours off, Nights left on, kWh saved" and, with a price,
// "Cost"; for one group "PC" in place of "Group, PCs".
QList<QStringList> cells(const Savings& savings);

// "PC, Group, Nights left on, Last outcome", then a row a PC.
QList<QStringList> leftOnCells(const Savings& savings);

// The notes in English.
QStringList notes(const Savings& savings);

// The table as CSV, as results.csv is written (the formula guard, RFC 4180
// quotes, CR LF): the heading "Group,PC,PCs,Hours off,Nights left on,kWh
// saved,Cost,Currency", then a row a group with its PC cell empty, or for
// one group a row a PC and then the group's. Cost and Currency are empty
// without a price.
QByteArray csv(const Savings& savings);

QString hoursText(double hours);
QString kwhText(double kwh);
QString moneyText(double money);

} // namespace SavingsTable
