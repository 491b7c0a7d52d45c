// The main window's life: its controls, creation from the data folder, Save
// Config and close, driven through the real window.
#include "app/ResultsWindow.h"
#include "app/TForm1.h"
#include "app/skins/Skins.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Construction and CheckListBox1Fill() belong together: the tests expect the list filled, the
// window shown and the tray icon up once this returns, without calling show(). A test prepares its
// DataFolder before the call, because the settings and group files are read on the way.
std::unique_ptr<TForm1> createWindow()
{
    auto window = std::make_unique<TForm1>();
    window->CheckListBox1Fill();
    return window;
}

// Turns UTF-8 literals into the expected lines of a file or a menu. An empty literal stays in the
// result as an empty entry: the menu tables use it for a separator, the group test for a blank
// line.
QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

// Looks the timer up by object name. The name has to be that of an existing QTimer child, because
// the pointer found is used at once.
bool timerActive(TForm1& window, const char* name)
{
    return window.findChild<QTimer*>(QLatin1String(name))->isActive();
}

} // namespace

// QtTest runs the private slots in the order they are declared and feeds each test from the slot
// of the same name ending in _data, one run per row. Each test builds its own DataFolder before
// its window. Locals are destroyed in reverse order, so the window goes first and its folder is
// still there while it does.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void controlsAtCreation_data();
    void controlsAtCreation();
    void menuItemsAtCreation_data();
    void menuItemsAtCreation();
    void skinMenuChangesEveryWindow();
    void creationRestoresSwitches_data();
    void creationRestoresSwitches();
    void creationGoesOnAfterAMissingFile_data();
    void creationGoesOnAfterAMissingFile();
    void groupViewIsFilledFromItsTwoFiles();
    void closeSavesSwitchesRemovesTrayIconAndLeavesTheFoldersOwnTool();
    void closeGoesOnWhenSettingsCannotBeWritten();
    void endSignalWaitsOnNoBoxWhenSettingsCannotBeWritten();
    void endSignalClosesABoxOfAnExitUnderWay();
    void ticksAreNotSavedAtClose();
};

void TestMainWindow::controlsAtCreation_data()
{
    // The column names and types must match the QFETCH lines of controlsAtCreation() exactly, as
    // QtTest looks them up by name at run time. The rectangle is relative to the control's parent,
    // as geometry() reports it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("move up arrow") << "SpeedButton8"
                                   << "" << QRect(155, 2, 11, 12) << false;
    QTest::newRow("move down arrow") << "SpeedButton9"
                                     << "" << QRect(155, 14, 11, 12) << false;
    QTest::newRow("power-down button") << "SpeedButton1"
                                       << "Halvern!" << QRect(169, 2, 103, 89) << true;
    QTest::newRow("add group") << "SpeedButton2"
                               << "Add Group" << QRect(169, 98, 103, 23) << true;
    // Disabled at creation, like View Group and the PC buttons below, while Add Group, the
    // power-down button, the timer switch and Abort! can be used at once.
    QTest::newRow("del group") << "SpeedButton3"
                               << " Del Group" << QRect(169, 121, 103, 24) << false;
    QTest::newRow("view group") << "SpeedButton4"
                                << "View Group" << QRect(169, 145, 103, 24) << false;
    // The spaces around this caption and some others are part of the expected text. QCOMPARE is
    // exact, so trimming them in the window would fail the row.
    QTest::newRow("add PC") << "SpeedButton5"
                            << "Add PC    " << QRect(169, 179, 103, 25) << false;
    QTest::newRow("del PC") << "SpeedButton6"
                            << " Del PC    " << QRect(169, 204, 103, 25) << false;
    QTest::newRow("done") << "SpeedButton7"
                          << "  Done      " << QRect(169, 229, 103, 25) << false;
    QTest::newRow("timer switch") << "CheckBox3"
                                  << "Timer Shutdown" << QRect(171, 268, 101, 19) << true;
    QTest::newRow("abort") << "SpeedButton10"
                           << "Abort!" << QRect(169, 298, 104, 31) << true;
}

void TestMainWindow::controlsAtCreation()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    QFETCH(bool, enabled);
    DataFolder data;
    auto window = createWindow();
    // Asks for the common base class, so that one lookup serves both the tool buttons and the
    // check box CheckBox3.
    auto* control = window->findChild<QAbstractButton*>(name);
    QVERIFY(control);
    QCOMPARE(control->text(), caption);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->isEnabled(), enabled);
    // A widget counts as visible only if its parents are shown too, so this also proves that
    // creation has shown the window itself.
    QVERIFY(control->isVisible());
}

