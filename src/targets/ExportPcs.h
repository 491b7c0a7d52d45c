// The PCs of groups written out with their MAC addresses: as CSV that the
// import reads back unchanged, and as an Ansible inventory of the same groups
// that reaches each PC the way the shutdown tool does.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct ExportPc {
    QString group;
    QString pc;
    QString mac; // as macs.ini names it for the PC, or empty
    bool ticked = false;
    friend bool operator==(const ExportPc&, const ExportPc&) = default;
};

// How the shutdown tool reaches a PC: data/poweroff.ini's settings for it.
struct PcConnection {
    QString transport = QStringLiteral("ssh"); // "ssh", "rpc" or "dry-run"
    // What ssh or net connects to: the PC name, or rpc-address. Empty where
    // the tool reaches nothing: dry-run, or a PC name the tool refuses.
    QString address;
    QString sshUser;   // ssh-user; empty: ssh's own choice
    QString sshConfig; // ssh-config as an absolute path; empty: ssh's own files
    int sshConnectTimeout = 10;
    friend bool operator==(const PcConnection&, const PcConnection&) = default;
};

// One PC of an inventory: its name as listed, every group it is in, its MAC
// address (or empty) and how it is reached.
struct InventoryPc {
    QString name;
    QStringList groups;
    QString mac;
    PcConnection connection;
    friend bool operator==(const InventoryPc&, const InventoryPc&) = default;
};

namespace ExportPcs {

// The ticked groups of data/groups.ini, in order.
QStringList tickedGroups();

// The PCs of the groups in order, each with its tick and its address. Throws
// IoError when a list cannot be read.
QList<ExportPc> collect(const QStringList& groups);

// "group,PC,MAC,ticked", then a line per PC ("yes" or "no"), RFC 4180
// quoting, CR LF after every line, a cell that a spreadsheet would take for
// a formula with an apostrophe in front, as in results.csv.
QByteArray csv(const QList<ExportPc>& pcs);

// The PCs of rows, each once with every group it is in (names compared
// without regard to case, as the lists and macs.ini compare them; the first
// spelling is kept), and how the tool reaches each, read from
// data/poweroff.ini with the tool's own rules. Throws FormatError with the
// tool's words when it would refuse poweroff.ini.
QList<InventoryPc> inventoryPcs(const QList<ExportPc>& rows);

// A YAML inventory that Ansible reads as data only: every key quoted, every
// text value tagged !unsafe so that Ansible never templates it. Each group a
// group of all.children (named by ansibleGroupNames(); groups gives their
// order and may name groups without PCs, a PC's other groups follow), each PC
// a host of all.hosts with
//   ansible_host             the address, where the tool reaches one
//   ansible_user             ssh-user, where set
//   ansible_ssh_common_args  -F FILE, where ssh-config is set
//   ansible_ssh_timeout      ssh-connect-timeout
//   halvern_pc               the name as listed
//   halvern_groups           every group it is in, as listed
//   halvern_transport        ssh, rpc or dry-run
//   mac                      its MAC address, where known
// Ansible takes a host's key for its name; a PC name that Ansible would read
// as a pattern or a port (such as "lab01:22") gets a key of its own instead
// (see ansibleHostNames()). A PC name that the tool refuses is left out: the
// tool reaches no address for it, and Ansible would look its key up as a
// host name. No group is named as a host.
QByteArray ansibleInventory(const QList<InventoryPc>& pcs, const QStringList& groups = {});

// The Ansible group name of each group, which depends only on the names
// given, never on their order: a name made of ASCII letters, digits and '_'
// that does not start with a digit and is not one of Ansible's own (all,
// ungrouped) stays as it is; another has every other character as '_' (and
// "g_" in front where it would start with a digit or be Ansible's own);
// where that meets another group's name, '_' and the first 8 hex digits of
// the SHA-256 of its exact bytes follow (more digits in the rare case that
// this meets a name too). A name of hostKeys (the inventory's hosts) is
// never a group's: such a group gets the hash as well.
QHash<QString, QString> ansibleGroupNames(const QStringList& groups,
                                          const QStringList& hostKeys = {});

// The inventory key of each PC, in the same way: a name the tool accepts,
// without ':', stays as it is; another becomes "pc_", its other characters
// as '_', '_' and the first 8 hex digits of the SHA-256 of its bytes.
QHash<QString, QString> ansibleHostNames(const QStringList& pcs);

// The inventory's own quoting, for other YAML that Ansible reads as data:
// a double-quoted scalar that PyYAML reads back as the same text, and the
// same tagged !unsafe, which Ansible never templates.
QByteArray yamlScalar(const QString& text);
QByteArray yamlUnsafe(const QString& text);

} // namespace ExportPcs
