// The tray icon through the program's real windows under the offscreen
// platform, which has no system tray: the tray messages, the tray menu's
// items, minimising, and the About box.
#include "app/Artwork.h"
#include "support/DataFolder.h"
#include "support/DrivenTimers.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramWindows.h"

#include <QPushButton>
#include <QSignalSpy>

// Drives the program's real windows with synthetic tray messages, menu triggers and hand-fired
// timers, then checks what is visible, which status text shows, which tool calls were recorded and
// which errors were reported. Each test function and data row gets its own data folder and error
// recorder from the fixture. The windows are a local of the test, so they are gone before the
// fixture is released. Files that the windows read at creation have to be in place, or removed,
// before that local is declared; later changes reach the readers that run on tray messages and
// watch ticks.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

class TestTray : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void doubleClickShowsTheWindow_data();
    void doubleClickShowsTheWindow();
    void contextMenuAppliesTheDisplayRule_data();
    void contextMenuAppliesTheDisplayRule();
    void menuItemsWhileTheWindowIsHidden_data();
    void menuItemsWhileTheWindowIsHidden();
    void exitFromTheTrayMenuClosesTheProgram();
    void aboutBoxIsModelessAndOkHidesIt();
    void minimisingWithoutATrayKeepsTheWindowMinimised();
    void missingTimeFileIsReportedOnceAndLocksNobodyOut();
    void missingTimeFileShowsOneBoxWhoeverMeetsItFirst_data();
    void missingTimeFileShowsOneBoxWhoeverMeetsItFirst();
    void trayMessageStartsARunOnlyWithTheWatch_data();
    void trayMessageStartsARunOnlyWithTheWatch();

private:
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
};

void TestTray::init()
{
    m_data = std::make_unique<DataFolder>();
    m_errors = std::make_unique<ErrorRecorder>();
}

void TestTray::cleanup()
{
    m_errors.reset();
    m_data.reset();
}

void TestTray::doubleClickShowsTheWindow_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("a hidden window comes back") << true;
    QTest::newRow("a shown window stays shown") << false;
}

