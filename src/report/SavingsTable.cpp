// The report's cells and its CSV.
#include "report/SavingsTable.h"

#include "store/ResultsFile.h"

namespace SavingsTable {

namespace {

// Turns a finished report into text, without counting anything anew. The console and window tables
// and the CSV share the same number formatting, so a figure reads alike in each. They differ in
// the cost: the table puts the currency behind the amount, the CSV gives it a column of its own.
// Whether a group was chosen decides between rows of groups and rows of PCs.
QString costText(const SavingsRow& row, const Savings& savings)
{
    if (!row.cost || !savings.price)
        return {};
    return moneyText(*row.cost) + u' ' + savings.price->currency;
}

// A number that rounds to zero is written without a sign.
QString fixed(double value, int places)
{
    // The sign is judged on the rounded text, not the value: -0.004 to two places gives "-0.00",
    // where only zeros and the point follow the sign, so it becomes "0.00". -0.26 to one place
    // keeps its sign as "-0.3".
    QString text = QString::number(value, 'f', places);
    if (text.startsWith(u'-') && text.mid(1).remove(u'0').remove(u'.').isEmpty())
        text.remove(0, 1);
    return text;
}

} // namespace

QString hoursText(double hours)
{
    return fixed(hours, 1);
}

QString kwhText(double kwh)
{
    return fixed(kwh, 2);
}

QString moneyText(double money)
{
    return fixed(money, 2);
}

QString title(const Savings& savings)
{
    const SavingsPeriod& period = savings.request.period;
    return QStringLiteral("What the lab saved from %1 to %2, %3")
        .arg(period.first.toString(Qt::ISODate), period.last.toString(Qt::ISODate),
             savings.request.group.isEmpty() ? QStringLiteral("all groups")
                                             : QStringLiteral("group ") + savings.request.group);
}

QList<QStringList> cells(const Savings& savings)
{
    const bool perPc = !savings.request.group.isEmpty();
    const bool priced = savings.price.has_value();
    QStringList heading = perPc ? QStringList{QStringLiteral("PC")}
                                : QStringList{QStringLiteral("Group"), QStringLiteral("PCs")};
    heading << QStringLiteral("Hours off") << QStringLiteral("Nights left on")
            << QStringLiteral("kWh saved");
    if (priced)
        heading << QStringLiteral("Cost");
    QList<QStringList> table{heading};
    // Must add cells under the same two conditions as the heading above, or the columns shift:
    // five cells for a group without a price, four for a PC, and one more each with a price.
    const auto rowCells = [&](const SavingsRow& row, const QString& name) {
        QStringList cells{name};
        if (!perPc)
            cells << QString::number(row.pcs);
        cells << hoursText(row.hoursOff) << QString::number(row.nightsLeftOn) << kwhText(row.kwh);
        if (priced)
            cells << costText(row, savings);
        return cells;
    };
    for (const SavingsRow& row : savings.rows)
        table.append(rowCells(row, perPc ? row.pc : row.group));
    // The name is passed in because the total of all groups has an empty group and PC.
    table.append(rowCells(savings.total, QStringLiteral("Total")));
    return table;
}

QList<QStringList> leftOnCells(const Savings& savings)
{
    QList<QStringList> table{{QStringLiteral("PC"), QStringLiteral("Group"),
                              QStringLiteral("Nights left on"), QStringLiteral("Last outcome"),
                              QStringLiteral("When")}};
    for (const LeftOnPc& pc : savings.leftOn)
        table.append({pc.pc, pc.group, QString::number(pc.nightsLeftOn),
                      pc.lastOutcome.isEmpty() ? QStringLiteral("none kept") : pc.lastOutcome,
                      pc.lastOutcomeTime.isValid() ? pc.lastOutcomeTime.toLocalTime().toString(
                                                         QStringLiteral("yyyy-MM-dd HH:mm"))
                                                   : QString()});
    return table;
}

QStringList notes(const Savings& savings)
{
    QStringList lines;
    for (const Reason& note : savings.notes)
        lines.append(note.english());
    return lines;
}

QByteArray csv(const Savings& savings)
{
    QByteArray bytes;
    const auto line = [&bytes](const QStringList& cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                bytes += ',';
            bytes += ResultsFile::cell(cells[i]);
        }
        bytes += "\r\n";
    };
    line({QStringLiteral("Group"), QStringLiteral("PC"), QStringLiteral("PCs"),
          QStringLiteral("Hours off"), QStringLiteral("Nights left on"),
          QStringLiteral("kWh saved"), QStringLiteral("Cost"), QStringLiteral("Currency")});
    const auto lineOf = [&](const SavingsRow& row) {
        // Amount and currency are filled or left empty together, so each line has eight cells, as
        // the heading does.
        const bool priced = row.cost && savings.price;
        line({row.group, row.pc, QString::number(row.pcs), hoursText(row.hoursOff),
              QString::number(row.nightsLeftOn), kwhText(row.kwh),
              priced ? moneyText(*row.cost) : QString(),
              priced ? savings.price->currency : QString()});
    };
    for (const SavingsRow& r : savings.rows)
        lineOf(r);
    // With a group chosen the total is that group's own row, its PC cell empty. For the whole lab
    // it would be a line without any name, so it is left out.
    if (!savings.request.group.isEmpty())
        lineOf(savings.total);
    return bytes;
}

} // namespace SavingsTable
