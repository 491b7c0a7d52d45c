// Starts a copy of the built shutdown tool in a data folder of its own, as
// the program does, and waits for its results line.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
    QString line() const { return (status == 0 ? out : err).section('\n', 0, 0); }
};

// Copies the built tool to folder/poweroff, so that it finds folder's poweroff.ini.
inline bool installTool(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::remove(folder + "/poweroff");
    return QFile::copy(POWEROFF_BINARY, folder + "/poweroff") &&
           QFile::setPermissions(folder + "/poweroff",
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

inline ToolRun runTool(const QString& folder, const QStringList& arguments, int timeoutMs = 90000)
{
    QProcess tool;
    tool.start(folder + "/poweroff", arguments);
    ToolRun run;
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return run;
    }
    run.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}
