// The import's preview and commit. Names go through Add PC's and Add Group's
// own rules, addresses through the tool's, and macs.ini is written by the
// tool's own functions, so an import makes nothing the commands would not.
#include "targets/ImportPlan.h"

#include "errors/UserError.h"
#include "poweroff/MacAddress.h"
#include "poweroff/MacsFile.h"
#include "poweroff/RegularFiles.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/ToolInput.h"
#include "targets/HostName.h"
#include "targets/TargetLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

// Why a line gives no PC.
inline constexpr ReasonKind kComment{"ImportPlan", QT_TRANSLATE_NOOP("ImportPlan", "comment")};
inline constexpr ReasonKind kColumnNames{"ImportPlan",
                                         QT_TRANSLATE_NOOP("ImportPlan", "column names")};
inline constexpr ReasonKind kNamelessLease{"ImportPlan",
                                           QT_TRANSLATE_NOOP("ImportPlan", "nameless lease")};
inline constexpr ReasonKind kIpv6Lease{
    "ImportPlan", QT_TRANSLATE_NOOP("ImportPlan", "IPv6 lease, no MAC address")};
inline constexpr ReasonKind kHostWithoutName{
    "ImportPlan", QT_TRANSLATE_NOOP("ImportPlan", "host entry without a name")};
inline constexpr ReasonKind kHostWithoutMac{
    "ImportPlan", QT_TRANSLATE_NOOP("ImportPlan", "host entry without a MAC address")};
inline constexpr ReasonKind kDeletedHost{"ImportPlan",
                                         QT_TRANSLATE_NOOP("ImportPlan", "deleted host entry")};
inline constexpr ReasonKind kLaterLease{
    "ImportPlan", QT_TRANSLATE_NOOP("ImportPlan", "duplicate of the later lease on line %1")};
inline constexpr ReasonKind kNoLease{"ImportPlan",
                                     QT_TRANSLATE_NOOP("ImportPlan", "no lease and no host")};
inline constexpr ReasonKind kHostDown{"ImportPlan", QT_TRANSLATE_NOOP("ImportPlan", "host down")};
// Why a line is refused.
inline constexpr ReasonKind kNoName{"ImportPlan", QT_TRANSLATE_NOOP("ImportPlan", "no PC name")};
inline constexpr ReasonKind kNoGroup{"ImportPlan", QT_TRANSLATE_NOOP("ImportPlan", "no group")};
inline constexpr ReasonKind kGroupRefused{"ImportPlan",
                                          QT_TRANSLATE_NOOP("ImportPlan", "group %1: %2")};
inline constexpr ReasonKind kDuplicate{"ImportPlan",
                                       QT_TRANSLATE_NOOP("ImportPlan", "duplicate of line %1")};
inline constexpr ReasonKind kSameMac{"ImportPlan",
                                     QT_TRANSLATE_NOOP("ImportPlan", "the MAC address of line %1")};
// The tool's reason and the address it is about, where its words do not name it.
inline constexpr ReasonKind kMacRefused{"ImportPlan", "%1: %2"};
// Why the import cannot go to a group.
inline constexpr ReasonKind kNoGroupChosen{"ImportPlan",
                                           QT_TRANSLATE_NOOP("ImportPlan", "No group chosen.")};

// Whether the tool's words for a refused MAC address show an address of
// their own (one it read, or the forms it takes); the others are followed by
// the line's.
bool namesAnAddress(poweroff::InputCode code)
{
    using poweroff::InputCode;
    return code == InputCode::MacForm || code == InputCode::MacZero ||
           code == InputCode::MacBroadcast || code == InputCode::MacGroup;
}

Reason skipReason(const ImportLine& line)
{
    switch (line.skip) {
    case ImportSkip::None:
        break;
    case ImportSkip::Comment:
        return Reason(kComment);
    case ImportSkip::ColumnNames:
        return Reason(kColumnNames);
    case ImportSkip::NamelessLease:
        return Reason(kNamelessLease);
    case ImportSkip::Ipv6Lease:
        return Reason(kIpv6Lease);
    case ImportSkip::HostWithoutName:
        return Reason(kHostWithoutName);
    case ImportSkip::HostWithoutMac:
        return Reason(kHostWithoutMac);
    case ImportSkip::DeletedHost:
        return Reason(kDeletedHost);
    case ImportSkip::LaterLease:
        return Reason(kLaterLease, QString::number(line.laterLine));
    case ImportSkip::NoLease:
        return Reason(kNoLease);
    case ImportSkip::HostDown:
        return Reason(kHostDown);
    }
    return {};
}

} // namespace