void TestMainWindow::menuItemsAtCreation_data()
{
    // An entry of items is the caption with its ampersand, then a tab and the shortcut if the
    // action has one; a separator is an empty entry. The disabled column holds object names
    // instead of captions.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("disabled");
    QTest::newRow("Main") << "Main1"
                          << lines({"&Halvern", "&Power On", "Res&tart", "S&leep", "Log &Off",
                                    "&Results\tCtrl+R", "R&eport", "&Check PCs", "", "&Save Config",
                                    "", "E&xit"})
                          << QStringList();
    // The disabled names stand in the order of the menu, because the test collects them while
    // walking the actions from top to bottom and compares the lists entry by entry.
    QTest::newRow("Edit") << "Edit1"
                          << lines({"&Add Group", "&Del Group", "&View Group", "", "Add &PC",
                                    "Del  P&C", "D&one", "Set &MAC", "", "&Import PCs...",
                                    "&Export PCs..."})
                          << lines({"DelGroup1", "EditGroup1", "AddPC1", "DelPC1", "Done1",
                                    "SetMac1"});
    QTest::newRow("Tools") << "Tools1"
                           << lines({"&Check All\tCtrl+A", "&Uncheck All\tCtrl+U", "", "Set &Timer",
                                     "Sc&hedule...", "", "&Sort", "&Move Up", "Move &Down", "",
                                     "&Options", "", "S&kin"})
                           << lines({"MoveUp1", "MoveDown1"});
    QTest::newRow("Help") << "Help1" << lines({"&Help\tF1", "", "&About"}) << QStringList();
}

void TestMainWindow::menuItemsAtCreation()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    QFETCH(QStringList, disabled);
    DataFolder data;
    auto window = createWindow();
    auto* found = window->menuBar()->findChild<QMenu*>(menu);
    QVERIFY(found);
    QStringList captions;
    QStringList off;
    for (QAction* action : found->actions()) {
        QString caption = action->isSeparator() ? QString() : action->text();
        // toString() gives the portable form by default, so the table can hold "Ctrl+R" on any
        // platform: "&Results" with that shortcut becomes "&Results", a tab and "Ctrl+R".
        if (!action->shortcut().isEmpty())
            caption += u'\t' + action->shortcut().toString();
        captions.append(caption);
        // Separators are left out here, as they have no command that could be enabled and would
        // only add names the table does not expect.
        if (!action->isSeparator() && !action->isEnabled())
            off.append(action->objectName());
    }
    QCOMPARE(captions, items);
    QCOMPARE(off, disabled);
    // Every item has a mnemonic of its own in its menu.
    QSet<QChar> mnemonics;
    for (const QString& caption : std::as_const(captions)) {
        if (caption.isEmpty())
            continue;
        // For "Res&tart" the ampersand is at index 3, so the key is the "t" at index 4. The check
        // below also refuses a caption with no ampersand or with one as its last character, where
        // there would be no letter to read.
        const qsizetype at = caption.indexOf(u'&');
        QVERIFY2(at >= 0 && at + 1 < caption.size(), qPrintable(caption));
        // Lower case makes "&S" and "&s" count as the same key, as they are to a user pressing Alt
        // and the letter.
        const QChar key = caption.at(at + 1).toLower();
        QVERIFY2(!mnemonics.contains(key), qPrintable(caption));
        mnemonics.insert(key);
    }
}

