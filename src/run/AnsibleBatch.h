// The PCs of a run or a check that poweroff.ini hands to Ansible
// (engine = ansible): gathered as the walk meets them, then one
// ansible-playbook call for all of them (one per setup where sections
// differ in their ansible-* keys), each host's end arriving in the results
// as its tool's would. It lives as long as the results it fills; when they
// stop their starts (the program ends), its calls are stopped.
#pragma once

#include "errors/Reason.h"
#include "run/Outcome.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class AnsiblePlay;
class RunResults;
namespace poweroff {
struct PcSettings;
}

class AnsibleBatch : public QObject {
    Q_OBJECT
public:
    explicit AnsibleBatch(RunResults* results);
    ~AnsibleBatch() override;

    // Whether the tool's arguments for pc go to Ansible: its poweroff.ini
    // section says engine = ansible over ssh, and for a Power On, a wake-up
    // that Ansible can send (AnsiblePlay::handlesWake()).
    bool handles(const QString& pc, const QStringList& arguments);
    // Why such a PC cannot be handed to Ansible at all (its ansible-playbook
    // is missing), or nothing.
    Reason problem(const QString& pc);
    // The PC of results row, with the tool's arguments for it and what gets
    // its end.
    void add(int row, const QString& group, const QString& pc, const QStringList& arguments,
             std::function<void(const ToolEnd&)> ended);
    // One call per setup over the PCs added; nothing without any.
    void start();
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The calls under way.
    QList<AnsiblePlay*> plays() const;

private:
    struct Entry {
        int row = 0;
        QString group;
        QString pc;
        QStringList arguments;
        std::function<void(const ToolEnd&)> ended;
    };
    const poweroff::PcSettings* settingsOf(const QString& pc);
    void stop();

    QPointer<RunResults> m_results;
    std::optional<std::string> m_ini; // poweroff.ini, read once; empty when unreadable
    QString m_dataFolder;
    QHash<QString, std::shared_ptr<poweroff::PcSettings>> m_settings; // null: refused
    QList<Entry> m_entries;
    QList<QPointer<AnsiblePlay>> m_plays;
    bool m_stopped = false;
};
