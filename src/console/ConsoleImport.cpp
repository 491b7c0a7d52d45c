// The import and export commands over the target room's planner and writer.
#include "console/ConsoleImport.h"

#include "console/Console.h"
#include "console/ConsoleText.h"
#include "errors/UserError.h"
#include "poweroff/ResultsLog.h"
#include "run/RunWorld.h"
#include "store/LineFile.h"
#include "store/LocalText.h"
#include "store/ToolInput.h"
#include "targets/ExportPcs.h"
#include "targets/ImportPlan.h"

#include <QFile>
#include <QFileInfo>

namespace ConsoleImport {

namespace {

void print(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Each line of text as the tool logs its lines: a name or address out of a
// file never reaches the terminal with a control byte of its own.
void printLines(FILE* stream, const QString& text)
{
    QByteArray bytes;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QByteArray raw = LocalText::encode(line);
        bytes += QByteArray::fromStdString(
                     poweroff::cleanLine(std::string_view(raw.constData(), size_t(raw.size())))) +
                 '\n';
    }
    print(stream, bytes);
}

// Why the input is not read: the console's own words, which no window shows.
inline constexpr ReasonKind kNoStandardInput{"ConsoleImport", "cannot read standard input"};
inline constexpr ReasonKind kNoSuchFile{"ConsoleImport", "%1: no such file"};
inline constexpr ReasonKind kNotRegular{"ConsoleImport", "%1: not a regular file"};
inline constexpr ReasonKind kUnreadable{"ConsoleImport", "%1: %2"};
inline constexpr ReasonKind kTooLarge{"ConsoleImport", "%1: larger than 64 MiB"};

// The bytes of the file, or why not: only a regular file (or standard input)
// is read, and at most LineFile::kMaxFileBytes of it.
Expected<QByteArray> readInput(const QString& path)
{
    const auto refused = [](Reason reason) {
        return Expected<QByteArray>::failure(std::move(reason));
    };
    QFile file;
    if (path == u"-") {
        if (!file.open(stdin, QIODevice::ReadOnly))
            return refused(Reason(kNoStandardInput));
    } else {
        const QFileInfo info(path);
        if (!info.exists())
            return refused(Reason(kNoSuchFile, path));
        if (!info.isFile())
            return refused(Reason(kNotRegular, path));
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return refused(Reason(kUnreadable, path, file.errorString()));
    }
    QByteArray bytes = file.read(LineFile::kMaxFileBytes + 1);
    if (bytes.size() > LineFile::kMaxFileBytes)
        return refused(Reason(kTooLarge, path));
    return bytes;
}

} // namespace

int importPcs(const QString& file, const QString& group, bool dryRun, FILE* out, FILE* err)
{
    const Expected<QByteArray> input = readInput(file);
    if (!input) {
        printLines(err, QStringLiteral("Cannot import: ") + input.reason().english() + u'.');
        return Console::kRefused;
    }
    const QByteArray& bytes = input.value();
    const QList<ImportLine> lines =
        ImportSource::read(bytes, ImportSource::detect(bytes), RunWorld::real().nowUtc());
    try {
        const ImportPlan plan =
            dryRun ? ImportPlanner::preview(lines, group) : ImportPlanner::apply(lines, group);
        // A line per input line, its fields as the console's TAB lines give them.
        QString text;
        for (const ImportRow& row : plan.rows) {
            const QString pcGroup = row.group.isEmpty() ? row.input.group : row.group;
            text += QStringList{QString::number(row.input.line), ConsoleText::field(row.input.name),
                                ConsoleText::field(row.mac.isEmpty() ? row.input.mac : row.mac),
                                ConsoleText::field(pcGroup), ConsoleText::field(row.actionText())}
                        .join(u'\t') +
                    u'\n';
        }
        printLines(out, text);
        if (!plan.macsProblem.isEmpty())
            printLines(err, QStringLiteral("Power On refuses ") + plan.macsProblem +
                                QStringLiteral("; mend it by hand."));
        printLines(out, dryRun ? QStringLiteral("Dry run, nothing written: ") +
                                     ImportPlanner::statusText(plan)
                               : ImportPlanner::statusText(plan));
        // Skipped lines (comments, nameless leases ...) count neither way.
        if (plan.refused() == 0)
            return Console::kAllDone;
        return plan.refused() + plan.skipped() < plan.rows.size() ? Console::kSomeFailed
                                                                  : Console::kRefused;
    } catch (const UserError& error) {
        printLines(err, ConsoleText::errorLines(error));
        return Console::kRefused;
    }
}

int exportPcs(bool ansible, FILE* out, FILE* err)
{
    try {
        LineFile::recoverPendingWrites();
        const QStringList groups = ExportPcs::tickedGroups();
        const QList<ExportPc> rows = ExportPcs::collect(groups);
        if (!ansible) {
            print(out, ExportPcs::csv(rows));
            return Console::kAllDone;
        }
        const QList<InventoryPc> pcs = ExportPcs::inventoryPcs(rows);
        print(out, ExportPcs::ansibleInventory(pcs, groups));
        // A PC the tool refuses is left out of the inventory.
        for (const InventoryPc& pc : pcs) {
            if (const Expected<Done> named = ToolInput::checkPc(pc.name); !named)
                printLines(err, ConsoleText::field(pc.name) +
                                    QStringLiteral(" is left out of the inventory: ") +
                                    named.reason().english() + u'.');
        }
        return Console::kAllDone;
    } catch (const UserError& error) {
        printLines(err, ConsoleText::errorLines(error));
        return Console::kRefused;
    }
}

} // namespace ConsoleImport
