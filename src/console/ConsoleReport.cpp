// Halvern --report over the report room's count and table.
#include "console/ConsoleReport.h"

#include "console/Console.h"
#include "poweroff/ResultsLog.h"
#include "report/SavingsReport.h"
#include "report/SavingsTable.h"
#include "store/LocalText.h"

#include <algorithm>
#include <csignal>

namespace ConsoleReport {

namespace {

// A text as the tool logs its lines: a name out of a file never reaches the
// terminal with a control byte of its own.
QString cleaned(const QString& text)
{
    const QByteArray raw = LocalText::encode(text);
    return QString::fromStdString(
        poweroff::cleanLine(std::string_view(raw.constData(), size_t(raw.size()))));
}

void print(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printLine(FILE* stream, const QString& line)
{
    print(stream, LocalText::encode(cleaned(line)) + '\n');
}

// The rows in columns two blanks apart, each cell cleaned; the columns
// named in right are aligned to the right.
QString aligned(const QList<QStringList>& rows, const QList<int>& right)
{
    QList<QStringList> clean;
    QList<qsizetype> widths;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (qsizetype c = 0; c < row.size(); ++c) {
            cells.append(cleaned(row[c]));
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = std::max(widths[c], cells.last().size());
        }
        clean.append(cells);
    }
    QString text;
    for (const QStringList& row : clean) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += QStringLiteral("  ");
            line += right.contains(int(c)) ? row[c].rightJustified(widths[c])
                                           : row[c].leftJustified(widths[c]);
        }
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    return text;
}

} // namespace

int report(const QString& from, const QString& to, const QString& group, bool csv,
           const QDateTime& now, FILE* out, FILE* err)
{
    // A reader that goes away (Halvern --report | head) ends nothing badly.
    std::signal(SIGPIPE, SIG_IGN);
    const auto refuse = [err](const Reason& reason) {
        printLine(err, QStringLiteral("Cannot report: ") + reason.english() +
                           (reason.english().endsWith(u'.') ? QString() : QStringLiteral(".")));
        return Console::kRefused;
    };
    const Expected<SavingsPeriod> period =
        SavingsReport::periodOf(from, to, now.toLocalTime().date());
    if (!period)
        return refuse(period.reason());
    const Expected<Savings> made = SavingsReport::make({period.value(), group}, now);
    if (!made)
        return refuse(made.reason());
    const Savings& savings = made.value();
    for (const EnergyProblem& problem : savings.energyProblems)
        printLine(err, EnergyFile::problemLine(problem));

    if (csv) {
        // The file a window's Save As writes, each line cleaned all the same.
        QByteArray bytes;
        for (const QByteArray& line : SavingsTable::csv(savings).split('\n')) {
            if (line.isEmpty())
                continue;
            const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
            bytes += poweroff::cleanLine(std::string_view(text.constData(), size_t(text.size())))
                         .c_str();
            bytes += "\r\n";
        }
        print(out, bytes);
        return Console::kAllDone;
    }

    QString text = SavingsTable::title(savings) + QStringLiteral("\n\n");
    const QList<QStringList> table = SavingsTable::cells(savings);
    QList<int> numbers;
    for (int c = 1; c < table.first().size(); ++c)
        numbers.append(c);
    text += aligned(table, numbers);
    if (!savings.leftOn.isEmpty())
        text += QStringLiteral("\nMost often left on\n") +
                aligned(SavingsTable::leftOnCells(savings), {2});
    if (const QStringList notes = SavingsTable::notes(savings); !notes.isEmpty()) {
        text += QStringLiteral("\nNotes\n");
        for (const QString& note : notes)
            text += note + u'\n';
    }
    // Every line cleaned, the title's group name too.
    QStringList lines = text.split(u'\n');
    lines.removeLast(); // after the last line end
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += LocalText::encode(cleaned(line)) + '\n';
    print(out, bytes);
    return Console::kAllDone;
}

} // namespace ConsoleReport
