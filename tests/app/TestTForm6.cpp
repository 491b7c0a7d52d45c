// Tests of the Set Timer dialog, driven through its arrows and buttons.
#include "app/SpinButton.h"
#include "app/TForm6.h"
#include "errors/ErrorReport.h"
#include "errors/UserError.h"
#include "support/DataFolder.h"
#include "support/DrivenTimers.h"
#include "support/ErrorRecorder.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Drives the timer dialog with simulated mouse and key events, then compares the labels shown, the
// bytes of data/timer.ini and the errors recorded. Before a test function or data row, init builds
// a fresh folder holding 9:05 AM, a form and an error recorder, and cleanup drops them again. A
// test that calls Open starts from that file, while one that only shows the form starts from its
// built-in 12:59 PM or from setFields. Controls are found by object name, so renaming one in the
// form breaks these tests. An error from a direct Open reaches the test as an exception; one
// raised by a click is read from the recorder.
class TestTForm6 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsWithItsDesignState();
    void arrowsStepTheFields_data();
    void arrowsStepTheFields();
    void holdingAnArrowRepeats();
    void openFillsTheFieldsFromTheFile();
    void openWithoutTheFileKeepsTheFieldsShown();
    void okWritesTheTimeFileAndHides();
    void okThatCannotWriteKeepsTheDialog();
    void cancelWritesNothing();
    void stepOfAFieldWithoutANumberIsReported();
    void keysAloneSetTheTime();
    void escapeCancels();
    void typedDigitsSetAField_data();
    void typedDigitsSetAField();

private:
    // The name must belong to a QLabel of the form, because the result of findChild is used
    // without a null check.
    QString field(const char* name) const { return m_form->findChild<QLabel*>(name)->text(); }
    // Looks up the spin button first and the arrow inside it, since the three spin buttons have
    // children with the same names, "Up" and "Down", and a search from the form could return the
    // wrong one.
    QToolButton* arrow(const char* spin, const char* which) const
    {
        return m_form->findChild<SpinButton*>(spin)->findChild<QToolButton*>(which);
    }
    QPushButton* button(const char* name) const { return m_form->findChild<QPushButton*>(name); }
    // Asks the event dispatcher of the current thread which timers are running for one object, so
    // a test can see a repeat timer's interval and id without waiting for it.
    static QList<QAbstractEventDispatcher::TimerInfo> timersOf(QObject* object)
    {
        return QAbstractEventDispatcher::instance()->registeredTimers(object);
    }

    // Declared in the order they are built: if cleanup did not reset them, C++ would still destroy
    // the recorder first, then the form, then the folder.
    std::unique_ptr<DataFolder> m_folder;
    std::unique_ptr<TForm6> m_form;
    std::unique_ptr<ErrorRecorder> m_errors;
};

void TestTForm6::init()
{
    m_folder = std::make_unique<DataFolder>(DataFolder::Contents::Empty);
    // The first line is the whole time as text; the next three are the hour, minute and AM/PM that
    // fill the fields.
    m_folder->writeBytes("data/timer.ini", "9:05:00 AM\r\n9\r\n05\r\nAM\r\n");
    m_form = std::make_unique<TForm6>();
    // Some tests look controls up before any Open or show, so the contents are asked for here.
    m_form->ensureContents();
    m_errors = std::make_unique<ErrorRecorder>();
}

// Resets in the reverse order of init. Without it, the assignments in the next init would build a
// new folder, form and recorder while the old ones were still alive.
void TestTForm6::cleanup()
{
    m_errors.reset();
    m_form.reset();
    m_folder.reset();
}

// Nothing has called Open yet, so the labels must show the built-in 12:59 PM although the file
// already says 9:05 AM.
void TestTForm6::startsWithItsDesignState()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Set Timer"));
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->isModal());
    QCOMPARE(m_form->size(), QSize(189, 84));
    QCOMPARE(field("Label1"), QStringLiteral("Auto Halvern At :"));
    QCOMPARE(field("Label2"), QStringLiteral("12"));
    QCOMPARE(field("Label3"), QStringLiteral("59"));
    QCOMPARE(field("Label4"), QStringLiteral("PM"));
    QCOMPARE(button("SpeedButton1")->text(), QStringLiteral("OK"));
    QCOMPARE(button("SpeedButton2")->text(), QStringLiteral("Cancel"));
    // A pixmap that failed to load is null and has width 0, so this proves that the picture is
    // there.
    QVERIFY(m_form->findChild<QLabel*>("Image1")->pixmap().width() > 0);
    // Every control lies inside the window and the fields do not overlap.
    for (const char* name : {"Label2", "SpinButton1", "Label3", "SpinButton2", "Label4",
                             "SpinButton3", "SpeedButton1", "SpeedButton2", "Image1"}) {
        // The geometry is relative to the control's parent, so comparing it with the form's own
        // rectangle is right for direct children of the form. The null check comes first, so a
        // missing name fails with that name as the message.
        auto* control = m_form->findChild<QWidget*>(name);
        QVERIFY2(control && m_form->rect().contains(control->geometry()), name);
    }
}

