// The Report window over the power histories of support/SavingsFixture.h,
// whose figures are worked out by hand there: the table per group and per
// PC as the report's logic makes it, the PCs left on with their outcome,
// the notes and energy.ini's lines, the chart (a series a group, the total
// in its title), Save As equal to the console's --format csv, Save Chart as
// PNG and SVG that load back, the named periods, a newer choice replacing
// one being read, and the keyboard. In the time zone Europe/Berlin.
#include "app/ReportWindow.h"
#include "app/SavingsChart.h"
#include "app/skins/SkinSheet.h"
#include "app/skins/SkinStyle.h"
#include "app/skins/Skins.h"
#include "console/ConsoleReport.h"
#include "report/SavingsTable.h"
#include "store/LineFile.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ModalAnswerer.h"
#include "support/SavingsFixture.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <ctime>

// Drives a real ReportWindow through its own widgets, found by object name, and checks what it
// shows and saves against hand-worked figures, the report logic and the console's output. Each
// test gets a fresh data folder, error recorder and window, and cleanup() fails it if an error was
// recorded. Many tests first call choose(), which sets group and dates and returns once the window
// has stopped reading, because reports arrive through the event loop. Tests of the picture or of
// focus must also show the window and wait until it is exposed or active. The skin test changes
// state of the whole program, so it has to stay the last slot.
class TestReportWindow : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs private slots in the order they are declared, this one once before the others,
    // so the order here is the order of the tests.
    void initTestCase();
    // Called before each test and, where a test has a _data() slot, before each of its rows, with
    // cleanup() after it. No row therefore sees files or choices left by another.
    void init();
    void cleanup();
    void tableIsTheReportsTable_data();
    void tableIsTheReportsTable();
    void leftOnNotesAndEnergyLines();
    void chartHasASeriesAGroupAndTheTotal();
    void saveAsWritesTheConsolesCsv();
    void saveChartWritesPngAndSvg_data();
    void saveChartWritesPngAndSvg();
    void namedPeriodsAskForTheirDays_data();
    void namedPeriodsAskForTheirDays();
    void aNewerChoiceReplacesTheOneBeingRead();
    void aFailedReportSaysWhy();
    void keyboardReachesEveryControl();
    // Last: it gives the program a skin, which stays.
    void chartWearsTheSkinInForce();

private:
    // Chooses the dates (and the group: empty for all) and waits for the report.
    void choose(const QString& first, const QString& last, const QString& group = {});
    // Searches all descendants by object name, so the test does not depend on how the window nests
    // its layouts. The result is null when no QTableWidget has that name.
    QTableWidget* table(const char* name) const
    {
        return m_window->findChild<QTableWidget*>(QLatin1String(name));
    }

    // The declaration order matters if cleanup() is left early by a failed comparison: members are
    // destroyed in reverse, so the window still goes before the recorder and the data folder it
    // works over.
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<ReportWindow> m_window;
};

namespace {

// Takes an ISO date such as "2026-10-25". Text in another form gives an invalid QDate, not an
// error.
QDate day(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The table's heading and rows as text, as SavingsTable::cells() gives them.
QList<QStringList> cellsOf(const QTableWidget* table)
{
    // Row 0 of the result is the heading, so table row r stands at r + 1 and last() is the Total
    // row where the table has one. Every column must have a header item.
    QList<QStringList> rows;
    QStringList heading;
    for (int c = 0; c < table->columnCount(); ++c)
        heading << table->horizontalHeaderItem(c)->text();
    rows << heading;
    for (int r = 0; r < table->rowCount(); ++r) {
        // A cell without an item counts as empty text, so a table that leaves a cell unset
        // compares equal to an expected "".
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c)
            row << (table->item(r, c) ? table->item(r, c)->text() : QString());
        rows << row;
    }
    return rows;
}

// The console's --report output for the same choice.
QByteArray consoleCsv(const QString& from, const QString& to, const QString& group)
{
    // Two temporary files keep anything written as an error out of the bytes that are compared.
    // tmpfile() deletes them when they are closed.
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const int exit = ConsoleReport::report(from, to, group, true, kSavingsNow, out, err);
    // The same stream is written first and read next; C requires a flush or a repositioning
    // between the two, and the rewind also puts the reading at the first byte.
    std::fflush(out);
    std::rewind(out);
    QByteArray bytes;
    char buffer[4096];
    // Reads blocks of up to 4096 bytes until fread returns 0, so output of any length is taken
    // whole, and as bytes: the line ends stay as they were written.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        bytes.append(buffer, qsizetype(n));
    std::fclose(out);
    std::fclose(err);
    // A failed report gives an empty array, so it cannot pass as equal to a file that has content.
    return exit == 0 ? bytes : QByteArray();
}

} // namespace

