// The one place where the shutdown tool is started.
#include "ShutdownTool.h"

#include "DataPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

bool startShutdownTool(const QStringList& arguments, QString* reason)
{
    const auto fail = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };

    const QFileInfo tool(QDir::current().absoluteFilePath(DataPaths::tool()));
    if (!tool.exists())
        return fail(DataPaths::tool() + QStringLiteral(" is missing"));
    if (!tool.isFile() || !tool.isExecutable())
        return fail(DataPaths::tool() + QStringLiteral(" is not executable"));

    QProcess process;
    process.setProgram(tool.absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(QDir::currentPath());
    // Nobody reads the tool's output, and it must not wait on the program's
    // terminal either.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return fail(DataPaths::tool() + QStringLiteral(" could not be started: ") +
                    process.errorString());
    return true;
}