QString ImportRow::actionText() const
{
    QString text;
    switch (action) {
    case ImportAction::Add:
        text = newGroup ? QCoreApplication::translate("ImportPlan", "Add, new group")
                        : QCoreApplication::translate("ImportPlan", "Add");
        break;
    case ImportAction::Present:
        text = QCoreApplication::translate("ImportPlan", "Already in ") + group;
        break;
    case ImportAction::MacLearned:
        text = QCoreApplication::translate("ImportPlan", "MAC learned");
        break;
    case ImportAction::MacChanges:
        text = QCoreApplication::translate("ImportPlan", "MAC changes from ") + detail.shown();
        break;
    case ImportAction::Refused:
        return QCoreApplication::translate("ImportPlan", "Refused: ") + detail.shown();
    case ImportAction::Skipped:
        return QCoreApplication::translate("ImportPlan", "Skipped: ") + detail.shown();
    }
    if (input.leaseEndUnreadable)
        text += QCoreApplication::translate("ImportPlan", "; lease end unreadable");
    if (input.leaseEnded.isValid())
        text +=
            QCoreApplication::translate("ImportPlan", "; lease ended %1")
                .arg(input.leaseEnded.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return text;
}

int ImportPlan::added() const
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const ImportRow& r) { return r.action == ImportAction::Add; }));
}

int ImportPlan::macs() const
{
    return int(
        std::count_if(rows.begin(), rows.end(), [](const ImportRow& r) { return r.writesMac; }));
}

int ImportPlan::refused() const
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const ImportRow& r) { return r.action == ImportAction::Refused; }));
}

int ImportPlan::skipped() const
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const ImportRow& r) { return r.action == ImportAction::Skipped; }));
}

QStringList ImportPlan::targetGroups() const
{
    QStringList groups;
    QSet<QString> met;
    for (const ImportRow& row : rows) {
        if (row.action == ImportAction::Refused || row.action == ImportAction::Skipped)
            continue;
        if (const qsizetype before = met.size(); met.insert(row.group), met.size() > before)
            groups.append(row.group);
    }
    return groups;
}

namespace ImportPlanner {

namespace {

std::string nativePath(const QString& path)
{
    return ToolInput::argvBytes(QDir::current().absoluteFilePath(path)).toStdString();
}

// The text of macs.ini; empty when there is none.
std::string macsText()
{
    const poweroff::FileText file = poweroff::readRegularFile(
        "macs.ini", nativePath(DataPaths::macs()), poweroff::kMaxMacsBytes);
    if (file.missing)
        return {};
    if (!file.problem.empty())
        throw IoError(EACCES, DataPaths::macs());
    return file.text;
}

// The address that counts for each PC (lower case), as the tool picks it:
// the last hand line, else the last learned one.
QHash<QString, QString> macsOf(const std::string& text)
{
    const poweroff::MacsText macs = poweroff::readMacsText(text);
    QHash<QString, QString> byHand;
    QHash<QString, QString> learned;
    for (const poweroff::MacEntry& entry : macs.entries) {
        const QString pc = QString::fromStdString(entry.pc).toLower();
        (entry.learned ? learned : byHand)
            .insert(pc, QString::fromStdString(poweroff::macText(entry.mac)));
    }
    for (auto it = learned.cbegin(); it != learned.cend(); ++it) {
        if (!byHand.contains(it.key()))
            byHand.insert(it.key(), it.value());
    }
    return byHand;
}

// The data folder as a plan reads it.
struct Folder {
    QStringList groups;
    QHash<QString, QString> groupByFolded;    // folded name: name as listed
    QHash<QString, QSet<QString>> pcsOfGroup; // group: its PCs, lower case
    QHash<QString, QString> macs;
    std::string macsText;
    QString macsProblem;