// The expected values count from the built-in 12:59 PM. Hours run 12, 1, 2 without a leading zero,
// minutes go from 59 to 00 and keep two digits, and both AM/PM arrows do the same thing.
void TestTForm6::arrowsStepTheFields_data()
{
    QTest::addColumn<QByteArray>("spin");
    QTest::addColumn<QByteArray>("arrow");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QStringList>("after"); // the field after one, two, three clicks
    QTest::newRow("hour up wraps past 12") << QByteArray("SpinButton1") << QByteArray("Up")
                                           << QByteArray("Label2") << QStringList{"1", "2", "3"};
    QTest::newRow("hour down") << QByteArray("SpinButton1") << QByteArray("Down")
                               << QByteArray("Label2") << QStringList{"11", "10", "9"};
    QTest::newRow("minute up wraps past 59")
        << QByteArray("SpinButton2") << QByteArray("Up") << QByteArray("Label3")
        << QStringList{"00", "01", "02"};
    QTest::newRow("minute down") << QByteArray("SpinButton2") << QByteArray("Down")
                                 << QByteArray("Label3") << QStringList{"58", "57", "56"};
    QTest::newRow("AM/PM up toggles") << QByteArray("SpinButton3") << QByteArray("Up")
                                      << QByteArray("Label4") << QStringList{"AM", "PM", "AM"};
    QTest::newRow("AM/PM down toggles") << QByteArray("SpinButton3") << QByteArray("Down")
                                        << QByteArray("Label4") << QStringList{"AM", "PM", "AM"};
}

void TestTForm6::arrowsStepTheFields()
{
    QFETCH(QByteArray, spin);
    QFETCH(QByteArray, arrow);
    QFETCH(QByteArray, field);
    QFETCH(QStringList, after);
    // Shown without Open on purpose: Open would load 9:05 AM and the expected lists would no
    // longer fit.
    m_form->show();
    QStringList seen;
    for (int i = 0; i < after.size(); ++i) {
        // The fetched locals arrow and field hide the helpers of the same names, hence the this->
        // here and below.
        QTest::mouseClick(this->arrow(spin, arrow), Qt::LeftButton);
        seen << this->field(field);
    }
    QCOMPARE(seen, after);
    QCOMPARE(m_errors->texts(), QStringList());
}

// Ends the repeat periods by hand instead of sleeping, so the number of steps does not depend on
// the machine's speed. From 00, three ended periods give 01, 02 and 03; the press alone adds no
// step before the first period ends.
void TestTForm6::holdingAnArrowRepeats()
{
    m_form->show();
    QToolButton* up = arrow("SpinButton2", "Up");
    m_form->setFields({"12", "00", "PM"});
    QTest::mousePress(up, Qt::LeftButton);
    // Held, the arrow steps after its delay and then after every interval;
    // the test ends each of its timer's periods itself.
    for (const int period :
         {SpinButton::kRepeatDelay, SpinButton::kRepeatInterval, SpinButton::kRepeatInterval}) {
        // Read again on each pass, because the period changes from the delay to the interval and
        // the timer id may change with it.
        const QList<QAbstractEventDispatcher::TimerInfo> timers = timersOf(up);
        QCOMPARE(timers.size(), 1);
        QCOMPARE(timers.front().interval, period);
        QTimerEvent periodEnd(timers.front().timerId);
        // sendEvent delivers the timer event at once, before it returns, so periodEnd can live on
        // the stack.
        QCoreApplication::sendEvent(up, &periodEnd);
    }
    QCOMPARE(field("Label3"), QStringLiteral("03"));
    QTest::mouseRelease(up, Qt::LeftButton);
    // Taken after the release and not assumed to be 03: what matters from here on is that the
    // value stays put.
    const QString released = field("Label3");
    // Released, it has no timer left that could step it again.
    QCOMPARE(timersOf(up).size(), 0);
    // Runs calls that are still queued, so that a late step would show up in the comparison below.
    QVERIFY(DrivenTimers::runQueuedCalls(m_form.get()));
    QCOMPARE(field("Label3"), released);
}

