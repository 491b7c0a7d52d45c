// The export of groups of PCs, read through the store, the tool's macs.ini
// reader and the tool's own reading of poweroff.ini.
#include "targets/ExportPcs.h"

#include "errors/UserError.h"
#include "poweroff/RegularFiles.h"
#include "poweroff/Settings.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/LocalText.h"
#include "store/ResultsFile.h"
#include "store/ToolInput.h"
#include "targets/ImportPlan.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>

#include <functional>

namespace ExportPcs {

namespace {

// A YAML double-quoted scalar that PyYAML reads back as the same text: '"'
// and '\' escaped, and so is every character it would refuse or fold (C0 and
// C1 controls, DEL, the line and paragraph separators, the byte order mark,
// U+FFFE and U+FFFF). A byte the list's text could not read as a character
// has no place in YAML's text and is written as U+FFFD.
QByteArray yamlText(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (u == u'"' || u == u'\\') {
            out += u'\\';
            out += c;
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QChar(u'0'));
        } else if (u == 0x2028 || u == 0x2029 || u == 0xFEFF || u == 0xFFFE || u == 0xFFFF) {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    out += u'"';
    return out.toUtf8();
}

// A value that Ansible keeps as it is, never a template.
QByteArray unsafeText(const QString& text)
{
    return "!unsafe " + yamlText(text);
}

// One word for the POSIX-style splitting Ansible applies to ssh arguments.
QString splitWord(const QString& word)
{
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

bool asciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool asciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// Every character but ASCII letters, digits and '_' as one '_'.
QString cleaned(const QString& name)
{
    QString out;
    for (const char32_t c : name.toUcs4())
        out += asciiLetter(c) || asciiDigit(c) || c == U'_' ? QChar(char16_t(c)) : QChar(u'_');
    return out;
}

QString hashDigits(const QString& name, int digits)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(ToolInput::argvBytes(name), QCryptographicHash::Sha256)
            .toHex()
            .left(digits));
}

// Names for every text of texts: the kept name where it stays, else the
// candidate; where two end alike, the candidates that are not kept names
// get the hash of their text, with more digits until every name is unique.
// A name of taken is never given: a text of that name is not kept, and its
// candidate meets it. Nothing depends on the order of texts.
QHash<QString, QString> uniqueNames(const QStringList& texts,
                                    const std::function<bool(const QString&)>& keptName,
                                    const std::function<QString(const QString&)>& candidate,
                                    bool alwaysHash, const QSet<QString>& taken = {})
{
    const auto kept = [&](const QString& text) { return keptName(text) && !taken.contains(text); };
    QHash<QString, QString> names;
    QHash<QString, int> uses;
    for (const QString& name : taken)
        uses[name] = 1;
    for (const QString& text : texts) {
        if (names.contains(text))
            continue;
        names.insert(text, kept(text) ? text : candidate(text));
        ++uses[names.value(text)];
    }
    for (const QString& text : names.keys()) {
        if (!kept(text) && (alwaysHash || uses.value(names.value(text)) > 1))
            names[text] = candidate(text) + u'_' + hashDigits(text, 8);
    }
    for (const int digits : {16, 64}) {
        QHash<QString, int> counts;
        for (const QString& name : taken)
            counts[name] = 1;
        for (const QString& name : std::as_const(names))
            ++counts[name];
        bool clash = false;
        for (auto it = names.begin(); it != names.end(); ++it) {
            if (counts.value(it.value()) > 1 && !kept(it.key())) {
                it.value() = candidate(it.key()) + u'_' + hashDigits(it.key(), digits);
                clash = true;
            }
        }
        if (!clash)
            break;
    }
    return names;
}

bool ansibleName(const QString& name)
{
    const QList<uint> points = name.toUcs4();
    if (points.isEmpty() || asciiDigit(points.front()))
        return false;
    for (const char32_t c : points) {
        if (!asciiLetter(c) && !asciiDigit(c) && c != U'_')
            return false;
    }
    return name != u"all" && name != u"ungrouped";
}

QString groupCandidate(const QString& group)
{
    QString name = cleaned(group);
    if (name.isEmpty() || name.front().isDigit() || name == u"all" || name == u"ungrouped")
        name.prepend(QStringLiteral("g_"));
    return name;
}

// Ansible reads a host key as a pattern: "a:22" is the host a at port 22,
// "a[1:3]" three hosts. Only plain names stay keys.
bool plainHost(const QString& pc)
{
    return ToolInput::checkPc(pc).ok() && !pc.contains(u':');
}

PcConnection connectionFor(const QString& pc, const poweroff::PcSettings& settings)
{
    PcConnection connection;
    connection.transport = QString::fromStdString(poweroff::transportName(settings.transport));
    connection.sshConnectTimeout = settings.sshConnectTimeout;
    // A PC the tool refuses is reached by nothing.
    if (!ToolInput::checkPc(pc).ok())
        return connection;
    if (settings.transport == poweroff::Transport::Ssh) {
        connection.address = pc;
        connection.sshUser = QString::fromStdString(settings.sshUser);
        connection.sshConfig = LocalText::decode(settings.sshConfig);
    } else if (settings.transport == poweroff::Transport::Rpc) {
        connection.address =
            settings.rpcAddress.empty() ? pc : QString::fromStdString(settings.rpcAddress);
    }
    return connection;
}

} // namespace

