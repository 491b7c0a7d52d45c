#!/usr/bin/python3
"""What a screen reader finds in one window of the running program, read over
AT-SPI: every control's role, name, description, the label that names it
and the value it speaks, in the order of the tree, compared with the table
below.

    atspi-tree.py check PID WINDOW   exit 0 when the window matches its table
    atspi-tree.py dump PID WINDOW    prints the window's rows as the table has them
    atspi-tree.py step PID WINDOW XID FIELD VALUE
                                     presses Up in the window (X window XID) and
                                     exits 0 when the field FIELD tells of its
                                     new text and number and then speaks VALUE

It waits up to 15 s for the program PID and its window WINDOW (a title) to be
in the tree. Besides the table it checks that the program shows no other
window, and that no switch the user never sees is anywhere in its tree.
"""
import difflib
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Roles whose children are the control's data or its own parts (rows, cells,
# the line and scroll bars of a text box), not further controls.
LEAVES = {"list", "table", "combo box", "text", "spin button", "scroll bar"}
# Roles whose value a screen reader speaks after their name: the value is
# the table's fifth field.
VALUED = {"spin button", "text"}
# Roles that may go without a name: containers, an empty status line, the
# handle of a splitter, a menu's separator. Their children stand in their place.
UNNAMED = {"filler", "panel", "split pane", "label", "unknown", "separator", "popup menu",
           "scroll bar"}
# The two switches of the main window that only hold data, by their captions.
HIDDEN_SWITCHES = {"Shut Down", "Clean Profiles"}

MAIN = "Halvern - v 3.5"
# Windows that show today's dates (the Report window's period), written as
# YYYY-MM-DD in their tables.
DATED = {"What the lab saved"}