    // A listed group's PCs, read at its first line; none for a new group.
    const QSet<QString>& pcs(const QString& group, bool listed)
    {
        auto found = pcsOfGroup.find(group);
        if (found != pcsOfGroup.end())
            return *found;
        QSet<QString> names;
        if (listed) {
            for (const QString& name : LineFile::readListFile(DataPaths::pcList(group)))
                names.insert(name.toLower());
        }
        return *pcsOfGroup.insert(group, names);
    }
};

// The groups a new group's name is compared with, found by hash: the
// listed ones, then the new ones, each under its folded name with its place.
class GroupNames {
public:
    explicit GroupNames(const QStringList& listed)
    {
        for (const QString& group : listed)
            add(group);
    }
    void add(const QString& group) { m_byFolded[group.toCaseFolded()].append({m_count++, group}); }
    // Why Add Group would not make name (as checkNewGroupName says it), with
    // only the groups it could clash with: the same name without case, or
    // one that is the other's followed by "config"; none when it would. The
    // same answer as over every group, in their order.
    Reason refusal(const QString& name) const
    {
        const QString folded = name.toCaseFolded();
        const QString suffix = QStringLiteral("config");
        QList<std::pair<int, QString>> near = m_byFolded.value(folded);
        near += m_byFolded.value(folded + suffix);
        if (folded.endsWith(suffix))
            near += m_byFolded.value(folded.chopped(suffix.size()));
        std::sort(near.begin(), near.end());
        QStringList groups;
        for (const auto& [place, group] : near)
            groups.append(group);
        return checkNewGroupName(name, groups).reason();
    }

private:
    QHash<QString, QList<std::pair<int, QString>>> m_byFolded;
    int m_count = 0;
};

Folder readFolder()
{
    Folder folder;
    folder.groups = LineFile::readListFile(DataPaths::groupList());
    for (const QString& group : folder.groups)
        folder.groupByFolded.insert(group.toCaseFolded(), group);
    folder.macsText = macsText();
    folder.macs = macsOf(folder.macsText);
    folder.macsProblem = QString::fromStdString(poweroff::readMacsText(folder.macsText).problem);
    return folder;
}

ImportPlan plan(Folder& folder, const QList<ImportLine>& lines, const QString& chosen)
{
    ImportPlan result;
    result.macsProblem = folder.macsProblem;
    result.rows.reserve(lines.size());
    // Every lookup of a line is by hash, so that the preview's time grows
    // with the lines, not with the lines times the groups.
    // Groups are matched without case, as Add Group compares them; a group
    // not listed is made, once, if Add Group would make it. Each name as
    // written is resolved once.
    struct Resolved {
        QString group; // as listed, or as written for a new one
        Reason problem;
        bool listed = false;
    };
    QHash<QString, Resolved> resolved;
    GroupNames groupNames(folder.groups);
    QSet<QString> newGroups;
    const auto resolve = [&](const QString& name) -> const Resolved& {
        if (const auto known = resolved.constFind(name); known != resolved.constEnd())
            return *known;
        Resolved group{name, {}, false};
        if (const auto found = folder.groupByFolded.constFind(name.toCaseFolded());
            found != folder.groupByFolded.constEnd())
            group = Resolved{*found, {}, true};
        else
            group.problem = groupNames.refusal(name);
        return *resolved.insert(name, group);
    };
    // Per group, the lower-case names met: their first line.
    QHash<QString, QHash<QString, int>> nameLines;
    QHash<QString, std::pair<int, QString>> macLines; // address: first line and its name
    macLines.reserve(lines.size());
    folder.macs.reserve(folder.macs.size() + lines.size());
    for (const ImportLine& line : lines) {
        ImportRow row;
        row.input = line;
        const auto refuse = [&](const Reason& reason) {
            row.action = ImportAction::Refused;
            row.detail = reason;
            result.rows.append(std::move(row));
        };
        if (line.skip != ImportSkip::None) {
            row.action = ImportAction::Skipped;
            row.detail = skipReason(line);
            result.rows.append(std::move(row));
            continue;
        }
        if (line.name.isEmpty()) {
            refuse(Reason(kNoName));
            continue;
        }
        if (const Expected<Done> refusal = checkNewPcName(line.name); !refusal) {
            refuse(refusal.reason());
            continue;
        }
        if (const Expected<Done> host = HostName::check(line.name); !host) {
            refuse(host.reason());
            continue;
        }
        poweroff::MacAddress mac{};
        if (!line.mac.isEmpty()) {
            if (const poweroff::InputProblem problem =
                    poweroff::macProblem(line.mac.toStdString(), &mac)) {
                const Reason reason = ToolInput::reasonOf(problem);
                refuse(namesAnAddress(problem.code)
                           ? reason
                           : Reason(kMacRefused).with(reason).with(line.mac));
                continue;
            }
            row.mac = QString::fromStdString(poweroff::macText(mac));
        }
        const QString wanted = line.group.isEmpty() ? chosen : line.group;
        if (wanted.isEmpty()) {
            refuse(Reason(kNoGroup));
            continue;
        }
        const Resolved& group = resolve(wanted);
        row.group = group.group;
        if (group.problem) {
            refuse(Reason(kGroupRefused, wanted).with(group.problem));
            continue;
        }
        const QString pc = line.name.toLower();
        QHash<QString, int>& namesOfGroup = nameLines[row.group];
        if (const auto first = namesOfGroup.constFind(pc); first != namesOfGroup.constEnd()) {
            refuse(Reason(kDuplicate, QString::number(*first)));
            continue;
        }
        if (!row.mac.isEmpty()) {
            const auto first = macLines.constFind(row.mac);
            if (first != macLines.constEnd() && first->second != pc) {
                refuse(Reason(kSameMac, QString::number(first->first)));
                continue;
            }
        }
        namesOfGroup.insert(pc, line.line);
        if (!row.mac.isEmpty() && !macLines.contains(row.mac))
            macLines.insert(row.mac, {line.line, pc});
        if (!group.listed && !newGroups.contains(row.group)) {
            newGroups.insert(row.group);
            result.newGroups.append(row.group);
            groupNames.add(row.group);
        }
        const QString known = folder.macs.value(pc);
        row.writesMac = !row.mac.isEmpty() && row.mac != known;
        // A PC met again (in another group) compares with what this import gives it.
        if (row.writesMac)
            folder.macs.insert(pc, row.mac);
        if (!folder.pcs(row.group, group.listed).contains(pc)) {
            row.action = ImportAction::Add;
            row.newGroup = !group.listed;
        } else if (!row.writesMac)
            row.action = ImportAction::Present;
        else if (known.isEmpty())
            row.action = ImportAction::MacLearned;
        else {
            row.action = ImportAction::MacChanges;
            row.detail = Reason::verbatim(known);
        }
        result.rows.append(std::move(row));
    }
    return result;
}

QStringList pairLines(const QList<Row>& rows, QStringList* states)
{
    QStringList names;
    names.reserve(rows.size() + 1);
    states->clear();
    for (const Row& row : rows) {
        names.append(row.name);
        states->append(row.ticked ? kChecked : kUnchecked);
    }
    names.append(kEofLine);
    return names;
}

void addPair(QList<LineFile::FileBytes>& files, const QString& listPath, const QString& statePath,
             const QList<Row>& rows)
{
    QStringList states;
    const QStringList names = pairLines(rows, &states);
    files.append({listPath, LineFile::linesToBytes(names)});
    files.append({statePath, LineFile::linesToBytes(states)});
}

// macs.ini's own lock, which the tool takes for each of its writes: held from
// the read to the rename, no learned line is lost between them. The tool
// then finds the file replaced and locks the new one.
class MacsLock {
public:
    MacsLock()
    {
        m_fd = ::open(nativePath(DataPaths::macs()).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0)
            return; // no file yet: nothing to hold
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
                const int error = errno;
                ::close(m_fd);
                throw IoError(error, DataPaths::macs());
            }
            QThread::msleep(1);
        }
    }
    ~MacsLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MacsLock(const MacsLock&) = delete;
    MacsLock& operator=(const MacsLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

Expected<Done> checkGroup(const QString& group)
{
    if (group.isEmpty())
        return Expected<Done>::failure(Reason(kNoGroupChosen));
    const QStringList groups = LineFile::readListFile(DataPaths::groupList());
    for (const QString& listed : groups) {
        if (listed.toCaseFolded() == group.toCaseFolded())
            return Done{};
    }
    return checkNewGroupName(group, groups);
}

QHash<QString, QString> knownMacs()
{
    return macsOf(macsText());
}

ImportPlan preview(const QList<ImportLine>& lines, const QString& group)
{
    LineFile::recoverPendingWrites(DataPaths::dataFolder());
    Folder folder = readFolder();
    return plan(folder, lines, group);
}

ImportPlan apply(const QList<ImportLine>& lines, const QString& group)
{
    LineFile::recoverPendingWrites(DataPaths::dataFolder());
    const MacsLock lock;
    Folder folder = readFolder();
    const ImportPlan result = plan(folder, lines, group);

    QList<LineFile::FileBytes> files;
    // Each group that gets PCs: its rows with their ticks, the new ones
    // unticked after them.
    QHash<QString, QList<Row>> added;
    std::vector<std::pair<std::string, poweroff::MacAddress>> macs;
    for (const ImportRow& row : result.rows) {
        if (row.action == ImportAction::Add)
            added[row.group].append(Row{row.input.name, false});
        if (row.writesMac) {
            poweroff::MacAddress mac{};
            poweroff::macProblem(row.mac.toStdString(), &mac);
            macs.emplace_back(ToolInput::argvBytes(row.input.name).toStdString(), mac);
        }
    }
    if (!result.newGroups.isEmpty()) {
        QList<Row> groups = LineFile::readRows(DataPaths::groupList(), DataPaths::groupChecks());
        for (const QString& name : result.newGroups)
            groups.append(Row{name, false});
        addPair(files, DataPaths::groupList(), DataPaths::groupChecks(), groups);
    }
    const QSet<QString> newGroups(result.newGroups.cbegin(), result.newGroups.cend());
    for (const QString& name : result.targetGroups()) {
        const auto found = added.constFind(name);
        const bool isNew = newGroups.contains(name);
        if (found == added.constEnd() && !isNew)
            continue;
        QList<Row> rows;
        if (!isNew)
            rows = LineFile::readRows(DataPaths::pcList(name), DataPaths::pcChecks(name));
        if (found != added.constEnd())
            rows += *found;
        addPair(files, DataPaths::pcList(name), DataPaths::pcChecks(name), rows);
    }
    if (!macs.empty()) {
        const std::string text = poweroff::withMacsByHand(folder.macsText, macs);
        if (text.size() > poweroff::kMaxMacsBytes)
            throw IoError(EFBIG, DataPaths::macs());
        files.append({DataPaths::macs(), QByteArray::fromStdString(text)});
    }
    if (!files.isEmpty())
        LineFile::commitBytes(files);
    return result;
}

QString statusText(const ImportPlan& plan)
{
    const int pcs = plan.added();
    const int macs = plan.macs();
    const int refused = plan.refused();
    const QStringList groups = plan.targetGroups();
    QString text = (pcs == 1 ? QCoreApplication::translate("ImportPlan", "Imported %1 PC")
                             : QCoreApplication::translate("ImportPlan", "Imported %1 PCs"))
                       .arg(pcs);
    if (groups.size() == 1)
        text += QCoreApplication::translate("ImportPlan", " into %1").arg(groups.first());
    else if (groups.size() > 1)
        text += QCoreApplication::translate("ImportPlan", " into %1 groups").arg(groups.size());
    text += (macs == 1 ? QCoreApplication::translate("ImportPlan", ", %1 MAC address")
                       : QCoreApplication::translate("ImportPlan", ", %1 MAC addresses"))
                .arg(macs);
    if (refused > 0)
        text += QCoreApplication::translate("ImportPlan", "; %1 refused").arg(refused);
    return text + u'.';
}

} // namespace ImportPlanner
