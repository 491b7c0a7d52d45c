// The export of groups of PCs, read through the store and the tool's
// macs.ini reader.
#include "targets/ExportPcs.h"

#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/ResultsFile.h"
#include "targets/ImportPlan.h"

#include <QHash>

namespace ExportPcs {

namespace {

// A YAML double-quoted scalar.
QByteArray yamlText(const QString& text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += '\\' + QString(c).toUtf8();
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUtf8();
        else
            out += QString(c).toUtf8();
    }
    return out + '"';
}

} // namespace

QStringList tickedGroups()
{
    QStringList groups;
    for (const Row& row : LineFile::readRows(DataPaths::groupList(), DataPaths::groupChecks())) {
        if (row.ticked)
            groups.append(row.name);
    }
    return groups;
}

QList<ExportPc> collect(const QStringList& groups)
{
    QList<ExportPc> pcs;
    const QHash<QString, QString> macs = ImportPlanner::knownMacs();
    for (const QString& group : groups) {
        for (const Row& row :
             LineFile::readRows(DataPaths::pcList(group), DataPaths::pcChecks(group))) {
            pcs.append({group, row.name, macs.value(row.name.toLower()), row.ticked});
        }
    }
    return pcs;
}

QByteArray csv(const QList<ExportPc>& pcs)
{
    QByteArray out = "group,PC,MAC,ticked\r\n";
    for (const ExportPc& pc : pcs) {
        out += ResultsFile::cell(pc.group) + ',' + ResultsFile::cell(pc.pc) + ',' +
               ResultsFile::cell(pc.mac) + ',' + (pc.ticked ? "yes" : "no") + "\r\n";
    }
    return out;
}

QString ansibleGroupName(const QString& group, const QStringList& taken)
{
    QString name;
    for (const QChar c : group) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'_';
        name += plain ? c : u'_';
    }
    if (name.isEmpty() || name.front().isDigit())
        name.prepend(QStringLiteral("g_"));
    // Ansible's own groups.
    if (name == u"all" || name == u"ungrouped")
        name.prepend(QStringLiteral("g_"));
    QString unique = name;
    for (int n = 2; taken.contains(unique); ++n)
        unique = name + u'_' + QString::number(n);
    return unique;
}

QByteArray ansible(const QList<ExportPc>& pcs)
{
    QStringList groups;
    QHash<QString, QList<const ExportPc*>> members;
    for (const ExportPc& pc : pcs) {
        if (!members.contains(pc.group))
            groups.append(pc.group);
        members[pc.group].append(&pc);
    }
    QByteArray out = "# Written by Halvern: the groups and PCs of its lists.\nall:\n  children:\n";
    if (groups.isEmpty())
        out += "    {}\n";
    QStringList taken;
    for (const QString& group : groups) {
        const QString name = ansibleGroupName(group, taken);
        taken.append(name);
        out += "    " + name.toUtf8() + ":\n";
        out += "      vars:\n        halvern_group: " + yamlText(group) + '\n';
        out += "      hosts:\n";
        for (const ExportPc* pc : members.value(group)) {
            out += "        " + yamlText(pc->pc);
            if (pc->mac.isEmpty())
                out += ": {}\n";
            else
                out += ":\n          mac: " + yamlText(pc->mac) + '\n';
        }
    }
    return out;
}

} // namespace ExportPcs
