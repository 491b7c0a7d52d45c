// Tests of the delay steps of the Options dialog.
#include "errors/UserError.h"
#include "schedule/DelaySteps.h"

#include <QTest>

using namespace DelaySteps;

// Pins down how a delay text such as "59 sec" moves one step up or down. The step functions return
// the new text and also write the unit through their second argument, so the tests compare both.
// One table covers single steps, one test walks the whole scale in both directions, and another
// table covers texts whose count can't be read. The unit passes from one call to the next, which
// is why the walk keeps a single variable for it.
class TestDelaySteps : public QObject {
    Q_OBJECT
private slots:
    void step_data();
    void step();
    void countingUpAndDownRunsThroughBothUnits();
    void countThatIsNoNumberIsRefused_data();
    void countThatIsNoNumberIsRefused();
};

void TestDelaySteps::step_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unitBefore");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("unitAfter");
    // QTest checks a value's type against its column, so the constants go into the rows as QString
    // copies.
    const QString sec = kSeconds, min = kMinutes;
    QTest::newRow("1 sec up") << "1 sec" << sec << true << "2 sec" << sec;
    QTest::newRow("59 sec up turns into 1 min") << "59 sec" << sec << true << "1 min" << min;
    QTest::newRow("1 min down turns into 59 sec") << "1 min" << min << false << "59 sec" << sec;
    QTest::newRow("1 sec down stays 1 sec") << "1 sec" << sec << false << "1 sec" << sec;
    QTest::newRow("999 min up stays 999 min") << "999 min" << min << true << "999 min" << min;
    // Only the step from 59 to 60 changes seconds into minutes. A larger count of seconds stays in
    // seconds and stops at 999, just as minutes do.
    QTest::newRow("999 sec from the file up stays 999 sec")
        << "999 sec" << sec << true << "999 sec" << sec;
    QTest::newRow("999 sec down gives 998 sec") << "999 sec" << sec << false << "998 sec" << sec;
    QTest::newRow("61 sec down gives 60 sec") << "61 sec" << sec << false << "60 sec" << sec;
    QTest::newRow("60 sec up gives 61 sec") << "60 sec" << sec << true << "61 sec" << sec;
    QTest::newRow("120 min read while the unit is sec, up")
        << "120 min" << sec << true << "121 min" << min;
    QTest::newRow("120 min read while the unit is sec, down")
        << "120 min" << sec << false << "119 min" << min;
    // The unit comes from the caller here, and the count is held to 999: 1000 + 1 gives 999 with
    // the sec unit, and 1000 - 1 gives 999 with either unit.
    QTest::newRow("1000 min has no unit letter: up keeps the sec unit")
        << "1000 min" << sec << true << "999 sec" << sec;
    QTest::newRow("1000 min has no unit letter: down keeps the min unit")
        << "1000 min" << min << false << "999 min" << min;
    QTest::newRow("1000 min down with the sec unit")
        << "1000 min" << sec << false << "999 sec" << sec;
    QTest::newRow("0 sec from the file up gives 1 sec") << "0 sec" << sec << true << "1 sec" << sec;
    // -5 - 1 is below 1, so the result is the same as for a step down from 1 min.
    QTest::newRow("negative minutes down give 59 sec")
        << "-5 min" << min << false << "59 sec" << sec;
    QTest::newRow("the later of m and s decides") << "3 ms" << min << true << "4 sec" << sec;
    QTest::newRow("an unknown unit word keeps the unit")
        << "7 hour" << min << true << "8 min" << min;
}

void TestDelaySteps::step()
{
    QFETCH(QString, text);
    QFETCH(QString, unitBefore);
    QFETCH(bool, up);
    QFETCH(QString, expected);
    QFETCH(QString, unitAfter);
    QString unit = unitBefore;
    // The step has to run before the unit is compared, because the call itself changes the
    // variable.
    QCOMPARE(up ? nextDelayText(text, unit) : previousDelayText(text, unit), expected);
    QCOMPARE(unit, unitAfter);
}

void TestDelaySteps::countingUpAndDownRunsThroughBothUnits()
{
    // The whole scale has 59 + 999 = 1058 texts. The constants bring their own leading blank, so
    // the number is joined to them directly.
    QStringList expected;
    for (int n = 1; n <= 59; ++n)
        expected << QString::number(n) + kSeconds;
    for (int n = 1; n <= 999; ++n)
        expected << QString::number(n) + kMinutes;

    QString unit = kSeconds;
    QStringList seen{QStringLiteral("1 sec")};
    // Bounded by the number of texts, so a step that got stuck on one text would fail the
    // comparison instead of looping for ever.
    while (seen.size() < expected.size())
        seen << nextDelayText(seen.last(), unit);
    QCOMPARE(seen, expected);
    QCOMPARE(nextDelayText(seen.last(), unit), QStringLiteral("999 min"));

    // The way down starts with the unit that the way up left behind, which is minutes.
    QStringList down{QStringLiteral("999 min")};
    while (down.size() < expected.size())
        down << previousDelayText(down.last(), unit);
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(down, expected);
    QCOMPARE(previousDelayText(down.last(), unit), QStringLiteral("1 sec"));
}

void TestDelaySteps::countThatIsNoNumberIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("unitAfter");
    QTest::newRow("letters before the blank") << "ten min"
                                              << "ten" << QString(kMinutes);
    QTest::newRow("empty text") << ""
                                << "" << QString(kSeconds);
    QTest::newRow("text without a blank") << "45sec"
                                          << "45sec" << QString(kSeconds);
    // The count is what stands before the first blank, so here it is empty, while the unit is
    // still found further on.
    QTest::newRow("blank first") << " 5 min"
                                 << "" << QString(kMinutes);
}

void TestDelaySteps::countThatIsNoNumberIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, count);
    QFETCH(QString, unitAfter);
    for (bool up : {true, false}) {
        // A fresh unit for each direction, since a refused step may already have changed it.
        QString unit = kSeconds;
        try {
            up ? nextDelayText(text, unit) : previousDelayText(text, unit);
            QFAIL("no ConvertError");
        } catch (const ConvertError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("'%1' is not a valid integer value").arg(count));
        }
        // The unit is read before the count, as every step does.
        QCOMPARE(unit, unitAfter);
    }
}

QTEST_GUILESS_MAIN(TestDelaySteps)
#include "TestDelaySteps.moc"
