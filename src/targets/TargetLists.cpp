// The target list commands. File steps go through the store and throw IoError
// at the step that fails; what was done before it stays done. A list file and
// its check-state file are one step: they are saved together or not at all,
// and a save that a kill interrupted is completed before a pair is read.
#include "targets/TargetLists.h"

#include "store/DataPaths.h"
#include "store/ToolInput.h"

#include <QCollator>
#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

// Why a typed name is refused, each a sentence of its own; the status puts
// "Cancelled. " in front, the import "Refused: ".
inline constexpr ReasonKind kPcNamedEof{
    "TargetLists", QT_TRANSLATE_NOOP("TargetLists", "A PC cannot be named EOF.")};
inline constexpr ReasonKind kPcNameBreaks{
    "TargetLists",
    QT_TRANSLATE_NOOP("TargetLists", "A PC name cannot hold a blank, a tab or a double quote.")};
inline constexpr ReasonKind kGroupNamedEof{
    "TargetLists", QT_TRANSLATE_NOOP("TargetLists", "A group cannot be named EOF.")};
inline constexpr ReasonKind kGroupExists{"TargetLists",
                                         QT_TRANSLATE_NOOP("TargetLists", "Group Already Exists.")};
inline constexpr ReasonKind kSameFiles{
    "TargetLists",
    QT_TRANSLATE_NOOP("TargetLists", "The files of group %1 would be those of group %2.")};

Expected<Done> refusedAs(Reason reason)
{
    return Expected<Done>::failure(std::move(reason));
}

// A reason given in lower case as a sentence of its own.
Expected<Done> refusedAsSentence(const Expected<Done>& checked)
{
    return refusedAs(Reason(checked.reason()).startSentence().endSentence());
}

// The status text of a refusal.
QString cancelledText(const Expected<Done>& refusal)
{
    return TargetLists::tr("Cancelled. ") + refusal.reason().shown();
}

// PC names are the same when equal after "A" to "Z" became "a" to "z": the
// shutdown tool's names are ASCII, and nothing else is folded.
QString foldAscii(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

QStringList namesOf(const QList<Row>& rows)
{
    QStringList names;
    names.reserve(rows.size());
    for (const Row& row : rows)
        names.append(row.name);
    return names;
}

QStringList without(const QStringList& names, const QString& name)
{
    QStringList kept;
    kept.reserve(names.size());
    for (const QString& n : names) {
        if (n != name)
            kept.append(n);
    }
    return kept;
}

// Whether a group name would clash with a listed one.
Expected<Done> checkGroupNameClash(const QString& name, const QStringList& groups)
{
    // A group's files are its name with ".ini" and "config.ini": a name equal
    // to another's followed by "config" would share a file with it. Compared
    // without case, as a file system that ignores case would.
    const QString folded = name.toCaseFolded();
    const QString suffix = QStringLiteral("config");
    for (const QString& group : groups) {
        const QString other = group.toCaseFolded();
        if (other == folded)
            return refusedAs(Reason(kGroupExists));
        if (folded == other + suffix || other == folded + suffix)
            return refusedAs(Reason(kSameFiles, name, group));
    }
    return Done{};
}

} // namespace

void TargetLists::setEnabled(std::initializer_list<Command> commands, bool enabled)
{
    for (const Command command : commands)
        m_host.setCommandEnabled(command, enabled);
}

void TargetLists::setInitialAvailability()
{
    setEnabled({Command::AddGroup}, true);
    setEnabled({Command::DelGroup, Command::ViewGroup, Command::AddPc, Command::DelPc,
                Command::Done, Command::MoveUp, Command::MoveDown},
               false);
}

void TargetLists::fillGroupView()
{
    m_host.list().setRows(LineFile::readRows(DataPaths::groupList(), DataPaths::groupChecks()));
}

void TargetLists::saveShown()
{
    const QList<Row> rows = m_host.list().rows();
    const bool groups = m_view == View::Groups;
    QList<bool> ticks;
    ticks.reserve(rows.size());
    for (const Row& row : rows)
        ticks.append(row.ticked);
    LineFile::writePair(
        groups ? DataPaths::groupList() : DataPaths::pcList(m_currentGroup), namesOf(rows),
        groups ? DataPaths::groupChecks() : DataPaths::pcChecks(m_currentGroup), ticks);
}

void TargetLists::click()
{
    if (m_view == View::Groups)
        setEnabled({Command::DelGroup, Command::ViewGroup, Command::MoveUp, Command::MoveDown},
                   true);
    m_host.setStatus(tr("Ready."));
    if (m_view == View::Pcs) {
        setEnabled({Command::DelPc, Command::MoveUp, Command::MoveDown}, true);
        m_host.setStatus(tr("Viewing Group : ") + m_currentGroup);
    }
}

void TargetLists::setAllTicked(bool ticked)
{
    CheckList& list = m_host.list();
    for (int row = 0, n = list.count(); row < n; ++row)
        list.setTicked(row, ticked);
}