QByteArray yamlScalar(const QString& text)
{
    return yamlText(text);
}

QByteArray yamlUnsafe(const QString& text)
{
    return unsafeText(text);
}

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

QList<InventoryPc> inventoryPcs(const QList<ExportPc>& rows)
{
    // The tool's own reading: defaults, then the first section that matches
    // the PC, relative paths against the data folder.
    const QString folder = QDir::current().absoluteFilePath(DataPaths::dataFolder());
    const std::string folderBytes = ToolInput::argvBytes(folder).toStdString();
    const poweroff::FileText file = poweroff::readRegularFile(
        "settings file",
        ToolInput::argvBytes(QDir(folder).filePath(QStringLiteral("poweroff.ini"))).toStdString(),
        poweroff::kMaxSettingsBytes);
    if (!file.problem.empty())
        throw FormatError(LocalText::decode(file.problem));

    QList<InventoryPc> pcs;
    QHash<QString, qsizetype> index;
    for (const ExportPc& row : rows) {
        const QString key = row.pc.toLower();
        if (const auto found = index.constFind(key); found != index.constEnd()) {
            InventoryPc& pc = pcs[*found];
            if (!pc.groups.contains(row.group))
                pc.groups.append(row.group);
            if (pc.mac.isEmpty())
                pc.mac = row.mac;
            continue;
        }
        const poweroff::SettingsResult read = poweroff::settingsFor(
            file.text, ToolInput::argvBytes(row.pc).toStdString(), folderBytes);
        if (!read.problem.empty())
            throw FormatError(LocalText::decode(read.problem));
        index.insert(key, pcs.size());
        pcs.append({row.pc, {row.group}, row.mac, connectionFor(row.pc, read.settings)});
    }
    return pcs;
}

QHash<QString, QString> ansibleGroupNames(const QStringList& groups, const QStringList& hostKeys)
{
    return uniqueNames(groups, ansibleName, groupCandidate, false,
                       QSet<QString>(hostKeys.cbegin(), hostKeys.cend()));
}

QHash<QString, QString> ansibleHostNames(const QStringList& pcs)
{
    return uniqueNames(
        pcs, plainHost, [](const QString& pc) { return QStringLiteral("pc_") + cleaned(pc); },
        true);
}

QByteArray ansibleInventory(const QList<InventoryPc>& pcs, const QStringList& groups)
{
    QStringList allGroups;
    QSet<QString> seen;
    const auto addGroup = [&](const QString& group) {
        if (!seen.contains(group)) {
            seen.insert(group);
            allGroups.append(group);
        }
    };
    for (const QString& group : groups)
        addGroup(group);
    // A PC the tool refuses is left out: without an address, Ansible would
    // look its key up as a host name and reach some other machine.
    QList<InventoryPc> reached;
    for (const InventoryPc& pc : pcs) {
        if (ToolInput::checkPc(pc.name).ok())
            reached.append(pc);
    }
    QStringList names;
    for (const InventoryPc& pc : pcs) {
        for (const QString& group : pc.groups)
            addGroup(group);
    }
    for (const InventoryPc& pc : reached)
        names.append(pc.name);
    const QHash<QString, QString> hostNames = ansibleHostNames(names);
    // A group named as a host would be taken for it in a pattern.
    const QHash<QString, QString> groupNames = ansibleGroupNames(allGroups, hostNames.values());

    QByteArray out = "# Written by Halvern: the groups and PCs of its lists, as data only.\n"
                     "\"all\":\n";
    if (!reached.isEmpty())
        out += "  \"hosts\":\n";
    for (const InventoryPc& pc : reached) {
        out += "    " + yamlText(hostNames.value(pc.name)) + ":\n";
        const auto var = [&](const char* name, const QByteArray& value) {
            out += QByteArray("      \"") + name + "\": " + value + '\n';
        };
        const PcConnection& c = pc.connection;
        if (!c.address.isEmpty())
            var("ansible_host", unsafeText(c.address));
        if (!c.sshUser.isEmpty())
            var("ansible_user", unsafeText(c.sshUser));
        if (!c.sshConfig.isEmpty())
            var("ansible_ssh_common_args",
                unsafeText(QStringLiteral("-F ") + splitWord(c.sshConfig)));
        if (c.transport == u"ssh" && !c.address.isEmpty())
            var("ansible_ssh_timeout", QByteArray::number(c.sshConnectTimeout));
        var("halvern_pc", unsafeText(pc.name));
        out += "      \"halvern_groups\":\n";
        for (const QString& group : pc.groups)
            out += "        - " + unsafeText(group) + '\n';
        var("halvern_transport", unsafeText(c.transport));
        if (!pc.mac.isEmpty())
            var("mac", unsafeText(pc.mac));
    }
    if (allGroups.isEmpty()) {
        if (reached.isEmpty())
            out += "  {}\n";
        return out;
    }
    out += "  \"children\":\n";
    for (const QString& group : allGroups) {
        out += "    " + yamlText(groupNames.value(group)) + ':';
        QByteArray hosts;
        for (const InventoryPc& pc : reached) {
            if (pc.groups.contains(group))
                hosts += "        " + yamlText(hostNames.value(pc.name)) + ": {}\n";
        }
        out += hosts.isEmpty() ? QByteArray(" {}\n") : "\n      \"hosts\":\n" + hosts;
    }
    return out;
}

} // namespace ExportPcs
