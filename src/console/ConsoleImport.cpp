// The import and export commands over the target room's planner and writer.
#include "console/ConsoleImport.h"

#include "console/Console.h"
#include "console/ConsoleText.h"
#include "errors/UserError.h"
#include "store/LineFile.h"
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

void printLine(FILE* stream, const QString& line)
{
    print(stream, (line + u'\n').toLocal8Bit());
}

// A field of a TAB line: its tabs and line breaks as blanks.
QString field(QString text)
{
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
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
        printLine(err, QStringLiteral("Cannot import: ") + problem + u'.');
        return Console::kRefused;
    }
    const QList<ImportLine> lines =
        ImportSource::read(bytes, ImportSource::detect(bytes), QDateTime::currentDateTimeUtc());
    try {
        const ImportPlan plan =
            dryRun ? ImportPlanner::preview(lines, group) : ImportPlanner::apply(lines, group);
        QByteArray text;
        for (const ImportRow& row : plan.rows) {
            const QString pcGroup = row.group.isEmpty() ? row.input.group : row.group;
            text += (QStringList{QString::number(row.input.line), field(row.input.name),
                                 field(row.mac.isEmpty() ? row.input.mac : row.mac), field(pcGroup),
                                 field(row.actionText())}
                         .join(u'\t') +
                     u'\n')
                        .toLocal8Bit();
        }
        print(out, text);
        if (!plan.macsProblem.isEmpty())
            printLine(err, QStringLiteral("Power On refuses ") + plan.macsProblem +
                               QStringLiteral("; mend it by hand."));
        printLine(out, dryRun ? QStringLiteral("Dry run, nothing written: ") +
                                    ImportPlanner::statusText(plan)
                              : ImportPlanner::statusText(plan));
        if (plan.refused() == 0)
            return Console::kAllDone;
        return plan.refused() < plan.rows.size() ? Console::kSomeFailed : Console::kRefused;
    } catch (const UserError& error) {
        print(err, ConsoleText::errorLines(error).toLocal8Bit());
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
                printLine(err, ConsoleText::field(pc.name) +
                                   QStringLiteral(" is in the inventory without an address: ") +
                                   problem + u'.');
        }
        return Console::kAllDone;
    } catch (const UserError& error) {
        print(err, ConsoleText::errorLines(error).toLocal8Bit());
        return Console::kRefused;
    }
}

} // namespace ConsoleImport