void TargetLists::sort()
{
    CheckList& list = m_host.list();
    const int highlighted = list.highlighted();
    QList<Row> rows = list.rows();
    // Alphabetical in the user's language, letter case ignored (é beside e,
    // not after z). Texts equal but for case keep their order, so the same
    // list always sorts the same way.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(), [&collator](const Row& a, const Row& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    list.setRows(rows);
    list.setHighlighted(highlighted);
}

void TargetLists::moveUp()
{
    CheckList& list = m_host.list();
    const int h = list.highlighted();
    if (h <= 0 || h >= list.count())
        return;
    list.move(h - 1, h);
    list.setHighlighted(h - 1);
}

void TargetLists::moveDown()
{
    CheckList& list = m_host.list();
    const int h = list.highlighted();
    if (h < 0 || h + 1 >= list.count())
        return;
    list.move(h + 1, h);
    list.setHighlighted(h + 1);
}

QList<bool> TargetLists::ticksInFileOrder(const QStringList& names) const
{
    // A name that occurs more than once takes the ticks of its rows in turn; a
    // name without a row is unticked.
    const QList<Row> rows = m_host.list().rows();
    QHash<QString, QList<bool>> ticksOf;
    ticksOf.reserve(rows.size());
    for (const Row& row : rows)
        ticksOf[row.name].append(row.ticked);
    QHash<QString, qsizetype> used;
    QList<bool> ticks;
    ticks.reserve(names.size());
    for (const QString& name : names) {
        const auto found = ticksOf.constFind(name);
        qsizetype& next = used[name];
        ticks.append(found != ticksOf.constEnd() && next < found->size() && found->at(next));
        ++next;
    }
    return ticks;
}

void TargetLists::addGroup()
{
    if (m_view != View::Groups)
        return;
    const QString name = m_host.askText(tr("Add New Group"), tr("Enter Group Name :"));
    if (name.isEmpty())
        return;
    CheckList& list = m_host.list();
    if (const Expected<Done> refusal = checkNewGroupName(name, namesOf(list.rows())); !refusal) {
        m_host.setStatus(cancelledText(refusal));
        return;
    }
    QStringList groups = LineFile::readListFile(DataPaths::groupList());
    // The file decides whose files exist, also when it changed since the list
    // was filled.
    if (const Expected<Done> refusal = checkGroupNameClash(name, groups); !refusal) {
        m_host.setStatus(cancelledText(refusal));
        return;
    }
    groups.append(name);
    LineFile::writeListFile(DataPaths::groupList(), groups);
    list.append(name);
    m_host.setStatus(tr("Group Added : ") + name);
    // A state file of one line that is not "checked": the empty group's first
    // PC, once added, reads as unticked.
    LineFile::commit(
        {{DataPaths::pcList(name), {kEofLine}}, {DataPaths::pcChecks(name), {kEofLine}}});
}

void TargetLists::delGroup()
{
    if (m_view != View::Groups)
        return;
    const QStringList groups = LineFile::readListFile(DataPaths::groupList());
    CheckList& list = m_host.list();
    const int h = list.highlighted();
    if (h < 0 || h >= groups.size() || h >= list.count()) {
        m_host.setStatus(tr("Highlight a Group Then Click Delete."));
        return;
    }
    const QString name = list.text(h);
    if (const Expected<Done> usable = DataPaths::checkUsableGroup(name); !usable) {
        m_host.setStatus(usable.reason().shown());
        return;
    }
    if (m_host.askYesNo(tr("Delete %1?").arg(name)) != Answer::Yes) {
        m_host.setStatus(tr("Delete Cancelled."));
        return;
    }
    m_host.setStatus(tr("Group Deleted : ") + name);
    setEnabled({Command::DelGroup, Command::ViewGroup, Command::MoveUp, Command::MoveDown}, false);
    // A list widget moves its highlight to a neighbour; the row commands are
    // off now, so no row may look highlighted.
    list.remove(h);
    list.setHighlighted(-1);
    // The group list, its ticks and the deletion of the group's two files are
    // one commit: names and ticks never part, and no group file outlives a
    // kill.
    const QStringList names = without(groups, name);
    LineFile::writePair(DataPaths::groupList(), names, DataPaths::groupChecks(),
                        ticksInFileOrder(names),
                        {DataPaths::pcList(name), DataPaths::pcChecks(name)});
}

