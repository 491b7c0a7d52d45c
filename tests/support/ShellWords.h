// The words a POSIX shell makes of a command line: printf prints them
// instead of running any, and with a PATH that leads nowhere nothing that a
// broken quoting let through could run either.
#pragma once

#include <QProcess>
#include <QStringList>

inline QStringList shellWords(const QString& commandLine)
{
    QProcess shell;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + commandLine});
    if (!shell.waitForFinished(10000) || shell.exitCode() != 0)
        return {QStringLiteral("<the shell failed: %1>")
                    .arg(QString::fromUtf8(shell.readAllStandardError()))};
    QByteArray out = shell.readAllStandardOutput();
    if (out.endsWith('\0'))
        out.chop(1);
    QStringList words;
    for (const QByteArray& word : out.split('\0'))
        words << QString::fromUtf8(word);
    return words;
}
