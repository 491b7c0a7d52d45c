// The main check list's two views (the groups; the PCs of one group), which
// commands are available when, and the commands that edit the lists.
#pragma once

#include "targets/TargetsHost.h"

class TargetLists {
public:
    explicit TargetLists(TargetsHost& host) : m_host(host) {}

    // 1: the group view is shown; 2: the PC view of currentGroup().
    int viewMode() const { return m_viewMode; }
    // The group the PC view shows, or showed last; empty until a group is viewed.
    const QString& currentGroup() const { return m_currentGroup; }

    // The commands' states when the window is created: only Add Group on.
    void setInitialAvailability();
    // Fills the group view from data/groups.ini and data/groupsconfig.ini.
    void fillGroupView();
    // Save Config's list part: the shown rows to the two files of the view.
    void saveShown();

    // A click or tick in the list (Button4Click).
    void click();
    void checkAll();
    void uncheckAll();
    void sort();
    void moveUp();
    void moveDown();

    void addGroup();  // Button2Click
    void delGroup();  // Button3Click
    void viewGroup(); // SpeedButton4Click, also the list's double-click
    void addPc();     // SpeedButton5Click
    void delPc();     // SpeedButton6Click
    void done();      // SpeedButton7Click

private:
    void setEnabled(std::initializer_list<Command> commands, bool enabled);
    // The check marks for names in the file's order, each taken from its row.
    QList<bool> ticksInFileOrder(const QStringList& names) const;

    TargetsHost& m_host;
    int m_viewMode = 1;
    QString m_currentGroup;
};
