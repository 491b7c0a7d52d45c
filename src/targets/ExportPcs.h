// The PCs of groups written out with their MAC addresses: as CSV that the
// import reads back unchanged, and as an Ansible inventory of the same groups.
#pragma once

#include <QByteArray>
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

// A YAML inventory: one group per group under all.children, its name made of
// letters, digits and '_' as Ansible wants it and the name as listed in the
// group variable halvern_group; every PC a host, with its address as the
// host variable mac.
QByteArray ansible(const QList<ExportPc>& pcs);

// The Ansible name of a group: every other character '_', a leading digit
// after "g_"; made unique among taken by a suffix "_2", "_3" ...
QString ansibleGroupName(const QString& group, const QStringList& taken);

} // namespace ExportPcs