void TargetLists::viewGroup()
{
    if (m_view != View::Groups)
        return;
    // A View Group that does not switch views turns the row commands of the
    // PC view and the order commands off; one that cannot read the group's
    // files changes nothing at all.
    const auto rowCommandsOff = [this] {
        setEnabled({Command::DelPc, Command::MoveUp, Command::MoveDown}, false);
    };
    qsizetype groups = 0;
    try {
        LineFile::recoverPendingWrites();
        groups = LineFile::readListFile(DataPaths::groupList()).size();
    } catch (...) {
        rowCommandsOff();
        throw;
    }
    CheckList& list = m_host.list();
    const int h = list.highlighted();
    if (h < 0 || h >= groups || h >= list.count()) {
        rowCommandsOff();
        m_host.setStatus(tr("Highlight a Group Then Click View."));
        return;
    }
    const QString name = list.text(h);
    if (const Expected<Done> usable = DataPaths::checkUsableGroup(name); !usable) {
        rowCommandsOff();
        m_host.setStatus(usable.reason().shown());
        return;
    }
    // Both files are read before anything on screen changes, so a missing one
    // leaves the group view as it was.
    QList<Row> rows = LineFile::readRows(DataPaths::pcList(name), DataPaths::pcChecks(name));
    m_host.setStatus(tr("Viewing Group : ") + name);
    setEnabled({Command::AddGroup, Command::DelGroup, Command::ViewGroup, Command::DelPc,
                Command::MoveUp, Command::MoveDown},
               false);
    setEnabled({Command::AddPc, Command::Done}, true);
    list.setRows(rows);
    m_currentGroup = name;
    m_view = View::Pcs;
}

void TargetLists::addPc()
{
    if (m_view != View::Pcs)
        return;
    const QString name = m_host.askText(tr("Add New PC"), tr("Enter PC Name :"));
    if (name.isEmpty())
        return;
    if (const Expected<Done> refusal = checkNewPcName(name); !refusal) {
        m_host.setStatus(cancelledText(refusal));
        return;
    }
    CheckList& list = m_host.list();
    const QString folded = foldAscii(name);
    for (int row = 0, n = list.count(); row < n; ++row) {
        if (foldAscii(list.text(row)) == folded) {
            m_host.setStatus(tr("Cancelled. PC Already Exists."));
            return;
        }
    }
    QStringList pcs = LineFile::readListFile(DataPaths::pcList(m_currentGroup));
    pcs.append(name);
    LineFile::writePair(DataPaths::pcList(m_currentGroup), pcs, DataPaths::pcChecks(m_currentGroup),
                        ticksInFileOrder(pcs));
    list.append(name);
    m_host.setStatus(tr("PC Added : ") + name);
}

void TargetLists::delPc()
{
    if (m_view != View::Pcs)
        return;
    const QStringList pcs = LineFile::readListFile(DataPaths::pcList(m_currentGroup));
    CheckList& list = m_host.list();
    const int h = list.highlighted();
    if (h < 0 || h >= pcs.size() || h >= list.count()) {
        m_host.setStatus(tr("Highlight a PC Then Click Delete."));
        return;
    }
    const QString name = list.text(h);
    if (m_host.askYesNo(tr("Delete %1?").arg(name)) != Answer::Yes) {
        m_host.setStatus(tr("Delete Cancelled."));
        return;
    }
    m_host.setStatus(tr("PC Deleted : ") + name);
    list.remove(h);
    list.setHighlighted(-1);
    setEnabled({Command::DelPc, Command::MoveUp, Command::MoveDown}, false);
    const QStringList kept = without(pcs, name);
    LineFile::writePair(DataPaths::pcList(m_currentGroup), kept,
                        DataPaths::pcChecks(m_currentGroup), ticksInFileOrder(kept));
}

void TargetLists::done()
{
    // Both files are read before anything on screen changes, so a missing one
    // leaves the PC view as it was.
    LineFile::recoverPendingWrites();
    QList<Row> rows = LineFile::readRows(DataPaths::groupList(), DataPaths::groupChecks());
    m_host.setStatus(tr("Ready."));
    setEnabled({Command::AddGroup}, true);
    setEnabled({Command::DelGroup, Command::ViewGroup, Command::AddPc, Command::DelPc,
                Command::Done, Command::MoveUp, Command::MoveDown},
               false);
    m_host.list().setRows(rows);
    m_view = View::Groups;
}

void TargetLists::reloadShown()
{
    const bool groups = m_view == View::Groups;
    QList<Row> rows = groups ? LineFile::readRows(DataPaths::groupList(), DataPaths::groupChecks())
                             : LineFile::readRows(DataPaths::pcList(m_currentGroup),
                                                  DataPaths::pcChecks(m_currentGroup));
    QHash<QString, bool> shown;
    for (const Row& row : m_host.list().rows())
        shown.insert(row.name, row.ticked);
    for (Row& row : rows)
        row.ticked = shown.value(row.name, row.ticked);
    m_host.list().setRows(rows);
}

Expected<Done> checkNewPcName(const QString& name)
{
    if (name == kEofLine)
        return refusedAs(Reason(kPcNamedEof));
    if (ToolInput::breaksCommandLine(name))
        return refusedAs(Reason(kPcNameBreaks));
    if (const Expected<Done> checked = ToolInput::checkPc(name); !checked)
        return refusedAsSentence(checked);
    return Done{};
}

Expected<Done> checkNewGroupName(const QString& name, const QStringList& groups)
{
    if (name == kEofLine)
        return refusedAs(Reason(kGroupNamedEof));
    if (const Expected<Done> named = DataPaths::checkGroupFileName(name); !named)
        return refusedAsSentence(named);
    return checkGroupNameClash(name, groups);
}