void TestTray::doubleClickShowsTheWindow()
{
    QFETCH(bool, hidden);
    ProgramWindows program;
    if (hidden)
        program.form().hide();
    // Moves and single clicks do not show it.
    program.trayMessage(QSystemTrayIcon::Trigger);
    program.trayMessage(QSystemTrayIcon::MiddleClick);
    // The hidden row expects false here and the shown row true: neither message may change the
    // state the test began with.
    QCOMPARE(program.form().isVisible(), !hidden);
    program.trayMessage(QSystemTrayIcon::DoubleClick);
    QVERIFY(program.form().isVisible());
    QVERIFY(!program.form().isMinimized());
    QVERIFY(!program.form().trayMenu()->isVisible());
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestTray::contextMenuAppliesTheDisplayRule_data()
{
    QTest::addColumn<bool>("timerOn");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("image");
    QTest::newRow("with the watch running the item names the set time")
        << true << "Timer - 9:05:00 AM" << int(TrayLogic::TimerOnImage);
    QTest::newRow("with the watch stopped the item is plain")
        << false << "Timer" << int(TrayLogic::TimerOffImage);
}

void TestTray::contextMenuAppliesTheDisplayRule()
{
    QFETCH(bool, timerOn);
    QFETCH(QString, caption);
    QFETCH(int, image);
    ProgramWindows program;
    program.form().hide();
    // click() acts on the button itself, not through a mouse event, so it works although the
    // window is already hidden.
    if (timerOn)
        program.checkBox3()->click();
    program.trayMessage(QSystemTrayIcon::Context);
    QMenu* menu = program.form().trayMenu();
    // Without a real tray the menu still opens, at the cursor; the window
    // stays hidden.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(!program.form().isVisible());
    QAction* timerOn1 = program.item("TimerOn1");
    QCOMPARE(timerOn1->text(), caption);
    QCOMPARE(timerOn1->isChecked(), timerOn);
    QVERIFY(program.timerOn1Shows(image));

    QStringList items;
    // A separator is listed as an empty string, so the comparison fixes the grouping as well as
    // the order. Object names are used because a caption can change, as that of TimerOn1 does.
    for (QAction* action : menu->actions())
        items.append(action->isSeparator() ? QString() : action->objectName());
    QCOMPARE(items, QStringList({"Show1", "", "SetTimer2", "TimerOn1", "", "Options", "",
                                 "Results2", "Halvern2", "PowerOn2", "", "Exit1"}));
    // QIcon has no equality operator, so both icons are rendered at 16 pixels and compared as
    // images.
    QVERIFY(program.item("Options")->icon().pixmap(16).toImage() ==
            Artwork::icon(TrayLogic::imageListName(TrayLogic::OptionsImage)).pixmap(16).toImage());
    program.closeTrayMenu();
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestTray::menuItemsWhileTheWindowIsHidden_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("Show brings the window back") << "Show1";
    QTest::newRow("Set Timer opens its dialog") << "SetTimer2";
    QTest::newRow("Options opens its dialog") << "Options";
    QTest::newRow("Halvern! performs a run") << "Halvern2";
}

void TestTray::menuItemsWhileTheWindowIsHidden()
{
    QFETCH(QString, item);
    // One ticked machine gives the Halvern2 row something to act on and gives the other rows a
    // list that must come through unchanged.
    m_data->addGroup(QStringLiteral("Lab"), {"ws-1"}, {true}, true);
    ProgramWindows::writeStandInTool(*m_data);
    ProgramWindows program;
    program.form().setStatus(QStringLiteral("before"));
    program.form().hide();
    program.trayMessage(QSystemTrayIcon::Context);
    QVERIFY(QTest::qWaitForWindowExposed(program.form().trayMenu()));
    program.item(qPrintable(item))->trigger();
    // Triggering the action directly does not close the menu as a click would, so it is closed
    // here before the windows are checked.
    program.closeTrayMenu();

    QCOMPARE(program.form().isVisible(), item == "Show1");
    // Each dialog is made when it is first opened.
    QCOMPARE(program.made<TForm6>() && program.setTimer().isVisible(), item == "SetTimer2");
    // made() is tested first, so && skips options() in the rows where that dialog was never
    // opened.
    QCOMPARE(program.made<TForm7>() && program.options().isVisible(), item == "Options");
    if (item == "Halvern2") {
        // The run goes on with the window hidden, exactly as when shown.
        QCOMPARE(program.form().status(), QStringLiteral("Powering Down.."));
        QTRY_COMPARE(program.form().status(), QStringLiteral("Complete. 1 of 1 accepted."));
        // The four backslashes in the literal are two in the argument, so the tool is called once,
        // with \\ws-1 as its target. The check polls because the call is recorded by the tool, not
        // by the window.
        QTRY_COMPARE(ProgramWindows::toolCalls(*m_data), QStringList{"-f -k -t 0 \\\\ws-1"});
    } else {
        // The list, its ticks and the status text are as they were.
        QCOMPARE(program.form().status(), QStringLiteral("before"));
        QVERIFY(program.form().list().ticked(0));
        QCOMPARE(program.form().list().count(), 1);
        QVERIFY(program.triggersIdle());
        QVERIFY(ProgramWindows::toolCalls(*m_data).isEmpty());
    }
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestTray::exitFromTheTrayMenuClosesTheProgram()
{
    m_data->writeBytes(QStringLiteral("data/poweroff"), "tool");
    ProgramWindows program;
    program.checkBox3()->click();
    program.form().hide();
    QSignalSpy closed(&program.form(), &TForm1::closed);
    program.trayMessage(QSystemTrayIcon::Context);
    program.item("Exit1")->trigger();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!program.form().trayIcon()->isVisible());
    QCOMPARE(m_data->read(QStringLiteral("data/poweroff")), QByteArray("tool"));
    // These are the same four lines that missingTimeFileShowsOneBoxWhoeverMeetsItFirst() writes to
    // start with the watch running, so the timer switch clicked above must have been saved by the
    // time the window has closed.
    QCOMPARE(m_data->read(QStringLiteral("data/halvern.ini")),
             DataFolder::crlf({"checked", "unchecked", "checked", "MacMetal (internal)"}));
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestTray::aboutBoxIsModelessAndOkHidesIt()
{
    ProgramWindows program;
    QVERIFY(!program.made<TForm5>());
    program.item("About2")->trigger();
    TForm5& about = program.about();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(!about.isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Halvern"));
    // The main window stays usable while the box shows.
    program.checkBox3()->click();
    QVERIFY(program.watchRunning());
    // Choosing About again leaves the box where it is.
    about.move(about.pos() + QPoint(15, 10));
    const QPoint moved = about.pos();
    program.item("About2")->trigger();
    QCOMPARE(about.pos(), moved);

    QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("SpeedButton1")),
                      Qt::LeftButton);
    QVERIFY(!about.isVisible());
    // The reference taken before the box was hidden is used again below, so OK must hide the form
    // and not delete it, and About must show that same form.
    program.item("About2")->trigger();
    QVERIFY(about.isVisible());
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestTray::minimisingWithoutATrayKeepsTheWindowMinimised()
{
    ProgramWindows program;
    // The offscreen platform offers no system tray.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    program.form().showMinimized();
    // The window answers the minimising with a queued call.
    QVERIFY(DrivenTimers::runQueuedCalls(&program.form()));
    // This means something only after the queued call has run: before it, the window would be
    // minimised whatever the answer to the minimising did.
    QVERIFY(program.form().isMinimized());
    QVERIFY(program.form().isVisible());
    // Show from the tray menu undoes the minimising.
    program.item("Show1")->trigger();
    QVERIFY(!program.form().isMinimized());
    QVERIFY(program.form().isVisible());
}

void TestTray::missingTimeFileIsReportedOnceAndLocksNobodyOut()
{
    ProgramWindows program;
    program.checkBox3()->click();
    program.form().hide();
    // Removed only after the windows exist and the watch is on, so that the first reader to miss
    // the file is a tray message.
    m_data->remove(QStringLiteral("data/timer.ini"));
    program.trayMessage(QSystemTrayIcon::Trigger);
    program.trayMessage(QSystemTrayIcon::MiddleClick);
    program.trayMessage(QSystemTrayIcon::DoubleClick);
    QVERIFY(program.form().isVisible());
    program.trayMessage(QSystemTrayIcon::Context);
    QVERIFY(QTest::qWaitForWindowExposed(program.form().trayMenu()));
    QCOMPARE(program.item("TimerOn1")->text(), QStringLiteral("Timer"));
    // An unreadable time takes the time out of the caption but leaves the watch on: the text falls
    // back to plain "Timer" while the tick stays.
    QVERIFY(program.item("TimerOn1")->isChecked());
    program.closeTrayMenu();
    // Four tray messages have met the missing file by now and one error is expected. take() also
    // empties the recorder, so the comparison at the end counts the second spell of failure alone.
    QCOMPARE(m_errors->take(), QStringList{"File not found."});

    // A good read clears the state; the next failure is reported again.
    m_data->write(QStringLiteral("data/timer.ini"), {"9:05:00 AM", "9", "05", "AM"});
    program.trayMessage(QSystemTrayIcon::Trigger);
    m_data->remove(QStringLiteral("data/timer.ini"));
    program.trayMessage(QSystemTrayIcon::Trigger);
    program.trayMessage(QSystemTrayIcon::Trigger);
    QCOMPARE(m_errors->take(), QStringList{"File not found."});
}

void TestTray::missingTimeFileShowsOneBoxWhoeverMeetsItFirst_data()
{
    // The readers in the order they meet the missing file: "create" is the
    // window's creation, "tray" a tray message, "tick" a clock-watch tick.
    QTest::addColumn<QStringList>("readers");
    // The first entry decides when the file disappears: before the windows are built for "create",
    // after that for the others. The remaining three entries then read in turn and must add no
    // further error.
    QTest::newRow("creation first, then the tray and the watch")
        << QStringList{"create", "tray", "tick", "tray"};
    QTest::newRow("the tray first, then the watch") << QStringList{"tray", "tick", "tray", "tick"};
    QTest::newRow("the watch first, then the tray") << QStringList{"tick", "tray", "tick", "tray"};
}

void TestTray::missingTimeFileShowsOneBoxWhoeverMeetsItFirst()
{
    QFETCH(QStringList, readers);
    // The timer switch is on, so the watch runs from creation on.
    m_data->write(QStringLiteral("data/halvern.ini"),
                  {"checked", "unchecked", "checked", "MacMetal (internal)"});
    if (readers.first() == "create")
        m_data->remove(QStringLiteral("data/timer.ini"));
    ProgramWindows program;
    QVERIFY(program.watchRunning());
    if (readers.first() != "create")
        m_data->remove(QStringLiteral("data/timer.ini"));
    // "create" matches neither branch, because that read took place when the windows were built. A
    // tick is a direct call of the timer's handler, so no real second has to pass.
    const auto read = [&program](const QString& reader) {
        if (reader == "tray")
            program.trayMessage(QSystemTrayIcon::Trigger);
        else if (reader == "tick")
            program.form().Timer1Timer();
    };
    for (const QString& reader : readers)
        read(reader);
    QCOMPARE(m_errors->take(), QStringList{"File not found."});
    QVERIFY(program.watchRunning());

    // One good read by any of them, and the next failure shows again, once.
    m_data->write(QStringLiteral("data/timer.ini"), {"9:05:00 AM", "9", "05", "AM"});
    // The last entry is "tray" or "tick" in every row, so this really reads the restored file and
    // ends the first spell of failure.
    read(readers.last());
    m_data->remove(QStringLiteral("data/timer.ini"));
    // Skipping the first entry leaves three readers in each row, none of them "create". All three
    // miss the file again, yet a single new error is expected.
    for (const QString& reader : readers.mid(1))
        read(reader);
    QCOMPARE(m_errors->take(), QStringList{"File not found."});
}

void TestTray::trayMessageStartsARunOnlyWithTheWatch_data()
{
    QTest::addColumn<bool>("timerOn");
    QTest::newRow("with the timer switch off no run starts") << false;
    QTest::newRow("with the timer switch on one run starts") << true;
}

void TestTray::trayMessageStartsARunOnlyWithTheWatch()
{
    QFETCH(bool, timerOn);
    m_data->addGroup(QStringLiteral("Lab"), {"ws-1"}, {true}, true);
    ProgramWindows::writeStandInTool(*m_data);
    ProgramWindows program;
    QTimer* timer2 = program.timer("Timer2");
    QSignalSpy matched(program.form().clockWatch(), &ClockWatch::matched);
    // One second before the set time, so that switching the watch on cannot itself fall into the
    // matching second.
    program.setTime(QTime(9, 4, 59));
    if (timerOn)
        program.checkBox3()->click();
    program.setTime(QTime(9, 5, 0));
    // Every kind of tray message within the set second; the watch's own tick
    // in that second agrees with the tray and adds nothing.
    for (auto reason :
         {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick,
          QSystemTrayIcon::Context, QSystemTrayIcon::Unknown}) {
        program.trayMessage(reason);
        program.closeTrayMenu();
        // With the switch on, the first message starts Timer2 and the other four must leave it
        // running; with it off, none of the five may start it.
        QCOMPARE(timer2->isActive(), timerOn);
    }
    if (timerOn) {
        program.form().Timer1Timer();
        QVERIFY(program.tick());
        // The tray has already dealt with this second, so neither the direct handler call nor
        // tick() may announce a match; a match here would mean a second request for the same time.
        QCOMPARE(matched.size(), 0);
        // Timer2's second ends; the run it requests is the only one.
        QVERIFY(DrivenTimers::fire(timer2));
        QTRY_COMPARE(program.form().status(), QStringLiteral("Complete. 1 of 1 accepted."));
    }
    QVERIFY(program.triggersIdle());
    QCOMPARE(program.form().status(),
             timerOn ? QStringLiteral("Complete. 1 of 1 accepted.") : QStringLiteral("Ready."));
    // The whole list is compared, so a second run would show up as an extra entry, even though the
    // status text would read the same.
    QTRY_COMPARE(ProgramWindows::toolCalls(*m_data),
                 timerOn ? QStringList{"-f -k -t 0 \\\\ws-1"} : QStringList());
    QCOMPARE(m_data->exists(QStringLiteral("log.txt")), timerOn);
    QCOMPARE(m_errors->texts(), QStringList());
}

// The generated moc code is included below because the Q_OBJECT class is declared in this source
// file and not in a header; without it the test would not link.
QTEST_MAIN(TestTray)
#include "TestTray.moc"