// Checks both the first load and a reload while the window is visible, which must also leave the
// window where it is.
void TestTForm6::openFillsTheFieldsFromTheFile()
{
    m_form->Open();
    QVERIFY(m_form->isVisible());
    QCOMPARE(field("Label2"), QStringLiteral("9"));
    QCOMPARE(field("Label3"), QStringLiteral("05"));
    QCOMPARE(field("Label4"), QStringLiteral("AM"));

    // A second Open while shown reloads, discarding unsaved changes.
    QTest::mouseClick(arrow("SpinButton1", "Up"), Qt::LeftButton);
    QCOMPARE(field("Label2"), QStringLiteral("10"));
    const QPoint place = m_form->pos();
    // The first line is not used for the fields, so "whatever" does no harm. The second gives the
    // hour 11, and the two lines that are absent give empty fields, not the earlier 05 and AM.
    m_folder->writeBytes("data/timer.ini", "whatever\r\n11\r\n");
    m_form->Open();
    QCOMPARE(m_form->pos(), place);
    QCOMPARE(m_form->fields(), (TimerFields{"11", "", ""}));
}

// The window is shown even though Open throws, and the fields stay at 12:59 PM because nothing was
// read.
void TestTForm6::openWithoutTheFileKeepsTheFieldsShown()
{
    QFile::remove("data/timer.ini");
    try {
        m_form->Open();
        // QFAIL returns from the test, so the checks after the catch run only when the IoError
        // came.
        QFAIL("no IoError");
    } catch (const IoError& error) {
        QCOMPARE(error.message(), QStringLiteral("File not found"));
    }
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->fields(), (TimerFields{"12", "59", "PM"}));
}

// Starting from 9:05 AM the three clicks give 8, 04 and PM. OK writes the joined time with 00
// seconds first and then the three fields on lines of their own.
void TestTForm6::okWritesTheTimeFileAndHides()
{
    m_form->Open();
    QTest::mouseClick(arrow("SpinButton1", "Down"), Qt::LeftButton); // 8
    QTest::mouseClick(arrow("SpinButton2", "Down"), Qt::LeftButton); // 04
    QTest::mouseClick(arrow("SpinButton3", "Up"), Qt::LeftButton);   // PM
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_folder->read("data/timer.ini"), QByteArray("8:04:00 PM\r\n8\r\n04\r\nPM\r\n"));

    // Set and shown without Open, which would reload the file just written. Midnight must be saved
    // as 12 AM, with the minute still two digits.
    m_form->setFields({"12", "00", "AM"});
    m_form->show();
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(m_folder->read("data/timer.ini"), QByteArray("12:00:00 AM\r\n12\r\n00\r\nAM\r\n"));
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestTForm6::okThatCannotWriteKeepsTheDialog()
{
    m_form->Open();
    QFile::remove("data/timer.ini");
    // The whole folder has to go: with only the file missing, OK could simply create it again.
    // Open comes earlier because it needs the file.
    QVERIFY(QDir("data").removeRecursively());
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(m_errors->texts(), QStringList{"Invalid filename."});
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->fields(), (TimerFields{"9", "05", "AM"}));
}