# (role, name[, description[, name of the label that names it[, value]]]),
# the window first; an absent description, label or value is one that must
# be empty. On Linux Qt speaks a combo box's current text as its name; the
# label beside it names it. The values are those of the demo data.
TABLES = {
    MAIN: [
        ("frame", MAIN),
        ("frame", "Move buttons frame", "Around the Move Up and Move Down buttons"),
        ("frame", "Halvern! frame", "Around the Halvern! button"),
        ("frame", "Group commands frame", "Around the Add Group, Del Group and View Group buttons"),
        ("frame", "PC commands frame", "Around the Add PC, Del PC and Done buttons"),
        ("frame", "Timer Shutdown frame", "Around the Timer Shutdown switch"),
        ("frame", "Abort! frame", "Around the Abort! button"),
        ("list", "Groups and PCs", "The ticked rows are the ones a run powers down"),
        ("push button", "Move Up", "Moves the highlighted row one place up"),
        ("push button", "Move Down", "Moves the highlighted row one place down"),
        ("push button", "Halvern!", "Powers down the PCs of the ticked rows"),
        ("push button", "Add Group"),
        ("push button", "Del Group"),
        ("push button", "View Group", "Shows the PCs of the highlighted group"),
        ("push button", "Add PC"),
        ("push button", "Del PC"),
        ("push button", "Done", "Back to the list of groups"),
        ("push button", "Abort!", "Cancels the power-off that the ticked PCs were asked for"),
        ("check box", "Timer Shutdown", "Runs Halvern! at the time of Set Timer"),
        ("progress bar", "Progress of the run"),
        ("status bar", ""),
        ("label", "Ready."),
        ("menu bar", ""),
        ("menu item", "Main"),
        ("menu item", "Halvern"),
        ("menu item", "Power On"),
        ("menu item", "Restart"),
        ("menu item", "Sleep"),
        ("menu item", "Log Off"),
        ("menu item", "Results"),
        ("menu item", "Report"),
        ("menu item", "Check PCs"),
        ("menu item", "Save Config"),
        ("menu item", "Exit"),
        ("menu item", "Edit"),
        ("menu item", "Add Group"),
        ("menu item", "Del Group"),
        ("menu item", "View Group"),
        ("menu item", "Add PC"),
        # A menu item is named by its caption, as the menu shows it: Qt gives
        # an action no name of its own.
        ("menu item", "Del  PC"),
        ("menu item", "Done"),
        ("menu item", "Set MAC"),
        ("menu item", "Import PCs..."),
        ("menu item", "Export PCs..."),
        ("menu item", "Tools"),
        ("menu item", "Check All"),
        ("menu item", "Uncheck All"),
        ("menu item", "Set Timer"),
        ("menu item", "Schedule..."),
        ("menu item", "Sort"),
        ("menu item", "Move Up"),
        ("menu item", "Move Down"),
        ("menu item", "Options"),
        ("menu item", "Skin"),
        ("menu item", "MacMetal"),
        ("menu item", "LongHorn"),
        ("menu item", "MacOS"),
        ("menu item", "NextAlpha"),
        ("menu item", "XPSilver"),
        ("menu item", "Help"),
        ("menu item", "Help"),
        ("menu item", "About"),
    ],
    "Options": [
        ("dialog", "Options"),
        ("panel", "Delay", "A countdown before each PC goes down"),
        ("check box", "Delay Shut Down for", "", "Delay"),
        ("text", "Delay time", "In seconds or minutes, set with the arrows", "Delay", "30 sec"),
        ("filler", "Delay up and down", "Steps the delay up or down", "Delay"),
        ("push button", "Up", "One step up; held down, it repeats"),
        ("push button", "Down", "One step down; held down, it repeats"),
        ("panel", "Message", "A message shown on the remote screens"),
        ("check box", "Display Shut Down Message", "", "Message"),
        # The box keeps its ten rows, the empty ones too.
        ("text", "Message text", "Shown on the remote screens; no double quotes", "Message",
         "This PC is being switched off by the administrator." + "\n" * 9),
        ("push button", "OK"),
        ("push button", "Cancel"),
    ],
    "Set Timer": [
        ("dialog", "Set Timer"),
        ("image", "Picture", "Networked computers"),
        ("label", "Auto Halvern At"),
        ("spin button", "Hour", "1 to 12: Up, Down or type the hour", "", "9"),
        ("filler", "Hour up and down", "Steps the hour up or down"),
        ("push button", "Up", "One step up; held down, it repeats"),
        ("push button", "Down", "One step down; held down, it repeats"),
        ("spin button", "Minute", "00 to 59: Up, Down or type the minute", "", "05"),
        ("filler", "Minute up and down", "Steps the minute up or down"),
        ("push button", "Up", "One step up; held down, it repeats"),
        ("push button", "Down", "One step down; held down, it repeats"),
        ("spin button", "AM or PM", "Up, Down, A or P", "", "PM"),
        ("filler", "AM or PM up and down", "Either arrow switches between AM and PM"),
        ("push button", "Up", "One step up; held down, it repeats"),
        ("push button", "Down", "One step down; held down, it repeats"),
        ("push button", "OK"),
        ("push button", "Cancel"),
    ],
    "About Halvern": [
        ("dialog", "About Halvern"),
        ("frame", "Picture frame"),
        ("image", "Picture", "A row of PCs wired to one power switch"),
        ("label", "Halvern"),
        ("label", "Remote PC Shutdown Utility"),
        ("label", "Version 3.5 Build 26"),
        ("label", "Free software, no warranty."),
        ("frame", "Line", "Between the notice and the web page"),
        ("label", "halvern.example.org", "The maker's web page: a click opens it in the browser"),
        ("frame", "Line", "Between the web page and OK"),
        ("push button", "OK"),
    ],
    "Results": [
        ("dialog", "Results"),
        ("combo box", "Last results",
         "The last results, or one of the last 20 runs, checks and Power Ons", "Results of:"),
        ("label", "Results of:"),
        ("label", "No run yet."),
        ("table", "Results",
         "One row per PC: press Enter or double-click for its whole detail and command line"),
        ("combo box", "All outcomes", "Shows only the rows of this outcome", "Outcome:"),
        ("label", "Outcome:"),
        ("text", "Find group or PC", "Group or PC", "Find:"),
        ("label", "Find:"),
        ("push button", "Retry Failed"),
        ("push button", "Save As..."),
        ("push button", "Copy", "Copies the selected rows, or every row shown when none is selected"),
        ("push button", "Copy All", "Copies every row shown"),
    ],
    "Halvern Help": [
        ("frame", "Halvern Help"),
        ("text", "Find in the guide", "Enter finds the next place", "Find:"),
        ("label", "Find:"),
        ("label", "The guide"),
        ("list", "Contents"),
    ],
    # A group box names the controls inside it.
    "Schedule": [
        ("dialog", "Schedule"),
        ("panel", "Week", "The rules of the week and the fields of a new one"),
        ("table", "Week"),
        ("list", "Rules"),
        ("list", "Lines that are no rule"),
        ("combo box", "Lab A", "Group of the new rule", "Week"),
        ("text", "Days", "Days of the new rule, for example Mon-Fri or Sat,Sun", "Week",
         "Mon-Fri"),
        ("spin button", "Time", "Time of day of the new rule", "Week", "22:00"),
        ("combo box", "Power off", "Action of the new rule: power off or power on", "Week"),
        ("push button", "Add Rule", "", "Week"),
        ("push button", "Remove Rule", "", "Week"),
        ("panel", "Days without runs", "Dates on which no scheduled run starts"),
        ("list", "Days without runs"),
        ("text", "Dates", "2026-12-21..2027-01-06", "Days without runs"),
        ("push button", "Add", "", "Days without runs"),
        ("push button", "Remove", "", "Days without runs"),
        ("push button", "Import calendar...", "", "Days without runs"),
        ("panel", "Next runs", "The runs the rules start next"),
        ("table", "Next runs"),
        # The demo data has no rule: the window says why no run is listed.
        ("label", "No runs: data/schedule.ini holds no rule.", "", "Next runs"),
        ("push button", "Close"),
    ],
    "Import PCs": [
        ("dialog", "Import PCs"),
        ("combo box", "Group", "", "Group:"),
        ("text", "Paste", "One PC a line, optionally followed by a MAC address and a group",
         "Paste:"),
        ("push button", "From file..."),
        ("push button", "Scan a subnet..."),  # with nmap installed, as scripts/setup --test does
        ("push button", "Preview"),
        ("table", "Preview", "What Import would do with each PC"),
        ("label", "Nothing is written until Import is pressed."),
        ("push button", "Import"),
        ("push button", "Close"),
        ("label", "Group:"),
        ("label", "Paste:"),
    ],
    # The demo data has no power history yet: the report of this month says so.
    "What the lab saved": [
        ("dialog", "What the lab saved"),
        ("combo box", "This month",
         "This week, last week, this month, last month or the dates beside it", "Period:"),
        ("spin button", "From", "", "From:", "YYYY-MM-DD"),
        ("spin button", "To", "", "To:", "YYYY-MM-DD"),
        ("combo box", "All groups", "All groups, or one group PC by PC", "Group:"),
        ("label", "Period:"),
        ("label", "From:"),
        ("label", "To:"),
        ("label", "Group:"),
        ("label", "What the lab saved from YYYY-MM-DD to YYYY-MM-DD, all groups"),
        ("panel", "Savings"),
        ("table", "Savings", "Hours off, nights left on, kWh saved and cost"),
        ("label", "The power history holds no entries: nothing is counted.", "", "Savings"),
        ("panel", "Most often left on"),
        ("table", "Most often left on", "The PCs left on most nights, with their last outcome"),
        ("filler", "Chart of the kWh saved", "kWh saved per day: 0.00 kWh in all"),
        ("panel", "Lines of energy.ini not used"),
        ("list", "Lines of energy.ini not used"),
        ("push button", "Save As..."),
        ("push button", "Save Chart..."),
        ("push button", "Close"),
    ],
    # A line edit's example text is its description.
    "Set MAC": [
        ("dialog", "Set MAC"),
        ("text", "MAC address of lab-a01", "aa:bb:cc:dd:ee:ff", "MAC address of lab-a01 :"),
        ("text", "Address/prefix of lab-a01", "10.1.2.7/24", "Address/prefix :"),
        ("label", "MAC address of lab-a01 :"),
        ("label", "Address/prefix :"),
        ("label", "Not known yet: a power-off over ssh learns both."),
        ("label", "The address and prefix are for a wake-up across subnets: the directed and "
         "unicast ways. Leave it empty otherwise."),
        ("push button", "OK"),
        ("push button", "Cancel"),
    ],
}