void TestReportWindow::initTestCase()
{
    // Day limits are local times, so the hours of a day depend on the zone. In Berlin the clocks
    // go back on 25 October 2026, which makes that day 25 hours long. The variable must be set
    // before tzset(), which reads it, and before a window works out any period.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
}

void TestReportWindow::init()
{
    // The folder and its history come first, so the window is built over finished files. The
    // window takes its clock as a function; a fixed time keeps "this week" and "last month" the
    // same whenever the tests run.
    m_data = std::make_unique<DataFolder>();
    writeSavingsFixture(*m_data);
    m_errors = std::make_unique<ErrorRecorder>();
    m_window = std::make_unique<ReportWindow>([] { return kSavingsNow; });
}

void TestReportWindow::cleanup()
{
    // The window goes first, while the recorder still listens and the files still exist, so an
    // error raised during its destruction is caught by the comparison below.
    m_window.reset();
    QCOMPARE(m_errors->texts(), QStringList());
    m_errors.reset();
    m_data.reset();
}

void TestReportWindow::choose(const QString& first, const QString& last, const QString& group)
{
    // The spy is made after refresh(), so it counts only signals that come once the choices below
    // begin.
    m_window->refresh();
    QSignalSpy shown(m_window.get(), &ReportWindow::reportShown);
    auto* groups = m_window->findChild<QComboBox*>(QStringLiteral("GroupChoice"));
    // Entry 0 stands for all groups. Others are found by the item's data, not its shown text; an
    // unknown group gives -1 and stops here, before an index of -1 could clear the combo box.
    const int index = group.isEmpty() ? 0 : groups->findData(group);
    QVERIFY(index >= 0);
    groups->setCurrentIndex(index);
    // Each of these changes can ask for a report of its own, with a period nobody wants, such as
    // the new first day with the old last day. That is why the checks below look at the request of
    // the report shown, not only at the fact that one came.
    m_window->findChild<QDateEdit*>(QStringLiteral("FromDate"))
        ->setDate(QDate::fromString(first, Qt::ISODate));
    m_window->findChild<QDateEdit*>(QStringLiteral("ToDate"))
        ->setDate(QDate::fromString(last, Qt::ISODate));
    // The report of the last choice comes, and none after it.
    QTRY_VERIFY(!m_window->reading());
    QVERIFY(shown.count() >= 1);
    QVERIFY(m_window->shownSavings().has_value());
    // The parentheses around SavingsPeriod{...} are needed: the preprocessor would otherwise take
    // the comma inside the braces as one between arguments of QCOMPARE.
    QCOMPARE(m_window->shownSavings()->request.period,
             (SavingsPeriod{QDate::fromString(first, Qt::ISODate),
                            QDate::fromString(last, Qt::ISODate)}));
    QCOMPARE(m_window->shownSavings()->request.group, group);
}

