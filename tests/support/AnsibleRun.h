// Ansible's own programs (ansible-inventory, ansible, ansible-playbook) run
// over an inventory in a folder of their own: none of the machine's Ansible
// configuration, home or temporary files, only the YAML inventory plugin,
// and an inventory it cannot read an error rather than a warning.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

class AnsibleRun {
public:
    struct Result {
        int status = -1; // -1: killed after the time limit, or not started
        QString out;
        QString err;
    };

    // True when ansible-inventory, ansible and ansible-playbook are installed
    // (Debian's package ansible).
    static bool installed()
    {
        for (const char* program : {"ansible-inventory", "ansible", "ansible-playbook"}) {
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                return false;
        }
        return true;
    }

    AnsibleRun()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        QFile config(path(QStringLiteral("ansible.cfg")));
        if (config.open(QIODevice::WriteOnly))
            config.write("# empty: Ansible's defaults\n");
    }

    // The folder the programs run in (their working directory).
    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes the inventory into the folder; returns its path.
    QString writeInventory(const QByteArray& yaml,
                           const QString& name = QStringLiteral("hosts.yml")) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(yaml) != yaml.size())
            return {};
        return file.fileName();
    }

    // Runs program with arguments in the folder. The program runs in a
    // session of its own, which a time limit ends as a whole (the ssh
    // clients Ansible starts included).
    Result run(const QString& program, const QStringList& arguments, int timeoutMs = 120000) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("ANSIBLE_CONFIG"), path(QStringLiteral("ansible.cfg")));
        env.insert(QStringLiteral("ANSIBLE_LOCAL_TEMP"), path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("ANSIBLE_INVENTORY_ENABLED"), QStringLiteral("yaml"));
        env.insert(QStringLiteral("ANSIBLE_INVENTORY_UNPARSED_FAILED"), QStringLiteral("true"));
        env.insert(QStringLiteral("ANSIBLE_INVENTORY_ANY_UNPARSED_IS_FAILED"),
                   QStringLiteral("true"));
        env.insert(QStringLiteral("ANSIBLE_NOCOLOR"), QStringLiteral("1"));
        env.insert(QStringLiteral("ANSIBLE_RETRY_FILES_ENABLED"), QStringLiteral("false"));
        // No ssh connection outlives the program that opened it.
        env.insert(QStringLiteral("ANSIBLE_SSH_ARGS"), QStringLiteral("-o ControlMaster=no"));
        // Ansible refuses a locale that is not installed.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder());
        process.setStandardInputFile(QProcess::nullDevice());
        process.setChildProcessModifier([] { setsid(); });
        process.start(QStandardPaths::findExecutable(program), arguments);
        Result result;
        if (!process.waitForStarted(10000))
            return result;
        if (!process.waitForFinished(timeoutMs)) {
            ::kill(-pid_t(process.processId()), SIGKILL);
            process.waitForFinished(10000);
        } else if (process.exitStatus() == QProcess::NormalExit) {
            result.status = process.exitCode();
        }
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // ansible-inventory --list of the inventory, or an empty object (and the
    // reason in *problem) when it fails.
    QJsonObject list(const QString& inventory, QString* problem) const
    {
        const Result listed = run(QStringLiteral("ansible-inventory"),
                                  {QStringLiteral("-i"), inventory, QStringLiteral("--list")});
        if (listed.status != 0) {
            *problem =
                QStringLiteral("ansible-inventory exit %1: %2").arg(listed.status).arg(listed.err);
            return {};
        }
        return QJsonDocument::fromJson(listed.out.toUtf8()).object();
    }

    // A value of ansible-inventory --list: a text tagged !unsafe comes as
    // {"__ansible_unsafe": TEXT}.
    static QJsonValue plain(const QJsonValue& value)
    {
        if (value.isObject() && value.toObject().contains(QStringLiteral("__ansible_unsafe")))
            return value.toObject().value(QStringLiteral("__ansible_unsafe"));
        return value;
    }
    static QStringList plainList(const QJsonValue& value)
    {
        QStringList texts;
        for (const QJsonValue& item : value.toArray())
            texts.append(plain(item).toString());
        return texts;
    }

private:
    QTemporaryDir m_dir;
};
