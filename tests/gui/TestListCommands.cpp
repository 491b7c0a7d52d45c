// The list views and the group and PC commands through the real main window:
// mouse clicks and ticks on the list, the buttons and menu items, and the
// real question boxes answered as a user would.
#include "app/SetMacDialog.h"
#include "app/TForm1.h"
#include "store/ToolFiles.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ModalAnswerer.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Checks the group and PC commands of the main window by what the list shows, which buttons are
// on, the status text and the bytes of the data files. Before each test, init() writes two groups:
// Lab, ticked, and Office, unticked. A test then makes a Window, which fills and activates the
// form and offers clicks on rows by their number. Question boxes are either the real ones,
// answered by a ModalAnswerer set up before the command, or replaced by a ScriptedPrompter. Data
// that a test wants the form to find must be written before the command that reads it.
class Window {
public:
    Window()
    {
        // The list is filled before any row is touched, since rowRect needs an item at the row it
        // is asked for. The window is made active because Qt matches window shortcuts such as
        // Ctrl+A only there.
        form.CheckListBox1Fill();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        list = form.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    }
    QToolButton* button(const char* name)
    {
        return form.findChild<QToolButton*>(QLatin1String(name));
    }
    QAction* item(const char* name) { return form.findChild<QAction*>(QLatin1String(name)); }
    // The rectangle is in the viewport's coordinates, so the clicks below go to the viewport and
    // not to the list itself.
    QRect rowRect(int row) { return list->visualItemRect(list->item(row)); }
    void clickRow(int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(row).center());
    }
    void tickRow(int row)
    {
        // The check box sits at the row's left end.
        const QRect r = rowRect(row);
        // Ten pixels in from the left edge hits the check box, while clickRow's centre hits the
        // text and leaves the tick alone.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + 10, r.center().y()));
    }
    // The commands that are on, by their buttons' names.
    QStringList enabledButtons()
    {
        QStringList on;
        // Goes through SpeedButton2 to SpeedButton9 by number, so expected lists must be in rising
        // order too.
        for (int i = 2; i <= 9; ++i) {
            const QString name = QStringLiteral("SpeedButton%1").arg(i);
            if (form.findChild<QToolButton*>(name)->isEnabled())
                on.append(name);
        }
        return on;
    }

    TForm1 form;
    // Belongs to the form, which deletes it, and is valid only as long as the form is.
    QListWidget* list = nullptr;
};

QStringList names(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* text : texts)
        result.append(QLatin1String(text));
    return result;
}

} // namespace

// Qt Test calls init() and cleanup() around every test function, and around each data row, so no
// test sees the files or errors of another.
class TestListCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clickAndTickFollowTheView();
    void programChangesRaiseNoEvents();
    void orderCommandsMoveRowsWithTheirTicks();
    void addGroupThroughTheRealInputBox();
    void delGroupThroughTheRealQuestionBox();
    void viewGroupEditPcsAndReturn();
    void missingPcListLeavesTheViewAsItWas();
    void setMacWritesAHandLineForTheHighlightedPc();
    void setMacKeepsARefusedAddressOpen_data();
    void setMacKeepsARefusedAddressOpen();

private:
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
};

void TestListCommands::init()
{
    m_data = std::make_unique<DataFolder>();
    // The ticks in braces are those of the PCs, the last argument is the group's own: ws-1 is off
    // and ws-2 on, in a group that is ticked. Office leaves that argument out and is shown
    // unticked.
    m_data->addGroup(QStringLiteral("Lab"), names({"ws-1", "ws-2"}), {false, true}, true);
    m_data->addGroup(QStringLiteral("Office"), names({"of-1"}), {true});
    m_errors = std::make_unique<ErrorRecorder>();
}

void TestListCommands::cleanup()
{
    // A test's Window is a local and already gone here, so no form is left using the folder when
    // it is released.
    m_errors.reset();
    m_data.reset();
}

