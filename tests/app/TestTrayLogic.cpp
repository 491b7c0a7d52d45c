// Tests of TrayLogic: what each tray event does in each timer state.
#include "app/Artwork.h"
#include "app/TrayLogic.h"

#include <QFile>
#include <QIcon>
#include <QTest>

using namespace TrayLogic;

// Runs TrayLogic against tables of rows: a slot whose name ends in _data fills the columns, and Qt
// Test then calls the slot of the same name once per row, which fetches its values by column name.
// One table pairs an event, a set time and the state of the watch with the expected decision,
// another pairs Qt's activation reasons with tray events. The last test ties the image numbers
// used in those decisions to icon names and loadable icons. The metatype declaration lets
// TrayEvent be stored in a test column.
Q_DECLARE_METATYPE(TrayLogic::TrayEvent)

class TestTrayLogic : public QObject {
    Q_OBJECT
private slots:
    void decide_data();
    void decide();
    void trayEventOf_data();
    void trayEventOf();
    void imageList();
};

void TestTrayLogic::decide_data()
{
    // The first four columns are the input, the other six the decision expected for it. Each row
    // below streams its values in exactly this order and with these types.
    QTest::addColumn<TrayEvent>("event");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<bool>("watchRunning");
    QTest::addColumn<bool>("checkTime");
    QTest::addColumn<bool>("showWindow");
    QTest::addColumn<bool>("openMenu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("image");

    const auto T = TrayEvent::Other;
    const auto D = TrayEvent::DoubleClick;
    const auto C = TrayEvent::ContextMenu;
    const QString set = QStringLiteral("12:59:00 PM");
    const QString plain = QStringLiteral("Timer");
    const QString timed = QStringLiteral("Timer - 12:59:00 PM");

    // A readable set time alone has no effect here: with the watch stopped the caption stays plain
    // and the image is 1.
    QTest::newRow("a mouse move with the timer off starts no time check")
        << T << true << set << false << false << false << false << plain << false << 1;
    QTest::newRow("a mouse move while the watch runs asks the watch to check")
        << T << true << set << true << true << false << false << timed << true << 0;
    QTest::newRow("a double-click with the timer off shows the window only")
        << D << true << set << false << false << true << false << plain << false << 1;
    QTest::newRow("a double-click while the watch runs shows the window and checks")
        << D << true << set << true << true << true << false << timed << true << 0;
    QTest::newRow("the menu with the timer off offers plain Timer with the red-cross clock")
        << C << true << set << false << false << false << true << plain << false << 1;
    QTest::newRow("the menu while the watch runs shows the set time, ticked, green-tick clock")
        << C << true << set << true << true << false << true << timed << true << 0;
    QTest::newRow("an empty line 1 while the watch runs gives the bare prefix")
        << C << true << QString() << true << true << false << true << QStringLiteral("Timer - ")
        << true << 0;
    // Without a readable time there is no time check and no time in the caption, but the tick and
    // image 0 stay, because they follow the running watch and not the file.
    QTest::newRow("an unreadable timer.ini still lets a double-click show the window")
        << D << false << QString() << true << false << true << false << plain << true << 0;
    QTest::newRow("an unreadable timer.ini still opens the menu, caption plain Timer")
        << C << false << QString() << true << false << false << true << plain << true << 0;
    QTest::newRow("an unreadable timer.ini with the timer off: plain, unticked, red cross")
        << C << false << QString() << false << false << false << true << plain << false << 1;
    QTest::newRow("a mouse move over an unreadable timer.ini does nothing")
        << T << false << QString() << true << false << false << false << plain << true << 0;
}

void TestTrayLogic::decide()
{
    QFETCH(TrayEvent, event);
    QFETCH(bool, readable);
    QFETCH(QString, line1);
    QFETCH(bool, watchRunning);
    QFETCH(bool, checkTime);
    QFETCH(bool, showWindow);
    QFETCH(bool, openMenu);
    QFETCH(QString, caption);
    QFETCH(bool, checked);
    QFETCH(int, image);

    // Keeps the two cases apart: an unreadable file becomes nullopt, while a readable one with an
    // empty line becomes an optional that holds an empty string.
    const std::optional<QString> setTime = readable ? std::optional<QString>(line1) : std::nullopt;
    // The namespace must be written out, because inside the class the plain name finds the test
    // slot and not the function under test.
    const TrayDecision decision = TrayLogic::decide(event, setTime, watchRunning);
    QCOMPARE(decision.checkTime, checkTime);
    QCOMPARE(decision.showWindow, showWindow);
    QCOMPARE(decision.openMenu, openMenu);
    QCOMPARE(decision.timerItem.caption, caption);
    QCOMPARE(decision.timerItem.checked, checked);
    QCOMPARE(decision.timerItem.image, image);
    // The item is the display rule itself, also outside the tray message.
    QVERIFY(decision.timerItem == timerItem(setTime, watchRunning));
}

void TestTrayLogic::trayEventOf_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<TrayEvent>("event");
    // Only the double-click and the context request are commands; the other three reasons must all
    // end as Other.
    QTest::newRow("double-click") << QSystemTrayIcon::DoubleClick << TrayEvent::DoubleClick;
    QTest::newRow("context request") << QSystemTrayIcon::Context << TrayEvent::ContextMenu;
    QTest::newRow("single click is no command") << QSystemTrayIcon::Trigger << TrayEvent::Other;
    QTest::newRow("middle click is no command") << QSystemTrayIcon::MiddleClick << TrayEvent::Other;
    QTest::newRow("unknown is no command") << QSystemTrayIcon::Unknown << TrayEvent::Other;
}

void TestTrayLogic::trayEventOf()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(TrayEvent, event);
    QCOMPARE(TrayLogic::trayEventOf(reason), event);
}

void TestTrayLogic::imageList()
{
    Artwork::load();
    QCOMPARE(imageListName(TimerOnImage), QStringLiteral("icons/timer-on"));
    QCOMPARE(imageListName(TimerOffImage), QStringLiteral("icons/timer-off"));
    QCOMPARE(imageListName(OptionsImage), QStringLiteral("icons/options"));
    // The valid numbers run from 0 to 6. A name without a usable icon gives a null pixmap, and the
    // failure message then shows that name.
    for (int index = 0; index <= 6; ++index) {
        const QString name = imageListName(index);
        QVERIFY2(!Artwork::icon(name).pixmap(16, 16).isNull(), qPrintable(name));
    }
    // The numbers just outside both ends of the range give an empty name.
    QVERIFY(imageListName(-1).isEmpty());
    QVERIFY(imageListName(7).isEmpty());
}

// Builds the application object that pixmaps need before the slots run. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTrayLogic)
#include "TestTrayLogic.moc"