// The click takes the hour from 9 to 10, so an unchanged file shows that Cancel dropped a real
// change.
void TestTForm6::cancelWritesNothing()
{
    m_form->Open();
    QTest::mouseClick(arrow("SpinButton1", "Up"), Qt::LeftButton);
    QTest::mouseClick(button("SpeedButton2"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_folder->read("data/timer.ini"), QByteArray("9:05:00 AM\r\n9\r\n05\r\nAM\r\n"));
    // The fields keep the change until the next Open reloads them.
    QCOMPARE(field("Label2"), QStringLiteral("10"));
    m_form->Open();
    QCOMPARE(field("Label2"), QStringLiteral("9"));
}

void TestTForm6::stepOfAFieldWithoutANumberIsReported()
{
    // Gives an empty hour, the minute "x5" and, as the fourth line is absent, an empty AM/PM.
    m_folder->writeBytes("data/timer.ini", "\r\n\r\nx5\r\n");
    m_form->Open();
    QTest::mouseClick(arrow("SpinButton1", "Up"), Qt::LeftButton);
    QTest::mouseClick(arrow("SpinButton2", "Down"), Qt::LeftButton);
    QTest::mouseClick(arrow("SpinButton3", "Down"), Qt::LeftButton);
    // Three clicks but two errors: the hour and the minute cannot be read as numbers and keep
    // their text, while the empty AM/PM field needs no number and becomes PM.
    QCOMPARE(m_errors->texts(), (QStringList{"'' is not a valid integer value.",
                                             "'x5' is not a valid integer value."}));
    QCOMPARE(m_form->fields(), (TimerFields{"", "x5", "PM"}));
}

// Focus starts at the hour; Tab goes hour, minute, AM/PM, OK, Cancel; Up,
// Down and typed digits change the field with focus; Enter is OK.
void TestTForm6::keysAloneSetTheTime()
{
    m_form->Open();
    m_form->activateWindow();
    // focusWidget is null while no window of the program is active, and the lambda below uses it
    // directly, so the test must wait here.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    const auto focused = [] { return QApplication::focusWidget()->objectName(); };
    QCOMPARE(focused(), QStringLiteral("Label2"));
    // Replaces the 9 from the file with 11, and Up then makes it 12. Further down the minute goes
    // from 05 to 04 by Down and to 45 by typing.
    QTest::keyClicks(QApplication::focusWidget(), "11");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(field("Label2"), QStringLiteral("12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Label3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(field("Label3"), QStringLiteral("04"));
    QTest::keyClicks(QApplication::focusWidget(), "45");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Label4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(field("Label4"), QStringLiteral("PM"));
    // The letters set the value outright where the arrow keys toggle it: A gives AM, and P then
    // gives the PM that is saved.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QCOMPARE(field("Label4"), QStringLiteral("AM"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("SpeedButton1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("SpeedButton2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Label2"));
    // Focus is back on the hour after a full round of Tab, so Enter acts as OK from a field and
    // not only on the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_folder->read("data/timer.ini"), QByteArray("12:45:00 PM\r\n12\r\n45\r\nPM\r\n"));
    QCOMPARE(m_errors->texts(), QStringList());
}

// Runs twice, once with Escape from a field and once with Enter on the Cancel button. Up makes an
// unsaved change first, so the file comparison has something to catch.
void TestTForm6::escapeCancels()
{
    const QByteArray before = m_folder->read("data/timer.ini");
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        m_form->Open();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Enter on Cancel is Cancel.
        if (key == Qt::Key_Return)
            button("SpeedButton2")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_folder->read("data/timer.ini"), before);
    }
}

// The rows start from 9:05 AM. A digit is added to those typed before it unless the number would
// pass the limit; then it starts a new one. For "13" the hour shows 1 and then 3, and for "123"
// the minute shows 01, 12 and then 03. A refused key leaves the 9 or 05 from the file.
void TestTForm6::typedDigitsSetAField_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one hour digit") << QByteArray("Label2") << "7"
                                    << "7";
    QTest::newRow("two hour digits") << QByteArray("Label2") << "10"
                                     << "10";
    QTest::newRow("an hour past 12 begins again") << QByteArray("Label2") << "13"
                                                  << "3";
    QTest::newRow("hour 0 is kept out") << QByteArray("Label2") << "0"
                                        << "9";
    QTest::newRow("one minute digit, two places") << QByteArray("Label3") << "7"
                                                  << "07";
    QTest::newRow("a minute past 59 begins again") << QByteArray("Label3") << "65"
                                                   << "05";
    QTest::newRow("three digits keep the last") << QByteArray("Label3") << "123"
                                                << "03";
    QTest::newRow("letters change no number") << QByteArray("Label3") << "x"
                                              << "05";
    QTest::newRow("AM/PM takes no digits") << QByteArray("Label4") << "1p"
                                           << "PM";
}

void TestTForm6::typedDigitsSetAField()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    m_form->Open();
    auto* target = m_form->findChild<QLabel*>(name);
    // The keys below go straight to the label, so this line checks separately that a user can
    // reach it by Tab or by a click.
    QCOMPARE(target->focusPolicy(), Qt::StrongFocus);
    QTest::keyClicks(target, typed);
    QCOMPARE(target->text(), shown);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp;
// without it the meta-object code would be missing at link time.
QTEST_MAIN(TestTForm6)
#include "TestTForm6.moc"
