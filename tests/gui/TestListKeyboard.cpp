// The main list driven by the keyboard from no highlight: the keys act on the
// row that is shown highlighted, and raise the list's click handler as a
// click does.
#include "app/CheckListBox.h"
#include "app/TForm1.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ScriptedPrompter.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Checks that arrow and Space keys sent to the list, with no row highlighted at first, move the
// highlight, set ticks and raise the click signal as often as expected. Each data row runs against
// a fresh data folder and window, in the group view or in the PC view of the first group. The key
// results are compared first, then a delete is asked for and refused, which shows that the
// window's commands act on the highlighted row.
class TestListKeyboard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keysFromNoHighlight_data();
    void keysFromNoHighlight();

private:
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
};

void TestListKeyboard::init()
{
    // Qt Test calls this before each data row, so ticks set by one case can't reach the next. Only
    // Lab has PCs, which gives three rows in the group view and two in its PC view.
    m_data = std::make_unique<DataFolder>();
    m_data->addGroup(QStringLiteral("Lab"), {"lab-1", "lab-2"});
    m_data->addGroup(QStringLiteral("Office"), {});
    m_data->addGroup(QStringLiteral("Hall"), {});
    m_errors = std::make_unique<ErrorRecorder>();
}

void TestListKeyboard::cleanup()
{
    m_errors.reset();
    m_data.reset();
}

void TestListKeyboard::keysFromNoHighlight_data()
{
    QTest::addColumn<bool>("pcView");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("highlighted");
    QTest::addColumn<QString>("ticks"); // one character per row, x: ticked
    QTest::addColumn<int>("clicks");    // clickedOrTicked signals raised
    QTest::newRow("Down highlights the first row") << false << "Down" << 0 << "---" << 1;
    QTest::newRow("Up highlights the first row") << false << "Up" << 0 << "---" << 1;
    QTest::newRow("Down twice highlights the second row")
        << false << "Down Down" << 1 << "---" << 2;
    QTest::newRow("Space highlights and ticks the first row")
        << false << "Space" << 0 << "x--" << 1;
    QTest::newRow("Space ticks the highlighted row only")
        << false << "Down Down Space" << 1 << "-x-" << 3;
    QTest::newRow("Space twice unticks the row again") << false << "Space Space" << 0 << "---" << 2;
    QTest::newRow("in the PC view Down highlights the first PC")
        << true << "Down" << 0 << "--" << 1;
    QTest::newRow("in the PC view Space ticks the first PC") << true << "Space" << 0 << "x-" << 1;
}

void TestListKeyboard::keysFromNoHighlight()
{
    QFETCH(bool, pcView);
    QFETCH(QString, keys);
    QFETCH(int, highlighted);
    QFETCH(QString, ticks);
    QFETCH(int, clicks);
    TForm1 window;
    ScriptedPrompter prompter;
    window.setPrompter(&prompter);
    window.CheckListBox1Fill();
    // A widget reports focus only while its window is active, so the focus check further down
    // depends on this.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* list = window.findChild<CheckListBox*>(QStringLiteral("CheckListBox1"));
    if (pcView) {
        // The PC view is opened from the highlighted group, here Lab.
        list->setHighlighted(0);
        window.SpeedButton4Click();
        QCOMPARE(window.view(), View::Pcs);
    }
    // Taking the focus makes a row current without highlighting it.
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(list->highlighted(), -1);
    // The command must be off before the keys are sent, or finding it on afterwards would prove
    // nothing.
    const Command rowCommand = pcView ? Command::DelPc : Command::DelGroup;
    QVERIFY(!window.commandEnabled(rowCommand));

    // Created after the set-up, so that only signals raised by the keys are counted.
    QSignalSpy clicked(list, &CheckListBox::clickedOrTicked);
    for (const QString& key : keys.split(u' ')) {
        // Any word but Down and Up is sent as Space, so another key in the table needs its own
        // branch here.
        const Qt::Key code = key == "Down" ? Qt::Key_Down
                             : key == "Up" ? Qt::Key_Up
                                           : Qt::Key_Space;
        QTest::keyClick(list, code);
    }
    QCOMPARE(list->highlighted(), highlighted);
    // "Down Down Space" over three groups gives "-x-"; the comparison also fails if the number of
    // rows differs.
    QString shown;
    for (int row = 0; row < list->count(); ++row)
        shown += list->ticked(row) ? u'x' : u'-';
    QCOMPARE(shown, ticks);
    QCOMPARE(clicked.count(), clicks);
    // The click handler ran: the row commands are on and act on the
    // highlighted row.
    QVERIFY(window.commandEnabled(rowCommand));
    // No case ends on the last row of its list.
    QVERIFY(window.commandEnabled(Command::MoveDown));
    // Refusing keeps the row, so its text can still be read for the expected question.
    prompter.answers = {Answer::No};
    if (pcView)
        window.SpeedButton6Click();
    else
        window.Button3Click();
    QCOMPARE(prompter.asked,
             QStringList{QStringLiteral("Delete ") + list->text(highlighted) + u'?'});
    QCOMPARE(window.status(), QStringLiteral("Delete Cancelled."));
    QCOMPARE(m_errors->texts(), QStringList());
}

QTEST_MAIN(TestListKeyboard)
#include "TestListKeyboard.moc"
