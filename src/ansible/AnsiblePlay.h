// One ansible-playbook call over the PCs of a run that poweroff.ini hands to
// Ansible (engine = ansible): the private folder with the inventory (the
// export's, or the site's own), the playbook, the run's choices as an
// extra-vars file and Halvern's event callback; then each host's event as
// the tool's exit status and results line for the same answer of the PC,
// the moment it arrives.
#pragma once

#include "WakeWays.h"
#include "ansible/AnsibleEvents.h"
#include "ansible/AnsibleFolder.h"
#include "errors/Reason.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class AnsiblePlay : public QObject {
    Q_OBJECT
public:
    // One PC of the call; a PC twice (in two groups) is one host, whose
    // outcome each of its entries gets.
    struct Host {
        QString group;
        QString pc;
        poweroff::PcSettings settings; // poweroff.ini's for the PC
    };

    // What the hosts of one call share, from their settings: PCs whose
    // sections differ in these go into calls of their own.
    struct Setup {
        QString dataFolder;    // absolute: poweroff.ini, macs.ini, the tool's folder
        QString program;       // ansible-playbook, a name in PATH or a path
        QString siteInventory; // empty: the inventory Halvern writes
        QStringList args;      // ansible-args
        int forks = 50;
        friend bool operator==(const Setup&, const Setup&) = default;
    };
    static Setup setupOf(const poweroff::PcSettings& settings, const QString& dataFolder);

    // The hosts of a PC's settings that Ansible can act on: engine = ansible
    // over ssh (a dry run and rpc stay the tool's).
    static bool handles(const poweroff::PcSettings& settings);
    // A wake-up that Ansible can send for the PC: one way of wol-method
    // (a list is tried in turn, with checks between, by the tool) and no
    // wol-interface (Ansible's wakeonlan binds to none).
    static bool handlesWake(const poweroff::PcSettings& settings);

    // Where a PC's wake-up goes, read as the tool reads macs.ini and
    // wol-method; line (with the tool's status) when the tool would send
    // nothing: no MAC address, refused settings.
    struct WakeTarget {
        poweroff::PlannedWay way;
        poweroff::MacAddress mac{};
        int status = 0;
        std::string line;
    };
    static WakeTarget wakeTargetOf(const std::string& pc, const poweroff::PcSettings& settings,
                                   const QString& dataFolder);

    // The extra vars of the playbooks, YAML with every text !unsafe: the
    // run's choices (halvern_action, halvern_countdown, halvern_message),
    // and one entry of halvern_hosts: the PC's remote command with its
    // report token, or for a wake-up its packets (mac, broadcast, port,
    // count, gap, sender); ssh, when not empty, the ssh that Ansible starts.
    static QByteArray choicesVars(const poweroff::Request& order);
    static QByteArray hostVars(const QString& key, const poweroff::Request& request,
                               const poweroff::PcSettings& settings, const std::string& token,
                               const WakeTarget& wake, const QString& ssh);

    // The detail of a PC that cannot be handed to Ansible because its
    // program is not there.
    static QString missingProgramText() { return Reason(kMissingProgram).english(); }
    // The detail of a host without an event when the call was stopped.
    static QString stoppedText() { return Reason(kStopped).english(); }
    static constexpr ReasonKind kMissingProgram{
        "AnsiblePlay",
        QT_TRANSLATE_NOOP("AnsiblePlay",
                          "engine = ansible needs ansible-playbook (apt install ansible)")};
    static constexpr ReasonKind kStopped{
        "AnsiblePlay",
        QT_TRANSLATE_NOOP("AnsiblePlay", "the run was stopped before Ansible reported on the PC")};

    // order: the tool's request of every host (its host is set per PC).
    AnsiblePlay(Setup setup, poweroff::Request order, QList<Host> hosts, QObject* parent = nullptr);
    // A call still running is ended with everything it started, without
    // events.
    ~AnsiblePlay() override;

    // Writes the private folder and starts ansible-playbook without waiting
    // for it. Every host then ends in hostEnded() or hostNotStarted(), and
    // finished() follows the last, all on the event loop, never from inside
    // this call.
    void start();
    // Ends the call: SIGINT to ansible-playbook and what it started, SIGTERM
    // after 10 s; the hosts without an event are not started.
    void stop();
    bool running() const { return m_process && m_process->state() != QProcess::NotRunning; }
    bool isFinished() const { return m_finished; }

    // While the call runs: the private folder, and the process's id.
    QString folderPath() const { return m_folder ? m_folder->path() : QString(); }
    qint64 processId() const { return m_process ? m_process->processId() : 0; }

    // How long stop() waits after SIGINT before SIGTERM (10 s; shorter only
    // in a test), and after that before SIGKILL.
    void setStopGraceMs(int milliseconds) { m_graceMs = milliseconds; }

signals:
    // Host index (of the list given) ended as the tool would have: its exit
    // status (poweroff::kDone ...) and results line.
    void hostEnded(int index, int status, const QString& line);
    void hostNotStarted(int index, const Reason& reason);
    void finished();

private:
    struct Planned {
        QString key;        // the inventory host name
        QList<int> indexes; // the entries of this PC
        std::string token;
        poweroff::Request request;
        poweroff::PlannedWay way; // a wake-up's
        poweroff::MacAddress mac{};
        bool ended = false;
    };

    void launch();
    Expected<Done> writeFolder();
    QByteArray extraVars(const QHash<int, QString>& shims) const;
    void readOutput();
    void handle(const AnsibleEvent& event);
    QString playbookName() const;
    bool planWake(Planned& planned);
    poweroff::Outcome wakeOutcomeOf(const AnsibleEvent& event, const Planned& planned) const;
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void endAll(const Reason& reason);
    void endAll(const QString& reason); // the words as they are, in every language
    void endHost(Planned& planned, int status, const std::string& line);
    void notStarted(Planned& planned, const Reason& reason);
    void notStarted(Planned& planned, const QString& reason);
    void signalGroup(int signal);
    void finish();

    Setup m_setup;
    poweroff::Request m_order;
    QList<Host> m_hosts;
    QList<Planned> m_planned;
    QHash<QString, int> m_plannedOfKey;
    std::shared_ptr<AnsibleFolder> m_folder;
    QString m_programPath;
    QByteArray m_mark;
    QPointer<QProcess> m_process;
    QByteArray m_buffer;
    bool m_skipping = false; // within a line longer than the longest read
    QByteArray m_errors;     // the last of standard error
    std::optional<QSet<QString>> m_playHosts;
    QTimer m_stopTimer;
    int m_graceMs = 10000;
    int m_stopStep = 0;
    bool m_stopped = false;
    bool m_finished = false;
    bool m_started = false;
};
