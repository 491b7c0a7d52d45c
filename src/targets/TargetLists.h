// The main check list's two views (the groups; the PCs of one group), which
// commands are available when, and the commands that edit the lists.
#pragma once

#include "errors/Expected.h"
#include "targets/TargetsHost.h"
#include "targets/View.h"

#include <QCoreApplication>

class TargetLists {
    // The list commands' texts in the user's language where the program has
    // loaded a translation (the window; the console loads none).
    Q_DECLARE_TR_FUNCTIONS(TargetLists)

public:
    explicit TargetLists(TargetsHost& host) : m_host(host) {}

    // The group view, or the PC view of currentGroup().
    View view() const { return m_view; }
    // The group the PC view shows, or showed last; empty until a group is viewed.
    const QString& currentGroup() const { return m_currentGroup; }

    // The commands' states when the window is created: only Add Group on.
    void setInitialAvailability();
    // Fills the group view from data/groups.ini and data/groupsconfig.ini; at
    // creation, after start-up has completed the saves a crash interrupted.
    void fillGroupView();
    // Save Config's list part: the shown rows to the two files of the view.
    void saveShown();

    // A click or tick in the list (Button4Click).
    void click();
    void checkAll() { setAllTicked(true); }
    void uncheckAll() { setAllTicked(false); }
    void sort();
    void moveUp();
    void moveDown();

    void addGroup();  // Add Group
    void delGroup();  // Del Group
    void viewGroup(); // View Group, also the list's double-click
    void addPc();     // Add PC
    void delPc();     // Del PC
    void done();      // Done

    // The shown view read again from its files, after a change made beside
    // the list (an import): rows shown keep the tick they show, new rows
    // take the file's.
    void reloadShown();

private:
    void setAllTicked(bool ticked);
    void setEnabled(std::initializer_list<Command> commands, bool enabled);
    // The check marks for names in the file's order, each taken from its row.
    QList<bool> ticksInFileOrder(const QStringList& names) const;

    TargetsHost& m_host;
    View m_view = View::Groups;
    QString m_currentGroup;
};

// Whether Add PC takes a typed name, or why not as a sentence ("A PC cannot
// be named EOF."), which its status shows after "Cancelled. ". The check of
// the list for the same name is apart.
Expected<Done> checkNewPcName(const QString& name);
// Whether Add Group takes a name beside these groups, or why not as a
// sentence.
Expected<Done> checkNewGroupName(const QString& name, const QStringList& groups);
