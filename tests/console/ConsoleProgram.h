// The built Halvern started as a console command, as cron or a systemd timer
// starts it: no display, no platform plugin named, no input; and a stand-in
// shutdown tool that records its starts and can be held until a test lets it
// go on.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>

struct ConsoleResult {
    int status = -1; // the exit status; -1 when it did not end by itself in time
    QString out;
    QString err;
    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

inline QProcessEnvironment consoleEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    return environment;
}

// Starts Halvern with these arguments in folder without waiting for it.
inline void startHalvern(QProcess& process, const QString& folder, const QStringList& arguments)
{
    process.setProcessEnvironment(consoleEnvironment());
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(HALVERN_BINARY), arguments);
}

inline ConsoleResult finishHalvern(QProcess& process, int timeoutMs = 60000)
{
    ConsoleResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.status = process.exitCode();
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

inline ConsoleResult runHalvern(const QString& folder, const QStringList& arguments,
                                int timeoutMs = 60000)
{
    QProcess process;
    startHalvern(process, folder, arguments);
    return finishHalvern(process, timeoutMs);
}

// data/poweroff as a shell script: it appends its arguments to
// tool-calls.txt, waits while the file "hold" exists, and ends as a tool
// does, with its results line: PCs whose names start with "fail" fail. For a
// PC whose name starts with "hang" it never ends, nor does what it starts in
// a process group of its own (as the tool starts ssh); both write their
// process ids beside tool-calls.txt.
inline bool writeHoldingTool(const QString& folder)
{
    QFile tool(folder + QStringLiteral("/data/poweroff"));
    if (!tool.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    tool.write(
        "#!/bin/sh\n"
        "pc=; for word; do pc=$word; done; pc=${pc#??}\n"
        "printf '%s\\n' \"$*\" >> tool-calls.txt\n"
        "case $pc in hang*)\n"
        "  echo $$ > \"$pc.pid\"\n"
        "  perl -e 'setpgrp(0, 0); open(F, \">\", $ARGV[0]); print F $$; close F; sleep 300' "
        "\"$pc.child\" &\n"
        "  wait ;;\n"
        "esac\n"
        "while [ -e hold ]; do sleep 0.02; done\n"
        "case $pc in fail*) echo \"$pc: not reachable: stand-in\" >&2; exit 1 ;; esac\n"
        "echo \"$pc: stand-in accepted\"\n");
    tool.close();
    return tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// data/poweroff as a shell script that writes nothing anywhere: every PC
// accepts, in the tool's words.
inline bool writeQuietTool(const QString& folder)
{
    QFile tool(folder + QStringLiteral("/data/poweroff"));
    if (!tool.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    tool.write("#!/bin/sh\n"
               "pc=; for word; do pc=$word; done; pc=${pc#??}\n"
               "echo \"$pc: stand-in accepted\"\n");
    tool.close();
    return tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

inline QStringList toolCalls(const QString& folder)
{
    QFile calls(folder + QStringLiteral("/tool-calls.txt"));
    if (!calls.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Waits until the stand-in tool has been started count times; false after timeoutMs.
inline bool waitForToolCalls(const QString& folder, int count, int timeoutMs = 20000)
{
    for (int waited = 0; toolCalls(folder).size() < count; waited += 10) {
        if (waited >= timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Every file under folder with its bytes, for "changes nothing".
inline QStringList folderListing(const QString& folder)
{
    QStringList listing;
    const QDir root(folder);
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeFirst());
        for (const QFileInfo& entry :
             dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.isDir()) {
                listing << root.relativeFilePath(entry.filePath()) + u'/';
                pending << entry.filePath();
                continue;
            }
            QFile file(entry.filePath());
            file.open(QIODevice::ReadOnly);
            listing << root.relativeFilePath(entry.filePath()) + u' ' +
                           QString::fromLatin1(file.readAll().toHex());
        }
    }
    std::sort(listing.begin(), listing.end());
    return listing;
}