void TestListCommands::clickAndTickFollowTheView()
{
    Window w;
    QCOMPARE(w.enabledButtons(), names({"SpeedButton2"}));
    // A marker text: the handler of a click on the list is expected to replace it with "Ready.".
    w.form.setStatus(QStringLiteral("something"));
    w.tickRow(1);
    QVERIFY(w.form.list().ticked(1));
    QCOMPARE(w.form.status(), QStringLiteral("Ready."));
    // A tick click also highlights its row, which turns on the commands that need a group.
    // SpeedButton5 to SpeedButton7 belong to the PC view and stay off.
    QCOMPARE(w.enabledButtons(), names({"SpeedButton2", "SpeedButton3", "SpeedButton4",
                                        "SpeedButton8", "SpeedButton9"}));
    QVERIFY(w.item("DelGroup1")->isEnabled() && w.item("MoveDown1")->isEnabled());
    QVERIFY(!w.item("AddPC1")->isEnabled());

    // Double-click opens the group; a click in the PC view names it.
    // A double-click is a press and release, then the second press.
    w.clickRow(0);
    QTest::mouseDClick(w.list->viewport(), Qt::LeftButton, {}, w.rowRect(0).center());
    QCOMPARE(w.form.view(), View::Pcs);
    QCOMPARE(w.form.currentGroup(), QStringLiteral("Lab"));
    // The PC view opens without a highlight, so only adding a PC and going back are on. The click
    // on a row below adds deleting and moving.
    QCOMPARE(w.enabledButtons(), names({"SpeedButton5", "SpeedButton7"}));
    QCOMPARE(w.form.list().rows(),
             (QList<Row>{{QStringLiteral("ws-1"), false}, {QStringLiteral("ws-2"), true}}));
    w.clickRow(0);
    QCOMPARE(w.form.status(), QStringLiteral("Viewing Group : Lab"));
    QCOMPARE(w.enabledButtons(), names({"SpeedButton5", "SpeedButton6", "SpeedButton7",
                                        "SpeedButton8", "SpeedButton9"}));
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestListCommands::programChangesRaiseNoEvents()
{
    Window w;
    // The marker must survive: a tick set by the program that ran the click handler would turn it
    // into "Ready.".
    w.form.setStatus(QStringLiteral("kept"));
    QTest::keyClick(&w.form, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.form.list().rows(),
             (QList<Row>{{QStringLiteral("Lab"), true}, {QStringLiteral("Office"), true}}));
    QTest::keyClick(&w.form, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(w.form.list().rows(),
             (QList<Row>{{QStringLiteral("Lab"), false}, {QStringLiteral("Office"), false}}));
    // Triggered with both rows unticked and already in order, so only a side effect could change
    // the status or the buttons.
    w.item("Sort1")->trigger();
    // Neither the ticks nor the sort ran the click handler.
    QCOMPARE(w.form.status(), QStringLiteral("kept"));
    QCOMPARE(w.enabledButtons(), names({"SpeedButton2"}));
}

void TestListCommands::orderCommandsMoveRowsWithTheirTicks()
{
    Window w;
    w.clickRow(1);
    // Moves Office above Lab. Each tick has to travel with its name, and the highlight follows the
    // moved row to position 0.
    QTest::mouseClick(w.button("SpeedButton8"), Qt::LeftButton);
    QCOMPARE(w.form.list().rows(),
             (QList<Row>{{QStringLiteral("Office"), false}, {QStringLiteral("Lab"), true}}));
    QCOMPARE(w.form.list().highlighted(), 0);
    // A second move up at the top has nowhere to go, and the highlight must stay at 0 instead of
    // leaving the list.
    QTest::mouseClick(w.button("SpeedButton8"), Qt::LeftButton);
    QCOMPARE(w.form.list().highlighted(), 0);
    w.item("Sort1")->trigger();
    QCOMPARE(w.form.list().rows(),
             (QList<Row>{{QStringLiteral("Lab"), true}, {QStringLiteral("Office"), false}}));
    // The highlight stayed on the first position, which now shows Lab; Save
    // Config writes the order and ticks as shown.
    w.item("MoveDown1")->trigger();
    w.item("Save1")->trigger();
    // The tick file has one line per group in the order of the list: Office is unchecked, Lab is
    // checked. Swapping only one of the files would give the ticks to the wrong groups.
    QCOMPARE(m_data->read(QStringLiteral("data/groups.ini")),
             DataFolder::crlf(names({"Office", "Lab", "EOF"})));
    QCOMPARE(m_data->read(QStringLiteral("data/groupsconfig.ini")),
             DataFolder::crlf(names({"unchecked", "checked"})));
}

void TestListCommands::addGroupThroughTheRealInputBox()
{
    Window w;
    int maxLength = 0;
    ModalAnswerer answer([&maxLength](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        // The title is checked as well as the field, so that no other dialog with a text field
        // gets the name typed into it.
        if (!edit || modal->windowTitle() != QLatin1String("Add New Group"))
            return false;
        // Copied while the dialog exists, because it may be gone by the time the check runs.
        maxLength = edit->maxLength();
        QTest::keyClicks(edit, QStringLiteral("Lab 2"));
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    });
    QTest::mouseClick(w.button("SpeedButton2"), Qt::LeftButton);
    QVERIFY(answer.answered());
    QCOMPARE(maxLength, 255);
    QCOMPARE(w.form.status(), QStringLiteral("Group Added : Lab 2"));
    QCOMPARE(w.form.list().count(), 3);
    QCOMPARE(m_data->read(QStringLiteral("data/groups.ini")),
             DataFolder::crlf(names({"Lab", "Office", "Lab 2", "EOF"})));
    // A new group gets both of its files at once, each with nothing but the EOF line. The space in
    // "Lab 2" is allowed and becomes part of both file names.
    QCOMPARE(m_data->read(QStringLiteral("data/Lab 2.ini")), DataFolder::crlf(names({"EOF"})));
    QCOMPARE(m_data->read(QStringLiteral("data/Lab 2config.ini")),
             DataFolder::crlf(names({"EOF"})));
}

void TestListCommands::delGroupThroughTheRealQuestionBox()
{
    Window w;
    w.clickRow(0);
    QString question;
    bool yesIsDefault = false;
    ModalAnswerer answer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        question = box->windowTitle() + u'|' + box->text();
        // Records which button Return would press, as the test itself clicks Yes with the mouse.
        yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        return true;
    });
    w.item("DelGroup1")->trigger();
    QVERIFY(answer.answered());
    QCOMPARE(question, QStringLiteral("Confirm|Delete Lab?"));
    QVERIFY(yesIsDefault);
    QCOMPARE(w.form.status(), QStringLiteral("Group Deleted : Lab"));
    QCOMPARE(m_data->read(QStringLiteral("data/groups.ini")),
             DataFolder::crlf(names({"Office", "EOF"})));
    // Lab's line has to leave the tick file together with its name. The line that remains is
    // Office's, otherwise Office would take over Lab's tick.
    QCOMPARE(m_data->read(QStringLiteral("data/groupsconfig.ini")),
             DataFolder::crlf(names({"unchecked"})));
    QVERIFY(!m_data->exists(QStringLiteral("data/Lab.ini")));
    QVERIFY(!m_data->exists(QStringLiteral("data/Labconfig.ini")));
    // Deleting leaves no row highlighted, so only adding a group is on, and the next delete needs
    // a new click first.
    QCOMPARE(w.enabledButtons(), names({"SpeedButton2"}));

    // Escape answers No.
    w.clickRow(0);
    ModalAnswerer escape([](QWidget* modal) {
        if (!qobject_cast<QMessageBox*>(modal))
            return false;
        QTest::keyClick(modal, Qt::Key_Escape);
        return true;
    });
    QTest::mouseClick(w.button("SpeedButton3"), Qt::LeftButton);
    QVERIFY(escape.answered());
    QCOMPARE(w.form.status(), QStringLiteral("Delete Cancelled."));
    QCOMPARE(w.form.list().count(), 1);
}