def spoken_value(node):
    """What a screen reader speaks as a control's value: the text of a spin
    button or a text field (as its Text interface gives it), or the number of
    a control that has only a value."""
    if node.getRoleName() not in VALUED:
        return ""
    try:
        text = node.queryText()
        return text.getText(0, -1) or ""
    except NotImplementedError:
        pass
    try:
        value = node.queryValue().currentValue
        return ("%g" % value) if value is not None else ""
    except NotImplementedError:
        return ""


def rows_of(window):
    """The window itself and its controls in tree order, as rows of the table."""
    rows = [(window.getRoleName(), window.name or "", window.description or "", "", "")]

    def walk(node):
        for child in node:
            if child is None:
                continue
            role = child.getRoleName()
            name = child.name or ""
            if name or role not in UNNAMED:
                labels = []
                for relation in child.getRelationSet():
                    if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                        for i in range(relation.getNTargets()):
                            labels.append(relation.getTarget(i).name or "")
                rows.append((role, name, child.description or "", " / ".join(labels),
                             spoken_value(child)))
            if role not in LEAVES:
                walk(child)

    walk(window)
    return rows


def padded(row):
    return tuple(row) + ("",) * (5 - len(row))


def shown(row):
    # Trailing empty fields left out, as the table writes them.
    row = list(row)
    while len(row) > 2 and row[-1] == "":
        row.pop()
    return "(" + ", ".join(repr(field) for field in row) + "),"


