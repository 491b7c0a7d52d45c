// The import and export commands over the target room's planner and writer.
#include "console/ConsoleImport.h"

#include "console/Console.h"
#include "console/ConsoleText.h"
#include "errors/UserError.h"
#include "run/RunWorld.h"
#include "store/LineFile.h"
#include "store/LocalText.h"
#include "store/ToolInput.h"
#include "targets/ExportPcs.h"
#include "targets/ImportPlan.h"
#include "tool/src/ResultsLog.h"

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

// The bytes of the file, or why not: only a regular file (or standard input)
// is read, and at most LineFile::kMaxFileBytes of it.
QByteArray readInput(const QString& path, QString* problem)
{
    QFile file;
    if (path == u"-") {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            *problem = QStringLiteral("cannot read standard input");
            return {};
        }
    } else {
        const QFileInfo info(path);
        if (!info.exists()) {
            *problem = path + QStringLiteral(": no such file");
            return {};
        }
        if (!info.isFile()) {
            *problem = path + QStringLiteral(": not a regular file");
            return {};
        }
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *problem = path + QStringLiteral(": ") + file.errorString();
            return {};
        }
    }
    QByteArray bytes = file.read(LineFile::kMaxFileBytes + 1);
    if (bytes.size() > LineFile::kMaxFileBytes) {
        *problem = path + QStringLiteral(": larger than 64 MiB");
        return {};
    }
    return bytes;
}

} // namespace

int importPcs(const QString& file, const QString& group, bool dryRun, FILE* out, FILE* err)
{
    QString problem;
    const QByteArray bytes = readInput(file, &problem);
    if (!problem.isEmpty()) {
        printLines(err, QStringLiteral("Cannot import: ") + problem + u'.');
        return Console::kRefused;
    }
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
        // A PC the tool refuses is in the inventory, reached by nothing.
        for (const InventoryPc& pc : pcs) {
            if (const QString problem = ToolInput::pcProblem(pc.name); !problem.isEmpty())
                printLines(err, ConsoleText::field(pc.name) +
                                    QStringLiteral(" is in the inventory without an address: ") +
                                    problem + u'.');
        }
        return Console::kAllDone;
    } catch (const UserError& error) {
        printLines(err, ConsoleText::errorLines(error));
        return Console::kRefused;
    }
}

} // namespace ConsoleImport