void TestReportWindow::tableIsTheReportsTable_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<QStringList>>("cells");
    // Lab A's 33.0 hours give 1.98 kWh, 0.06 kWh an hour; Lab B's 13.0 give 0.52, which is 0.04 an
    // hour. A kWh costs 0.20 EUR, so 1.98 kWh come to 0.396, shown as 0.40.
    QTest::newRow("every group over the weekend")
        << "2026-10-23"
        << "2026-10-25" << QString()
        << QList<QStringList>({{"Group", "PCs", "Hours off", "Nights left on", "kWh saved", "Cost"},
                               {"Lab A", "3", "33.0", "2", "1.98", "0.40 EUR"},
                               {"Lab B", "2", "13.0", "3", "0.52", "0.10 EUR"},
                               {"Total", "5", "46.0", "5", "2.50", "0.50 EUR"}});
    // The total is rounded from the unrounded sum, not added up from the rows: 0.28 + 0.00 + 0.11
    // would be 0.39, while 1.98 kWh at 0.20 give 0.396 and so 0.40. A change that adds shown
    // values fails here.
    QTest::newRow("one group PC by PC")
        << "2026-10-23"
        << "2026-10-25"
        << "Lab A"
        << QList<QStringList>({{"PC", "Hours off", "Nights left on", "kWh saved", "Cost"},
                               {"a1", "23.5", "0", "1.41", "0.28 EUR"},
                               {"a2", "0.0", "2", "0.00", "0.00 EUR"},
                               {"a3", "9.5", "0", "0.57", "0.11 EUR"},
                               {"Total", "33.0", "2", "1.98", "0.40 EUR"}});
    // Only hours within 24 October count, so Lab A falls from 33.0 to 9.5 and Lab B from 13.0 to
    // 8.0. The cost again comes from the sum: 0.89 x 0.20 = 0.178, shown as 0.18, though the rows
    // show 0.11 and 0.06.
    QTest::newRow("one day, intervals cut at its ends")
        << "2026-10-24"
        << "2026-10-24" << QString()
        << QList<QStringList>({{"Group", "PCs", "Hours off", "Nights left on", "kWh saved", "Cost"},
                               {"Lab A", "3", "9.5", "1", "0.57", "0.11 EUR"},
                               {"Lab B", "2", "8.0", "2", "0.32", "0.06 EUR"},
                               {"Total", "5", "17.5", "3", "0.89", "0.18 EUR"}});
}

void TestReportWindow::tableIsTheReportsTable()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, group);
    QFETCH(QList<QStringList>, cells);
    choose(first, last, group);
    // Compared with the literal cells first, so that an error shared by the window and
    // SavingsTable cannot hide behind their agreement.
    QCOMPARE(cellsOf(table("SavingsTable")), cells);
    // The logic's own table says the same.
    QCOMPARE(SavingsTable::cells(*m_window->shownSavings()), cells);
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("ReportTitle"))->text(),
             SavingsTable::title(*m_window->shownSavings()));
    // Every column whole even in a window made narrow: it stays wide enough.
    m_window->resize(300, 500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    for (const char* name : {"SavingsTable", "LeftOnTable"}) {
        // A header no longer than the viewport means that no column is cut off or needs sideways
        // scrolling. The message names the table that failed.
        QTableWidget* shown = table(name);
        QVERIFY2(shown->horizontalHeader()->length() <= shown->viewport()->width(), name);
    }
}