def every_name(node, names):
    for child in node:
        if child is not None:
            names.append(child.name or "")
            every_name(child, names)


def find(pid, title):
    """The program's application and the window, or None for either."""
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clearCache()
    for app in desktop:
        if app is None:
            continue
        try:
            if app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for window in app:
            if window is not None and window.name == title:
                return app, window
        return app, None
    return None, None


def named(node, name):
    """The first control of that name under node, depth first."""
    for child in node:
        if child is None:
            continue
        if child.name == name:
            return child
        found = named(child, name)
        if found is not None:
            return found
    return None


def step(window, xid, field, value):
    """Up pressed in the window: the field must tell of its change (its new
    text and its new number, as a spin box does) and then speak the new
    value."""
    heard = []

    def on_event(event):
        try:
            if event.source is not None and event.source.name == field:
                heard.append(event.type)
        except Exception:
            pass

    def press():
        subprocess.run(["xdotool", "windowfocus", "--sync", xid, "key", "Up"], check=False)
        return False

    def stop():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(
        on_event, "object:text-changed", "object:property-change:accessible-value")
    GLib.timeout_add(300, press)
    GLib.timeout_add(3000, stop)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(
        on_event, "object:text-changed", "object:property-change:accessible-value")
    window.clearCache()
    control = named(window, field)
    spoken = spoken_value(control) if control is not None else None
    for kind in ("object:text-changed", "object:property-change:accessible-value"):
        if not any(str(t).startswith(kind) for t in heard):
            sys.exit(f"FAIL: {field} sent no {kind} of its change ({heard}); it speaks {spoken!r}")
    if spoken != value:
        sys.exit(f"FAIL: {field} speaks {spoken!r} after Up, not {value!r}")
    print(f"{field}: {', '.join(sorted(set(str(t) for t in heard)))}, then {spoken!r}")


def main():
    if not (len(sys.argv) == 4 and sys.argv[1] in ("check", "dump")) and \
            not (len(sys.argv) == 7 and sys.argv[1] == "step"):
        sys.exit(__doc__)
    mode, pid, title = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    app = window = None
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        app, window = find(pid, title)
        if window is not None:
            break
        time.sleep(0.2)
    if app is None:
        sys.exit(f"FAIL: program {pid} is not in the AT-SPI tree")
    if window is None:
        windows = [w.name for w in app if w is not None]
        sys.exit(f"FAIL: no window {title!r} in the AT-SPI tree; it shows {windows}")
    # A window that has just shown may still be filling its tree: the rows
    # count once two reads a moment apart agree.
    rows = rows_of(window)
    for _ in range(25):
        time.sleep(0.2)
        window.clearCache()
        again = rows_of(window)
        if again == rows:
            break
        rows = again
    if title in DATED:
        rows = [tuple(re.sub(r"\d{4}-\d{2}-\d{2}", "YYYY-MM-DD", field) for field in row)
                for row in rows]

    if mode == "dump":
        for row in rows:
            print("        " + shown(row))
        return
    if mode == "step":
        step(window, sys.argv[4], sys.argv[5], sys.argv[6])
        return

    problems = []
    expected = [padded(row) for row in TABLES[title]]
    if rows != expected:
        diff = difflib.unified_diff([shown(r) for r in expected], [shown(r) for r in rows],
                                    "table", "AT-SPI tree", lineterm="")
        problems.append("the controls differ from the table:\n" + "\n".join(diff))
    # Names without a caption's padding or a mnemonic mark.
    for role, name, description, _, _ in rows:
        if name != name.strip() or "&" in name:
            problems.append(f"{role} {name!r} keeps a caption's padding or mnemonic")
    # A window once shown stays in the tree after it closes, no longer showing.
    others = sorted(w.name for w in app if w is not None and w.name not in (MAIN, title) and
                    w.getState().contains(pyatspi.STATE_SHOWING))
    if others:
        problems.append(f"other windows show: {others}")
    if not window.getState().contains(pyatspi.STATE_SHOWING):
        problems.append("the window is in the tree but does not show")
    names = []
    every_name(app, names)
    hidden = sorted({name for name in names if " ".join(name.split()) in HIDDEN_SWITCHES})
    if hidden:
        problems.append(f"switches the user never sees are in the tree: {hidden}")
    if problems:
        print(f"FAIL: {title}: " + "\n".join(problems))
        sys.exit(1)
    print(f"{title}: {len(rows)} controls as in the table")


if __name__ == "__main__":
    main()