void TestListCommands::viewGroupEditPcsAndReturn()
{
    Window w;
    ScriptedPrompter prompter;
    // The two texts answer the two times a PC is added, the single Yes answers the later delete
    // question.
    prompter.texts = names({"ws-3", "bad name"});
    prompter.answers = {Answer::Yes};
    w.form.setPrompter(&prompter);
    w.clickRow(0);
    QTest::mouseClick(w.button("SpeedButton4"), Qt::LeftButton);
    QCOMPARE(w.form.status(), QStringLiteral("Viewing Group : Lab"));

    // Ticks ws-1 just before the add. The files written by the add must hold this tick too, not
    // only the new PC.
    w.tickRow(0);
    QTest::mouseClick(w.button("SpeedButton5"), Qt::LeftButton);
    QCOMPARE(w.form.status(), QStringLiteral("PC Added : ws-3"));
    QCOMPARE(m_data->read(QStringLiteral("data/Lab.ini")),
             DataFolder::crlf(names({"ws-1", "ws-2", "ws-3", "EOF"})));
    // In list order: ws-1 just ticked, ws-2 ticked from the start, ws-3 new and unticked.
    QCOMPARE(m_data->read(QStringLiteral("data/Labconfig.ini")),
             DataFolder::crlf(names({"checked", "checked", "unchecked"})));

    // Takes the second text. The space makes it no valid PC name, so the add is cancelled and the
    // list keeps its three rows.
    w.item("AddPC1")->trigger();
    QVERIFY(w.form.status().startsWith(QStringLiteral("Cancelled.")));
    QCOMPARE(w.form.list().count(), 3);

    w.clickRow(1);
    QTest::mouseClick(w.button("SpeedButton6"), Qt::LeftButton);
    QCOMPARE(prompter.asked.last(), QStringLiteral("Delete ws-2?"));
    QCOMPARE(w.form.status(), QStringLiteral("PC Deleted : ws-2"));
    QCOMPARE(m_data->read(QStringLiteral("data/Lab.ini")),
             DataFolder::crlf(names({"ws-1", "ws-3", "EOF"})));
    // The middle line went with ws-2, so ws-3 keeps its own "unchecked" and does not inherit the
    // tick of the deleted PC.
    QCOMPARE(m_data->read(QStringLiteral("data/Labconfig.ini")),
             DataFolder::crlf(names({"checked", "unchecked"})));

    // Save Config in the PC view writes the group's files and leaves the
    // group list alone.
    const QByteArray groups = m_data->read(QStringLiteral("data/groups.ini"));
    // With the file removed, a Save Config that wrote the group ticks from the PC view would bring
    // it back and be noticed.
    m_data->remove(QStringLiteral("data/groupsconfig.ini"));
    w.item("Save1")->trigger();
    QCOMPARE(m_data->read(QStringLiteral("data/groups.ini")), groups);
    QVERIFY(!m_data->exists(QStringLiteral("data/groupsconfig.ini")));
    // Put back because the return to the group view reads it.
    m_data->write(QStringLiteral("data/groupsconfig.ini"), names({"checked", "unchecked"}));

    QTest::mouseClick(w.button("SpeedButton7"), Qt::LeftButton);
    QCOMPARE(w.form.view(), View::Groups);
    QCOMPARE(w.form.status(), QStringLiteral("Ready."));
    QCOMPARE(w.form.list().rows(),
             (QList<Row>{{QStringLiteral("Lab"), true}, {QStringLiteral("Office"), false}}));
    QCOMPARE(w.enabledButtons(), names({"SpeedButton2"}));
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestListCommands::missingPcListLeavesTheViewAsItWas()
{
    Window w;
    // Only the tick file is missing, the PC list itself is there. That is enough to stop the view
    // from opening.
    m_data->remove(QStringLiteral("data/Officeconfig.ini"));
    w.clickRow(1);
    w.item("EditGroup1")->trigger();
    QCOMPARE(m_errors->texts(), QStringList{QStringLiteral("File not found.")});
    QCOMPARE(w.form.view(), View::Groups);
    QCOMPARE(w.form.status(), QStringLiteral("Ready."));
    QCOMPARE(w.form.list().count(), 2);
    // Office is still highlighted after the error, so the group commands stay on as they were
    // before the attempt.
    QCOMPARE(w.enabledButtons(), names({"SpeedButton2", "SpeedButton3", "SpeedButton4",
                                        "SpeedButton8", "SpeedButton9"}));
}

void TestListCommands::setMacWritesAHandLineForTheHighlightedPc()
{
    m_data->writeBytes(
        QStringLiteral("data/macs.ini"),
        "ws-2 = 52:54:00:00:00:09 10.1.2.9/24  # learned 2026-12-18T21:00:04+01:00 from the PC\n");
    Window w;
    QAction* setMac = w.item("SetMac1");
    QVERIFY(!setMac->isEnabled()); // the group view
    w.clickRow(0);
    w.form.SpeedButton4Click();
    QCOMPARE(w.form.view(), View::Pcs);
    QVERIFY(!setMac->isEnabled()); // no PC highlighted
    w.clickRow(1);
    QVERIFY(setMac->isEnabled());
    // The dialog shows what was learned, and takes a MAC and an address typed over it.
    const auto typeInto = [](QWidget* modal, const QString& mac, const QString& net,
                             QStringList* shown) {
        auto* macEdit = modal->findChild<QLineEdit*>(QStringLiteral("MacEdit"));
        auto* netEdit = modal->findChild<QLineEdit*>(QStringLiteral("NetEdit"));
        if (!macEdit || !netEdit || modal->windowTitle() != QLatin1String("Set MAC"))
            return false;
        *shown = {macEdit->text(), netEdit->text()};
        macEdit->selectAll();
        QTest::keyClicks(macEdit, mac);
        netEdit->selectAll();
        // Typing an empty text sends no key and would leave the selected address in place, so an
        // empty one is entered with Delete.
        if (net.isEmpty())
            QTest::keyClick(netEdit, Qt::Key_Delete);
        else
            QTest::keyClicks(netEdit, net);
        QTest::keyClick(netEdit, Qt::Key_Return);
        return true;
    };
    QStringList shown;
    {
        ModalAnswerer answer([&](QWidget* modal) {
            // Typed with dashes and capitals on purpose: the file must end up with the form
            // 52:54:00:ab:cd:02.
            return typeInto(modal, QStringLiteral("52-54-00-AB-CD-02"),
                            QStringLiteral("10.1.2.20/24"), &shown);
        });
        setMac->trigger();
        QVERIFY(answer.answered());
    }
    QCOMPARE(shown,
             (QStringList{QStringLiteral("52:54:00:00:00:09"), QStringLiteral("10.1.2.9/24")}));
    QCOMPARE(w.form.status(), QStringLiteral("MAC Set : ws-2"));
    // The typed address is the one that counts, and no learned one replaces it.
    QVERIFY(m_data->read(QStringLiteral("data/macs.ini"))
                .endsWith("ws-2 = 52:54:00:ab:cd:02 10.1.2.20/24\n"));
    QCOMPARE(ToolFiles::knownMac(QStringLiteral("ws-2")), QStringLiteral("52:54:00:ab:cd:02"));
    QCOMPARE(m_errors->texts(), QStringList());
}

// A refused address keeps the dialog open with what was typed and says why;
// Cancel then leaves macs.ini as it was.
void TestListCommands::setMacKeepsARefusedAddressOpen_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("why");
    // Two rows are refused for the MAC address and the last for the other field, which covers both
    // inputs of the dialog.
    QTest::newRow("a MAC address cut short") << "52:54:00:ab" << QString() << "is not 6 bytes long";
    QTest::newRow("the broadcast address")
        << "ff:ff:ff:ff:ff:ff" << QString() << "is the broadcast address";
    QTest::newRow("an address without its prefix") << "52:54:00:ab:cd:02"
                                                   << "10.1.2.20"
                                                   << "written ADDRESS/PREFIX";
}