void TestReportWindow::leftOnNotesAndEnergyLines()
{
    choose("2026-10-23", "2026-10-25");
    // These nights add up to the 5 of the table's Total row: 2 for a2, 2 for b1 and 1 for b2. PCs
    // with no such night, a1 and a3, are not listed. A PC without a kept outcome still has its
    // row, with an empty time.
    QCOMPARE(cellsOf(table("LeftOnTable")),
             QList<QStringList>({{"PC", "Group", "Nights left on", "Last outcome", "When"},
                                 {"a2", "Lab A", "2", "Accepted", "2026-10-24 22:00"},
                                 {"b1", "Lab B", "2", "Failed", "2026-10-24 22:00"},
                                 {"b2", "Lab B", "1", "none kept", ""}}));
    auto* notes = m_window->findChild<QLabel*>(QStringLiteral("ReportNotes"));
    // The label holds one note a line, so splitting it at the line breaks must give back the
    // logic's list, in its order.
    QCOMPARE(notes->text().split(u'\n'), SavingsTable::notes(*m_window->shownSavings()));
    QVERIFY(notes->text().contains(QStringLiteral("a3 in Lab A is first seen at")));
    auto* problems = m_window->findChild<QListWidget*>(QStringLiteral("EnergyProblems"));
    QCOMPARE(problems->count(), 1);
    QCOMPARE(problems->item(0)->text(),
             QStringLiteral("data/energy.ini line 5: Lab C = 60 2 (there is no group 'Lab C')"));
    // isHidden() rather than !isVisible(), because the window is not shown in this test: a child
    // of an unshown window is never visible, but it is hidden only when told to be.
    QVERIFY(!problems->isHidden());
}

void TestReportWindow::chartHasASeriesAGroupAndTheTotal()
{
    choose("2026-10-23", "2026-10-25");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    SavingsChart* chart = m_window->chart();
    QCOMPARE(chart->chart()->title(), QStringLiteral("kWh saved per day: 2.50 kWh in all"));
    const QList<QAbstractSeries*> series = chart->chart()->series();
    QCOMPARE(series.size(), 1);
    // The cast is unchecked, so it relies on the chart's one series being a stacked bar series. In
    // it each group is a bar set, with one value for each day of the period.
    const QList<QBarSet*> sets = static_cast<QStackedBarSeries*>(series[0])->barSets();
    QCOMPARE(sets.size(), 2);
    QCOMPARE(sets[0]->label(), QStringLiteral("Lab A"));
    QCOMPARE(sets[1]->label(), QStringLiteral("Lab B"));
    QCOMPARE(sets[0]->count(), 3);
    // Values are ordered by day, so index 2 is 25 October and index 1 the 24th. Lab B's 0.32 is
    // the figure of the one-day table above, and Lab A's 1.29 is 21.5 hours at 0.06 kWh. The chart
    // holds unrounded values, hence the tolerance of half a hundredth.
    QVERIFY(qAbs(sets[0]->at(2) - 1.29) < 0.005);
    QVERIFY(qAbs(sets[1]->at(1) - 0.32) < 0.005);
    QVERIFY(sets[0]->color() != sets[1]->color());

    // Drawn offscreen: both groups' colours are in the picture.
    const QImage picture = chart->grab().toImage();
    bool seen[2] = {false, false};
    // Looks for a pixel with exactly the set's colour. The inside of a bar gives one, while
    // smoothed edges alone may not.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            for (int s = 0; s < 2; ++s)
                seen[s] = seen[s] || picture.pixel(x, y) == sets[s]->color().rgb();
    QVERIFY(seen[0] && seen[1]);

    // One group: its series alone.
    choose("2026-10-23", "2026-10-25", QStringLiteral("Lab B"));
    // The same chart object is asked again: a new choice changes its content and does not replace
    // the widget. The total in the title follows the group, 0.52 instead of 2.50.
    QCOMPARE(chart->chart()->title(), QStringLiteral("kWh saved per day: 0.52 kWh in all"));
    QCOMPARE(static_cast<QStackedBarSeries*>(chart->chart()->series().value(0))->count(), 1);
}