void TestMainWindow::skinMenuChangesEveryWindow()
{
    DataFolder data;
    // The fourth line of the file names the skin; the three before it are the switches. Starting
    // from a skin other than the first shows that the tick in the menu comes from the file.
    data.write("data/halvern.ini", {"checked", "unchecked", "unchecked", "XPSilver (internal)"});
    auto window = createWindow();
    auto* skin = window->menuBar()->findChild<QMenu*>(QStringLiteral("Skin1"));
    QVERIFY(skin);
    QStringList captions;
    QStringList ticked;
    for (QAction* item : skin->actions()) {
        captions << item->text();
        if (item->isChecked())
            ticked << item->objectName();
    }
    QCOMPARE(captions, lines({"&MacMetal", "&LongHorn", "M&acOS", "&NextAlpha", "&XPSilver"}));
    QCOMPARE(ticked, QStringList{"SkinXPSilver"});

    // The results window has to exist before the skin is changed, since the test is about the
    // change reaching a window that is already open. Its style sheet is compared once before the
    // change, so that the later match cannot come from the start.
    window->Results1Click();
    QWidget* results = window->resultsWindow();
    QCOMPARE(results->styleSheet(), Skins::styleSheet("XPSilver (internal)"));
    // trigger() runs the action as a click in the menu would, so the handler connected to it is
    // tested as well.
    skin->findChild<QAction*>(QStringLiteral("SkinLongHorn"))->trigger();
    QCOMPARE(window->skinName(), QStringLiteral("LongHorn (internal)"));
    QCOMPARE(results->styleSheet(), Skins::styleSheet("LongHorn (internal)"));
    QVERIFY(skin->findChild<QAction*>(QStringLiteral("SkinLongHorn"))->isChecked());
    QVERIFY(!skin->findChild<QAction*>(QStringLiteral("SkinXPSilver"))->isChecked());
    window->Save1Click();
    // Index 3 is the fourth line, the skin. Splitting at the line feed leaves the carriage return
    // at the end of the line, which trimmed() takes off.
    QCOMPARE(data.read("data/halvern.ini").split('\n').value(3).trimmed(),
             QByteArray("LongHorn (internal)"));
    Skins::apply({});
}

void TestMainWindow::creationRestoresSwitches_data()
{
    // Lines two, three and four of the file decide the three expected values. Line one has no
    // column, because the test expects CheckBox1 to be on whatever the file says.
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<bool>("checkBox2");
    QTest::addColumn<bool>("timerOn");
    QTest::addColumn<QString>("skin");
    QTest::newRow("all on, a named skin")
        << lines({"checked", "checked", "checked", "XPSilver (internal)"}) << true << true
        << "XPSilver (internal)";
    QTest::newRow("switch 1 off stays on, unknown skin falls back")
        << lines({"unchecked", "unchecked", "unchecked", "Chrome"}) << false << false
        << "MacMetal (internal)";
    // None of these lines is a match: the first differs in case, the next two have a space too
    // many, and "macos (internal)" is not "MacOS (internal)". Both switches therefore end up off
    // and the skin falls back to the first one, with no error reported.
    QTest::newRow("keywords compare exactly")
        << lines({"Checked", " checked", "checked ", "macos (internal)"}) << false << false
        << "MacMetal (internal)";
    QTest::newRow("two-line file: timer off, first skin")
        << lines({"checked", "checked"}) << true << false << "MacMetal (internal)";
}

void TestMainWindow::creationRestoresSwitches()
{
    QFETCH(QStringList, file);
    QFETCH(bool, checkBox2);
    QFETCH(bool, timerOn);
    QFETCH(QString, skin);
    DataFolder data;
    data.write(QStringLiteral("data/halvern.ini"), file);
    // Has to be in place before the window is created, since errors in reading the settings would
    // be reported during creation.
    ErrorRecorder errors;
    auto window = createWindow();
    QCOMPARE(errors.texts(), QStringList());
    QVERIFY(window->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isChecked());
    // The switch is kept on but hidden, so the user has no way to turn it off in the window.
    QVERIFY(!window->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isVisible());
    QCOMPARE(window->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->isChecked(), checkBox2);
    QCOMPARE(window->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isChecked(), timerOn);
    // The timer switch shows in three places that must agree: the check box, the running Timer1
    // and the tick of the tray menu's item.
    QCOMPARE(timerActive(*window, "Timer1"), timerOn);
    auto* timerOn1 = window->trayMenu()->findChild<QAction*>(QStringLiteral("TimerOn1"));
    QCOMPARE(timerOn1->isChecked(), timerOn);
    QCOMPARE(timerOn1->text(), QStringLiteral("Timer"));
    QCOMPARE(window->skinName(), skin);

    // The next save writes all four lines back in their canonical form.
    window->Save1Click();
    // The first line is a constant because CheckBox1 is on in each row. The two-line file, for
    // example, comes back as checked, checked, unchecked and "MacMetal (internal)", so the lines
    // it lacked are now written out.
    QCOMPARE(data.read(QStringLiteral("data/halvern.ini")),
             DataFolder::crlf({QStringLiteral("checked"),
                               checkBox2 ? QStringLiteral("checked") : QStringLiteral("unchecked"),
                               timerOn ? QStringLiteral("checked") : QStringLiteral("unchecked"),
                               skin}));
}

