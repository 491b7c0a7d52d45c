// What an import will do, line by line, before anything changes, and the one
// commit that does it: the changed lists with their ticks, the new groups and
// the hand lines of macs.ini, all saved together or not at all.
#pragma once

#include "errors/Expected.h"
#include "targets/ImportSource.h"

#include <QHash>
#include <QStringList>

enum class ImportAction {
    Add,        // a new PC of its group (with its MAC address, when given)
    Present,    // already in its group; nothing changes
    MacLearned, // already in its group, and its first MAC address
    MacChanges, // already in its group, with another MAC address than known
    Refused,    // nothing of the line is used
    Skipped,    // the line gives no PC (a comment, a nameless lease ...)
};

struct ImportRow {
    ImportLine input;
    QString group; // the group the line goes to, spelt as listed
    QString mac;   // the MAC address in the tool's form, or empty
    ImportAction action = ImportAction::Refused;
    Reason detail;          // the reason of a refusal or skip; the old address of a change
    bool writesMac = false; // macs.ini gets a hand line for the PC
    bool newGroup = false;  // an Add into a group the import makes

    // "Add", "Add, new group", "Already in Lab A", "MAC learned", "MAC
    // changes from ...", "Refused: reason", "Skipped: reason"; a line whose
    // lease has ended adds "; lease ended 2026-12-17 20:00" (local time).
    QString actionText() const;
};

struct ImportPlan {
    QList<ImportRow> rows;
    QStringList newGroups; // groups the import makes, in the order met
    // The first line of macs.ini that the tool refuses ("macs.ini line 4:
    // ..."), or empty. The tool wakes no PC while it has one, and an import
    // keeps it as it is.
    QString macsProblem;

    int added() const;
    int macs() const;
    int refused() const;
    int skipped() const;
    // The groups that get PCs, in the order met.
    QStringList targetGroups() const;
};

namespace ImportPlanner {

// Whether a name can be the group chosen for the import: a listed group or a
// new one that Add Group would make; or why not, in the words of Add Group
// ("A group cannot be named EOF.").
Expected<Done> checkGroup(const QString& group);

// What importing lines into group (for lines that name none) would do, from
// the data folder as it is now. Throws IoError when a list cannot be read.
ImportPlan preview(const QList<ImportLine>& lines, const QString& group);

// Makes the preview again from the data folder as it is now and commits it
// as one step; returns the plan committed. Throws IoError, and then no file
// has changed.
ImportPlan apply(const QList<ImportLine>& lines, const QString& group);

// The address that counts for each PC (its name in lower case) in
// data/macs.ini, as the tool picks it among the lines it accepts: the last
// hand line, else the last learned one. Read once, for a whole list.
QHash<QString, QString> knownMacs();

// "Imported 28 PCs into Lab A, 28 MAC addresses; 2 refused."
QString statusText(const ImportPlan& plan);

} // namespace ImportPlanner
