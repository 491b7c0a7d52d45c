// The console's Ansible project (Halvern --export --format ansible-project
// DIR): the ticked groups' inventory, a playbook and its vars for each of the
// program's jobs, and a README of those vars, so that AWX or a site's own
// ansible-playbook runs the same jobs as Halvern's engine = ansible.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>

namespace ConsoleProject {

// One job of the project: its playbook NAME.yml and vars/NAME.yml.
struct Job {
    QString name;      // "poweroff", "restart", "sleep", "logoff", "abort", "check", "poweron"
    QString title;     // "Power off", ...
    bool wake = false; // Power On: Wake-on-LAN packets, not a remote command
};
const QList<Job>& jobs();

// The engine's playbook for job, reading its vars from vars/NAME.yml and,
// but for Power On, failing a host whose PC gave no report line of its
// token; empty when the program lacks the engine's playbook.
QByteArray playbook(const Job& job);

// Writes the project into dir, a folder that is new (its parent exists) or
// empty, never through a link and never over a file. Lines on err for PCs
// that a job leaves out and for a refusal; exit 0, or 2 (nothing written
// when the folder is refused, the lists or poweroff.ini cannot be read or the
// run's message is refused).
int exportProject(const QString& dir, FILE* out = stdout, FILE* err = stderr);

} // namespace ConsoleProject