void TestMainWindow::creationGoesOnAfterAMissingFile_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("switchesRestored");
    // Without the settings file the switches stay off, but both groups are still listed: one file
    // that cannot be read does not stop the reading of the others.
    QTest::newRow("settings file")
        << "data/halvern.ini" << lines({"File not found."}) << 2 << false;
    QTest::newRow("timer file") << "data/timer.ini" << lines({"File not found."}) << 2 << true;
    QTest::newRow("group list") << "data/groups.ini" << lines({"File not found."}) << 0 << true;
    // Names without check marks give an empty list, just as a missing list of names does. The view
    // needs both files, and the loss of either is reported once.
    QTest::newRow("group check marks")
        << "data/groupsconfig.ini" << lines({"File not found."}) << 0 << true;
}

void TestMainWindow::creationGoesOnAfterAMissingFile()
{
    QFETCH(QString, missing);
    QFETCH(QStringList, errors);
    QFETCH(int, rows);
    QFETCH(bool, switchesRestored);
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {});
    data.addGroup(QStringLiteral("Office"), {});
    // All three switches are on in the file, so a CheckBox3 that is off afterwards can only mean
    // that the settings were not restored.
    data.write(QStringLiteral("data/halvern.ini"),
               lines({"checked", "checked", "checked", "MacOS (internal)"}));
    // Comes after all the writing, so that the named file is the only one gone when the window
    // reads the folder.
    data.remove(missing);
    ErrorRecorder recorder;
    auto window = createWindow();
    QCOMPARE(recorder.texts(), errors);
    QVERIFY(window->isVisible());
    QVERIFY(window->trayIcon()->isVisible());
    QCOMPARE(window->list().count(), rows);
    QCOMPARE(window->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isChecked(),
             switchesRestored);
    QCOMPARE(timerActive(*window, "Timer1"), switchesRestored);
}

void TestMainWindow::groupViewIsFilledFromItsTwoFiles()
{
    DataFolder data;
    // Five lines give three rows: the list ends at "EOF", so "After" is not read. The blank line
    // is a row of its own, and "lab " keeps its trailing space and stands beside "Lab".
    data.write(QStringLiteral("data/groups.ini"), lines({"Lab", "", "lab ", "EOF", "After"}));
    // One mark fewer than there are groups: the third row has none and is expected unticked.
    data.write(QStringLiteral("data/groupsconfig.ini"), lines({"checked", "checked"}));
    ErrorRecorder errors;
    auto window = createWindow();
    QCOMPARE(window->list().rows(), (QList<Row>{{QStringLiteral("Lab"), true},
                                                {QString(), true},
                                                {QStringLiteral("lab "), false}}));
    // Minus one means that no row is highlighted; a tick does not highlight its row.
    QCOMPARE(window->list().highlighted(), -1);
    QCOMPARE(window->status(), QStringLiteral("Ready."));
}

void TestMainWindow::closeSavesSwitchesRemovesTrayIconAndLeavesTheFoldersOwnTool()
{
    DataFolder data;
    data.writeBytes(QStringLiteral("data/poweroff"), "tool");
    data.write(QStringLiteral("data/halvern.ini"),
               lines({"unchecked", "checked", "unchecked", "LongHorn (internal)"}));
    ErrorRecorder errors;
    auto window = createWindow();
    QSignalSpy closed(window.get(), &TForm1::closed);
    // click() toggles the box as the user would and emits clicked(), which setChecked() does not.
    // The file had this switch off, so it is now on and must be saved so.
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->click();
    window->findChild<QAction*>(QStringLiteral("Exit2"))->trigger();
    // The unique_ptr still owns the window after Exit, which is why its state can be asked for
    // below.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->trayIcon()->isVisible());
    // A tool of the administrator's own is used as it is and stays.
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), QByteArray("tool"));
    // Line one was "unchecked" and is saved as checked, since that switch is kept on; line two is
    // unchanged; line three is the click above; the skin is kept.
    QCOMPARE(data.read(QStringLiteral("data/halvern.ini")),
             DataFolder::crlf(lines({"checked", "checked", "checked", "LongHorn (internal)"})));
    QCOMPARE(errors.texts(), QStringList());
}

