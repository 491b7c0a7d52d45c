// The one reader of data/energy.ini: what a PC of each group draws when on
// and when off, and what a kWh costs:
//   * = 50 2            the watts on and off of every group without a line
//   Lab A = 55 2        a group's own
//   price = 0.30 EUR    the price of a kWh and its currency
// Blank lines and lines starting with '#' or ';' are comments. A line that
// cannot be used is kept with its line number and reason, and the others
// still count. Without the file, or without a line, a PC draws 50 W on and
// 2 W off, and there is no price.
#pragma once

#include "errors/Expected.h"
#include "errors/Reason.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct Watts {
    double on = 50;
    double off = 2;
    friend bool operator==(const Watts&, const Watts&) = default;
};

struct EnergyPrice {
    double perKwh = 0;
    QString currency; // "EUR", "USD", "€" ...
    friend bool operator==(const EnergyPrice&, const EnergyPrice&) = default;
};

// A line that was not used, and why.
struct EnergyProblem {
    int line = 0; // 1-based
    QString text;
    Reason reason;
    friend bool operator==(const EnergyProblem&, const EnergyProblem&) = default;
};

struct EnergySettings {
    Watts defaults;              // the '*' line, or 50 W and 2 W
    QMap<QString, Watts> groups; // the groups' own lines
    std::optional<EnergyPrice> price;
    QList<EnergyProblem> problems;
    // The group's own watts, else the default.
    Watts wattsOf(const QString& group) const;
};

namespace EnergyFile {

QString path(); // "data/energy.ini"

// The lines of the file. groups, when given, are the groups there are: a
// line for another group is refused.
EnergySettings parse(const QStringList& lines, const QStringList* groups = nullptr);

// The file of the working directory's data folder; a missing file is the
// defaults.
Expected<EnergySettings> read(const QStringList* groups = nullptr);

// A problem as a line of the console: "data/energy.ini:3: Lab A = 55: reason."
QString problemLine(const EnergyProblem& problem);

} // namespace EnergyFile