void TestReportWindow::saveAsWritesTheConsolesCsv()
{
    choose("2026-10-23", "2026-10-25", QStringLiteral("Lab A"));
    const QString target = m_data->path("saved/weekend");
    QDir().mkpath(m_data->path("saved"));
    // The answerer must exist before the click, since the modal dialog takes over until it is
    // closed. Returning false leaves a modal widget that is not the file dialog unanswered.
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
        // accept() is protected in QFileDialog, so it is called by name. Queued, it runs after
        // this function has returned and not from inside it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    });
    m_window->findChild<QPushButton*>(QStringLiteral("SaveAs"))->click();
    QVERIFY(answerer.answered());
    // The name was given without a suffix, so finding the file under .csv also shows that the
    // suffix was added.
    const QByteArray saved = LineFile::readBytes(target + QStringLiteral(".csv"));
    QCOMPARE(saved, consoleCsv(QStringLiteral("2026-10-23"), QStringLiteral("2026-10-25"),
                               QStringLiteral("Lab A")));
    // A literal row beside the comparison: two equal but wrong outputs, or two empty ones, would
    // otherwise pass.
    QVERIFY(saved.contains("Lab A,a1,1,23.5,0,1.41,0.28,EUR\r\n"));
}

void TestReportWindow::saveChartWritesPngAndSvg_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("PNG, the first kind") << 0 << "png";
    QTest::newRow("SVG when chosen") << 1 << "svg";
}

void TestReportWindow::saveChartWritesPngAndSvg()
{
    QFETCH(int, filter);
    QFETCH(QString, suffix);
    choose("2026-10-23", "2026-10-25");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString target = m_data->path("chart");
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        dialog->selectNameFilter(dialog->nameFilters().value(filter));
        // selectNameFilter() does not emit filterSelected, which Qt keeps for a user's choice. It
        // is emitted by hand so that whatever the window ties to that signal runs as it would for
        // a user.
        emit dialog->filterSelected(dialog->nameFilters().value(filter));
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    });
    m_window->findChild<QPushButton*>(QStringLiteral("SaveChart"))->click();
    QVERIFY(answerer.answered());
    const QString saved = target + u'.' + suffix;
    QVERIFY2(m_data->exists(QStringLiteral("chart.") + suffix), qPrintable(saved));
    // Both formats are measured against the widget as it is on screen: the PNG by its pixels, the
    // SVG by its view box.
    const QSize size = m_window->chart()->size();
    if (suffix == u"png") {
        const QImage image(saved);
        QCOMPARE(image.size(), size);
        // Not blank: the groups' colours are drawn.
        const auto sets =
            static_cast<QStackedBarSeries*>(m_window->chart()->chart()->series()[0])->barSets();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixel(x, y) == sets[0]->color().rgb();
        QVERIFY(drawn);
    } else {
        QSvgRenderer svg(saved);
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), size));
        // The title must be in the SVG as text and in one piece; a title drawn as outlines would
        // not be found.
        QVERIFY(LineFile::readBytes(saved).contains("kWh saved per day: 2.50 kWh in all"));
    }
}

void TestReportWindow::namedPeriodsAskForTheirDays_data()
{
    // kSavingsNow is Sunday 2026-10-25 in Berlin; under the test's en_US
    // locale a week begins on Sunday.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // With Sunday as first day, this week has only begun on the 25th, and last week runs from the
    // 18th to the 24th. With a week from Monday the first row would be 19 to 25 October, so these
    // figures hold only under that locale.
    QTest::newRow("this week so far: today") << 0 << day("2026-10-25") << day("2026-10-25");
    QTest::newRow("last week whole") << 1 << day("2026-10-18") << day("2026-10-24");
    QTest::newRow("this month so far") << 2 << day("2026-10-01") << day("2026-10-25");
    QTest::newRow("last month whole") << 3 << day("2026-09-01") << day("2026-09-30");
}