void TestMainWindow::closeGoesOnWhenSettingsCannotBeWritten()
{
    DataFolder data;
    data.writeBytes(QStringLiteral("data/poweroff"), "tool");
    ErrorRecorder errors;
    auto window = createWindow();
    // Done after creation, so that reading the settings succeeds and the save at close is the step
    // that fails.
    data.makeReadOnly(QStringLiteral("data/halvern.ini"));
    QSignalSpy closed(window.get(), &TForm1::closed);
    window->close();
    // Comparing the whole list proves that the failure is reported once and that the close goes on
    // without a second message.
    QCOMPARE(errors.texts(), QStringList{QStringLiteral("File access denied.")});
    QCOMPARE(closed.count(), 1);
    QVERIFY(!window->trayIcon()->isVisible());
    // A tool of the administrator's own is used as it is and stays.
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), QByteArray("tool"));

    // Without a tool file the close is just as quiet.
    DataFolder again;
    auto second = createWindow();
    second->close();
    // The same recorder is still at work, so a count of one means that the second window added no
    // error to that of the first.
    QCOMPARE(errors.texts().size(), 1);
}

// The end of a session waits on nobody: the file that was not saved is said
// on standard error and in log.txt, never in a box.
void TestMainWindow::endSignalWaitsOnNoBoxWhenSettingsCannotBeWritten()
{
    DataFolder data;
    ErrorRecorder errors;
    auto window = createWindow();
    data.makeReadOnly(QStringLiteral("data/halvern.ini"));
    QSignalSpy closed(window.get(), &TForm1::closed);
    const char* said = "data/halvern.ini could not be saved: File access denied.";
    // Has to be announced before the signal. QtTest then swallows the warning, and fails the test
    // if it never arrives, so this line is a check in itself.
    QTest::ignoreMessage(QtWarningMsg, said);
    window->endBySignal();
    QCOMPARE(closed.count(), 1);
    // The recorder stands where the error box would be, so an empty list means that nothing was
    // sent to be shown in a box.
    QCOMPARE(errors.texts(), QStringList());
    // The log ends with a line feed, so the split leaves an empty last piece and the last real
    // line is the one before it. Two lines give three pieces, and index 3 - 2 = 1 is the second
    // line.
    const QList<QByteArray> log = data.read(QStringLiteral("log.txt")).split('\n');
    QVERIFY2(log.size() >= 2 && log.at(log.size() - 2).startsWith(QByteArray(said) + " - "),
             data.read(QStringLiteral("log.txt")).constData());
}

// Exit's error box is open when the signal comes: the box goes and the end
// goes on; a second signal changes nothing of that.
void TestMainWindow::endSignalClosesABoxOfAnExitUnderWay()
{
    DataFolder data;
    auto window = createWindow();
    data.makeReadOnly(QStringLiteral("data/halvern.ini"));
    int boxes = 0;
    // Puts up a real message box instead of a recorder, because exec() runs an event loop of its
    // own in which the timer below can fire while close() is still waiting.
    const ErrorReport::Handler previous = ErrorReport::setHandler([&boxes](const UserError& error) {
        ++boxes;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Halvern"), errorBoxText(error));
        box.exec();
    });
    QTimer signaller;
    int sent = 0;
    QElapsedTimer waited;
    waited.start();
    // While a box is open, the first two ticks send the end signal. If a box is still there after
    // five seconds, it is rejected, so that a failure ends the test instead of hanging it.
    connect(&signaller, &QTimer::timeout, this, [&] {
        if (QApplication::activeModalWidget() && sent < 2) {
            ++sent;
            window->endBySignal();
        } else if (waited.elapsed() > 5000 && QApplication::activeModalWidget()) {
            qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject();
        }
    });
    signaller.start(10);
    QSignalSpy closed(window.get(), &TForm1::closed);
    window->close();
    // Restored before the checks, because a failing QCOMPARE returns at once and would leave a
    // handler behind that refers to the local counter.
    ErrorReport::setHandler(previous);
    QCOMPARE(boxes, 1);
    QCOMPARE(closed.count(), 1);
    // The limit is the same five seconds as in the timer, so a box that had to be rejected there
    // fails here.
    QVERIFY2(waited.elapsed() < 5000, "the box waited for a click");
}

void TestMainWindow::ticksAreNotSavedAtClose()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {});
    ErrorRecorder errors;
    auto window = createWindow();
    auto* list = window->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    list->item(0)->setCheckState(Qt::Checked);
    window->close();
    // The one group has one line, and it still says unchecked although its row was ticked when the
    // window closed.
    QCOMPARE(data.read(QStringLiteral("data/groupsconfig.ini")),
             DataFolder::crlf({QStringLiteral("unchecked")}));
    // A second window reads the same folder, which shows that the tick is gone for the next start
    // too and not just missing from the file.
    auto next = createWindow();
    QCOMPARE(next->list().ticked(0), false);
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