void TestListCommands::setMacKeepsARefusedAddressOpen()
{
    QFETCH(QString, mac);
    QFETCH(QString, net);
    QFETCH(QString, why);
    // The line has no network address, so NetEdit starts empty and rows with an empty net type
    // nothing into it.
    m_data->writeBytes(QStringLiteral("data/macs.ini"), "ws-2 = 52:54:00:00:00:09\n");
    Window w;
    w.clickRow(0);
    w.form.SpeedButton4Click();
    w.clickRow(1);
    const QString before = w.form.status();
    QStringList after;
    ModalAnswerer answer([&](QWidget* modal) {
        auto* macEdit = modal->findChild<QLineEdit*>(QStringLiteral("MacEdit"));
        auto* netEdit = modal->findChild<QLineEdit*>(QStringLiteral("NetEdit"));
        if (!macEdit || !netEdit)
            return false;
        macEdit->selectAll();
        QTest::keyClicks(macEdit, mac);
        netEdit->selectAll();
        QTest::keyClicks(netEdit, net);
        QTest::keyClick(netEdit, Qt::Key_Return);
        // Collected right after Return, while the handler still has the dialog: whether it stayed
        // open, both texts as typed, and the reason given.
        after = {modal->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"),
                 macEdit->text(), netEdit->text(), static_cast<SetMacDialog*>(modal)->refusal()};
        // The refused dialog is still running, so it has to be closed here before trigger() can
        // return. Escape rejects a QDialog as Cancel does.
        QTest::keyClick(modal, Qt::Key_Escape);
        return true;
    });
    w.item("SetMac1")->trigger();
    QVERIFY(answer.answered());
    QCOMPARE(after.mid(0, 3), (QStringList{QStringLiteral("open"), mac, net}));
    QVERIFY2(after.at(3).contains(why) &&
                 after.at(3).endsWith(QStringLiteral("Correct it and press OK again, or Cancel.")),
             qPrintable(after.at(3)));
    QCOMPARE(w.form.status(), before);
    // The old line is still there byte for byte, and the status is the one from before the dialog.
    QCOMPARE(m_data->read(QStringLiteral("data/macs.ini")),
             QByteArray("ws-2 = 52:54:00:00:00:09\n"));
    QCOMPARE(m_errors->texts(), QStringList());
}

QTEST_MAIN(TestListCommands)
#include "TestListCommands.moc"