void TestReportWindow::namedPeriodsAskForTheirDays()
{
    QFETCH(int, choice);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    m_window->refresh();
    QTRY_VERIFY(!m_window->reading());
    auto* period = m_window->findChild<QComboBox*>(QStringLiteral("PeriodChoice"));
    period->setFocus();
    // The user's choice, from the keyboard: Home, then Down to the row.
    QTest::keyClick(period, Qt::Key_Home);
    for (int i = 0; i < choice; ++i)
        QTest::keyClick(period, Qt::Key_Down);
    QTRY_VERIFY(!m_window->reading());
    QCOMPARE(m_window->shownSavings()->request.period, (SavingsPeriod{first, last}));
    QCOMPARE(m_window->findChild<QDateEdit*>(QStringLiteral("FromDate"))->date(), first);
    QCOMPARE(m_window->findChild<QDateEdit*>(QStringLiteral("ToDate"))->date(), last);
    // Filling in the two dates from the named period must not move the chooser to another row.
    QCOMPARE(period->currentIndex(), choice);
}

void TestReportWindow::aNewerChoiceReplacesTheOneBeingRead()
{
    m_window->refresh();
    QSignalSpy shown(m_window.get(), &ReportWindow::reportShown);
    // Three choices at once: the first is read, the second waits and is
    // replaced by the third, and only the third's report is shown.
    auto* to = m_window->findChild<QDateEdit*>(QStringLiteral("ToDate"));
    m_window->findChild<QDateEdit*>(QStringLiteral("FromDate"))->setDate(day("2026-10-23"));
    to->setDate(day("2026-10-24"));
    // No event loop runs between these changes, so the first reading cannot have been delivered
    // yet and the next change is sure to meet it under way.
    QVERIFY(m_window->reading());
    to->setDate(day("2026-10-25"));
    QTRY_VERIFY(!m_window->reading());
    // A single signal for three changes: a report that has been overtaken is dropped without being
    // announced.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(m_window->shownSavings()->request.period,
             (SavingsPeriod{day("2026-10-23"), day("2026-10-25")}));
    // Column 4 of the Total row is kWh saved. A report that ended on the 24th would lack the 1.29
    // kWh Lab A saved on the 25th and could not reach 2.50.
    QCOMPARE(cellsOf(table("SavingsTable")).last().value(4), QStringLiteral("2.50"));
}

void TestReportWindow::aFailedReportSaysWhy()
{
    choose("2026-10-23", "2026-10-25");
    // A period that ends before it begins is refused before any reading.
    m_window->findChild<QDateEdit*>(QStringLiteral("FromDate"))->setDate(day("2026-10-26"));
    auto* message = m_window->findChild<QLabel*>(QStringLiteral("ReportMessage"));
    // Checked without waiting: the refusal comes within the setDate() call itself, as no file is
    // read for it.
    QCOMPARE(message->text(), QStringLiteral("No report: the period ends before it begins."));
    QVERIFY(!m_window->reading());
    // The report of the dates before is not offered to save as theirs.
    QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("SaveAs"))->isEnabled());
    QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("SaveChart"))->isEnabled());
    // A history that cannot be read: the window says why, and offers no
    // Save As of a report it no longer shows.
    m_data->makeSpecial(QStringLiteral("data/power-history.csv"), DataFolder::Special::Directory);
    m_window->findChild<QDateEdit*>(QStringLiteral("FromDate"))->setDate(day("2026-10-23"));
    QTRY_VERIFY(!m_window->reading());
    QVERIFY2(message->text().startsWith(
                 QStringLiteral("No report: The power history could not be read: ")),
             qPrintable(message->text()));
    // The old report is dropped as well, not just covered by the message, so the table has no rows
    // left.
    QVERIFY(!m_window->shownSavings());
    QCOMPARE(table("SavingsTable")->rowCount(), 0);
    QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("SaveAs"))->isEnabled());
    QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("SaveChart"))->isEnabled());
}

