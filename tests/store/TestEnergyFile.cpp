// Tests of data/energy.ini: the watts of each group and the default, the
// price, the defaults without the file, and each bad line told with its line
// number and reason while the good lines still count.
#include "store/EnergyFile.h"
#include "support/DataFolder.h"

#include <QTest>

// Checks how EnergyFile turns the lines of data/energy.ini into settings, both through read, which
// takes the file from the working folder, and through parse, which takes the lines directly. The
// result has three parts: the watts of the groups with a default behind them, an optional price,
// and a list of problems. A bad line becomes a problem and leaves the other lines in force. A
// missing file gives the defaults, whereas one that is there but cannot be read makes read fail as
// a whole. Slots that use read build a DataFolder first, since the path is relative to the working
// folder.
class TestEnergyFile : public QObject {
    Q_OBJECT
private slots:
    void linesOfEachKind();
    void withoutTheFileTheDefaults();
    void badLines_data();
    void badLines();
    void aFileThatCannotBeRead();
};

void TestEnergyFile::linesOfEachKind()
{
    DataFolder data;
    // The lines starting with # or ; and the empty line must pass without a problem, which the
    // empty problem list below shows.
    data.write("data/energy.ini",
               {"# watts on and off", "; another comment", "", "* = 45 1.5", "Lab A = 55 2",
                "  Lab=1  =  60   3  ", "price = 0.30 EUR", "price = 20 2"});
    const QStringList groups{"Lab A", "Lab=1", "Lab B", "price"};
    const Expected<EnergySettings> read = EnergyFile::read(&groups);
    QVERIFY(read.ok());
    const EnergySettings& settings = read.value();
    QCOMPARE(settings.problems, QList<EnergyProblem>());
    QCOMPARE(settings.defaults, (Watts{45, 1.5}));
    QCOMPARE(settings.wattsOf("Lab A"), (Watts{55, 2}));
    // A group name holds '=': the line is cut at its last one.
    QCOMPARE(settings.wattsOf("Lab=1"), (Watts{60, 3}));
    // Lab B is a known group without a line, so it gets the watts given for *.
    QCOMPARE(settings.wattsOf("Lab B"), (Watts{45, 1.5}));
    // A group named price has its watts as two numbers.
    QCOMPARE(settings.wattsOf("price"), (Watts{20, 2}));
    QVERIFY(settings.price.has_value());
    QCOMPARE(*settings.price, (EnergyPrice{0.30, "EUR"}));
}

void TestEnergyFile::withoutTheFileTheDefaults()
{
    DataFolder data;
    const Expected<EnergySettings> read = EnergyFile::read();
    QVERIFY(read.ok());
    QCOMPARE(read.value().wattsOf("Lab A"), (Watts{50, 2}));
    QVERIFY(!read.value().price);
    QVERIFY(read.value().problems.isEmpty());
}

void TestEnergyFile::badLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no equals sign") << "Lab A 55 2"
                                    << "no '=' between the group and its watts";
    QTest::newRow("no group") << " = 55 2"
                              << "no group before '='";
    QTest::newRow("a group that is not there") << "Lab C = 55 2"
                                               << "there is no group 'Lab C'";
    QTest::newRow("one number") << "Lab A = 55"
                                << "expected the watts on and the watts off (55 2)";
    QTest::newRow("three numbers") << "Lab A = 55 2 1"
                                   << "expected the watts on and the watts off (55 2)";
    QTest::newRow("a unit after the number") << "Lab A = 55W 2"
                                             << "'55W' is not a number of watts (55 or 2.5)";
    QTest::newRow("a decimal comma") << "Lab A = 55,5 2"
                                     << "'55,5' is not a number of watts (55 or 2.5)";
    QTest::newRow("a negative number") << "Lab A = -5 2"
                                       << "'-5' is not a number of watts (55 or 2.5)";
    QTest::newRow("more watts than a PC draws") << "Lab A = 20000 2"
                                                << "'20000' is not a number of watts (55 or 2.5)";
    QTest::newRow("more off than on") << "Lab A = 2 55"
                                      << "the watts off (55) are more than the watts on (2)";
    QTest::newRow("a price with a decimal comma") << "price = 0,30 EUR"
                                                  << "'0,30' is not a price (0.30)";
    // The capital P is still taken for the price, as the reason speaks of the price and not of a
    // missing group. badLines() has set the price already on its third line, so the form of a line
    // is judged before a repeat is.
    QTest::newRow("a price without its currency")
        << "Price = 0.30"
        << "expected the price of a kWh and its currency (0.30 EUR)";
    QTest::newRow("a currency with a digit") << "price = 0.30 E1"
                                             << "'E1' is not a currency (EUR, USD, €)";
    QTest::newRow("a group given twice") << "Lab B = 70 4"
                                         << "'Lab B' has its line already (line 2)";
    QTest::newRow("the default given twice") << "* = 40 1"
                                             << "'*' has its line already (line 1)";
    QTest::newRow("the price given twice") << "price = 0.25 USD"
                                           << "'price' has its line already (line 3)";
}

void TestEnergyFile::badLines()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    const QStringList groups{"Lab A", "Lab B"};
    // The row's line comes fourth, after lines that set *, Lab B and the price. Lab A follows it,
    // so a refused line for Lab A must not count as the group's line, or the fifth would be a
    // second problem.
    const EnergySettings settings = EnergyFile::parse(
        {"* = 48 1", "Lab B = 60 3", "price = 0.28 €", line, "Lab A = 65 4"}, &groups);
    QCOMPARE(settings.problems.size(), 1);
    QCOMPARE(settings.problems[0].line, 4);
    QCOMPARE(settings.problems[0].text, line);
    QCOMPARE(settings.problems[0].reason.english(), reason);
    // The good lines count, those after the bad one too.
    QCOMPARE(settings.defaults, (Watts{48, 1}));
    QCOMPARE(settings.wattsOf("Lab B"), (Watts{60, 3}));
    QCOMPARE(settings.wattsOf("Lab A"), (Watts{65, 4}));
    QCOMPARE(*settings.price, (EnergyPrice{0.28, "€"}));
    QCOMPARE(EnergyFile::problemLine(settings.problems[0]),
             QStringLiteral("data/energy.ini:4: ") + line + QStringLiteral(": ") + reason + u'.');
}

void TestEnergyFile::aFileThatCannotBeRead()
{
    DataFolder data;
    // Nothing writes to this pipe. The read must refuse it, and must not fall back to the defaults
    // as it does when the file is absent.
    QVERIFY(data.makeSpecial("data/energy.ini", DataFolder::Special::Fifo));
    const Expected<EnergySettings> read = EnergyFile::read();
    QVERIFY(!read);
    QCOMPARE(read.reason().english(), QStringLiteral("The energy settings could not be read: "
                                                     "data/energy.ini: File access denied"));
}

QTEST_GUILESS_MAIN(TestEnergyFile)
#include "TestEnergyFile.moc"