void TestReportWindow::keyboardReachesEveryControl()
{
    choose("2026-10-23", "2026-10-25");
    m_window->show();
    // Keyboard focus belongs to the active window; without activation focusWidget() could be null
    // in the loop below.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Tab goes through every control, in the order they stand, and back to
    // the first; in a date it first steps through the year, month and day.
    const QStringList expected{"PeriodChoice", "FromDate",    "ToDate",       "GroupChoice",
                               "SavingsTable", "LeftOnTable", "SavingsChart", "EnergyProblems",
                               "SaveAs",       "SaveChart",   "Close",        "PeriodChoice"};
    auto* period = m_window->findChild<QComboBox*>(QStringLiteral("PeriodChoice"));
    period->setFocus();
    QStringList visited;
    // The limit of 40 presses ends the loop if a control keeps the focus. The twelve stops need a
    // few more than twelve presses, as a date takes one for each of its sections.
    for (int i = 0; i < 40 && visited.size() < expected.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // A date's field is its edit's; the Close button has no name of its own.
        if (qobject_cast<QDateEdit*>(focus->parentWidget()))
            focus = focus->parentWidget();
        const auto* button = qobject_cast<QPushButton*>(focus);
        const QString name =
            button && focus->objectName().isEmpty() ? QStringLiteral("Close") : focus->objectName();
        // Successive stops under one name are written down once, so the sections of a date make a
        // single entry. Coming back to PeriodChoice later is still noted, which closes the round.
        if (visited.isEmpty() || visited.last() != name)
            visited << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);

    // Each field's label takes it there with Alt and its letter.
    QTest::keyClick(m_window.get(), Qt::Key_G, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("GroupChoice"));
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::AltModifier);
    auto* from = m_window->findChild<QDateEdit*>(QStringLiteral("FromDate"));
    QVERIFY(QApplication::focusWidget() == from ||
            QApplication::focusWidget()->parentWidget() == from);

    // Escape closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
}

void TestReportWindow::chartWearsTheSkinInForce()
{
    Skins::apply(Skins::names().first());
    choose("2026-10-23", "2026-10-25");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    SavingsChart* chart = m_window->chart();
    // The expected colours are read from each skin's own sheet, so a skin added to names() is
    // tested without a change here.
    for (const QString& skin : Skins::names()) {
        // As Tools > Skin does, with the window open.
        Skins::change(skin);
        const SkinSheet sheet(Skins::styleSheet(skin));
        const QColor plot =
            sheet.colour(QStringLiteral("QTableView"), QStringLiteral("background"));
        const QColor text = sheet.colour(QStringLiteral("QWidget"), QStringLiteral("color"));
        // Drawn again once the window has the new sheet.
        QTRY_VERIFY(chart->chart()->titleBrush().color().rgb() == text.rgb() &&
                    chart->chart()->plotAreaBackgroundBrush().color().rgb() == plot.rgb());
        QCOMPARE(chart->chart()->legend()->labelColor().rgb(), text.rgb());
        // Each group's bars stand out from the plot, and from each other.
        const auto sets = static_cast<QStackedBarSeries*>(chart->chart()->series()[0])->barSets();
        QVERIFY2(Skins::contrast(sets[0]->color(), plot) >= 3.0, qPrintable(skin));
        QVERIFY2(Skins::contrast(sets[1]->color(), plot) >= 3.0, qPrintable(skin));
        QVERIFY(sets[0]->color().rgb() != sets[1]->color().rgb());
        // And so they are drawn.
        const QImage picture = chart->grab().toImage();
        int plotPixels = 0, barPixels = 0;
        // Every second pixel in both directions is looked at, a quarter of the picture, so 1000
        // hits stand for about 4000 pixels of plot and 20 for about 80 of bar. A true comparison
        // adds 1.
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2) {
                plotPixels += picture.pixel(x, y) == plot.rgb();
                barPixels += picture.pixel(x, y) == sets[1]->color().rgb();
            }
        QVERIFY2(plotPixels > 1000 && barPixels > 20, qPrintable(skin));
    }
}

// Makes the application object and runs the slots. The .moc file is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestReportWindow)
#include "TestReportWindow.moc"
