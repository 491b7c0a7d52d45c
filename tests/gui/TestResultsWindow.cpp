// The Results window an admin acts on: its summary line, the outcome filter
// and the search, Copy of the selection, Save As through the real file
// dialog, a row shown whole with its command line, the history chooser and
// outcome colours that read on light and dark palettes.
#include "app/ResultsWindow.h"
#include "schedule/ScheduleRuns.h"
#include "store/LineFile.h"
#include "store/ResultsHistory.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// Feeds a ResultsWindow with run results built in memory and checks what a user gets from it:
// rows, summary, note, clipboard, saved file, row details and colours. For each test init() builds
// the same five-row run and hands the window a plain pointer to it, so a RunResults must outlive
// its use by the window. Tests work the window's own controls and read back the table's model,
// which holds the rows left by filter and search. Modal dialogs are answered by a ModalAnswerer
// set up before the action that opens them. The command line test needs no window: it follows a
// row's action into records and back. Declaring RowAction as a metatype lets it be a column of
// test data.
Q_DECLARE_METATYPE(RowAction)

class TestResultsWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void summaryCountsTheOutcomes();
    void summaryAndNoteSayWhatTheResultsAre_data();
    void summaryAndNoteSayWhatTheResultsAre();
    void filterAndSearchChooseRows_data();
    void filterAndSearchChooseRows();
    void copyTakesTheSelection();
    void saveAsWritesResultsCsv();
    void aRowShowsWholeWithItsCommandLine();
    void commandLines_data();
    void commandLines();
    void historyChooserShowsKeptResults();
    void outcomeColoursReadOnEveryBase();

private:
    QStringList shownPcs() const;

    // Destroyed in reverse order, so the window goes before the results it points to and the
    // results before the recorder and the folder, as in cleanup().
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<RunResults> m_results;
    std::unique_ptr<ResultsWindow> m_window;
};

namespace {

// Four seconds past the minute: the outcomes below come at 22:00:04 to 22:00:07, all within the
// 22:00 that the summary shows.
const QDateTime kAt(QDate(2026, 12, 18), QTime(22, 0, 4));

// Lab A: a1 accepted, a2 failed; Lab B: b1 not started, b2 accepted, lab9
// still waiting.
std::unique_ptr<RunResults> mixedRun()
{
    // Rows are numbered as they are added, 0 for a1 to 4 for lab9, and tests use these numbers
    // directly. A row added in between would change what they mean.
    auto results = std::make_unique<RunResults>();
    const auto row = [&](const char* group, const char* pc, Outcome outcome, int second) {
        ToolCommandLine::Order order;
        order.delaySeconds = 45;
        const int index = results->add(group, pc, RowAction::of(order));
        // A waiting row is added but gets no outcome. The others get a detail with a line break in
        // it, which tells Copy, where it must become a space, from the row's own dialog, where it
        // must stay.
        if (outcome != Outcome::Waiting)
            results->arrive(index, {outcome, QString(pc) + QStringLiteral(": said so\nat length")},
                            kAt.addSecs(second));
    };
    row("Lab A", "a1", Outcome::Accepted, 1);
    row("Lab A", "a2", Outcome::Failed, 2);
    row("Lab B", "b1", Outcome::NotStarted, 0);
    row("Lab B", "b2", Outcome::Accepted, 3);
    row("Lab B", "lab9", Outcome::Waiting, 0);
    // The walk is ended although lab9 still waits; its outcome may arrive afterwards, as the
    // summary test has it do.
    results->endWalk();
    return results;
}

} // namespace

void TestResultsWindow::init()
{
    m_data = std::make_unique<DataFolder>();
    m_errors = std::make_unique<ErrorRecorder>();
    m_results = mixedRun();
    m_window = std::make_unique<ResultsWindow>();
    // The window is given a pointer while m_results keeps the ownership. It is shown because tests
    // ask isVisible(), which is false for the children of an unshown window.
    m_window->setResults(m_results.get());
    m_window->show();
}

void TestResultsWindow::cleanup()
{
    // Window first, since it points to the results; then the results; and only then the check, so
    // that errors raised while either is destroyed are counted.
    m_window.reset();
    m_results.reset();
    QCOMPARE(m_errors->texts(), QStringList());
    m_errors.reset();
    m_data.reset();
}

QStringList TestResultsWindow::shownPcs() const
{
    QStringList pcs;
    // The table's model is the filtered one, so this gives the PCs in the order and number a user
    // sees, not those of the whole run.
    const QAbstractItemModel* shown = m_window->table()->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        pcs << shown->index(row, ResultsModel::PcColumn).data().toString();
    return pcs;
}

void TestResultsWindow::summaryCountsTheOutcomes()
{
    auto* summary = m_window->findChild<QLabel*>(QStringLiteral("Summary"));
    QVERIFY(summary->isVisible());
    // The run's time is that of its first outcome.
    QCOMPARE(summary->text(),
             QStringLiteral("Run of Fri 18 Dec 2026 22:00: 2 accepted, 1 failed, 1 not started, "
                            "1 waiting"));
    // Row 4 is lab9. The window is not given the results again, so the summary has to follow the
    // arrival by itself. With nobody waiting that part of the line goes away instead of reading "0
    // waiting".
    m_results->arrive(4, {Outcome::Accepted, "lab9: yes"}, kAt.addSecs(9));
    QCOMPARE(summary->text(),
             QStringLiteral("Run of Fri 18 Dec 2026 22:00: 3 accepted, 1 failed, 1 not started"));
}

void TestResultsWindow::summaryAndNoteSayWhatTheResultsAre_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("note");
    QTest::newRow("a run") << "run"
                           << "Run of Fri 18 Dec 2026 22:00: 1 accepted" << QString();
    QTest::newRow("a check") << "check"
                             << "Check of Fri 18 Dec 2026 22:00: 1 accepted"
                             << "The check before a run: nothing was powered down.";
    // Slots that passed while the program was not running are runs that did
    // not start, not a check.
    QTest::newRow("missed slots of the schedule")
        << "missed"
        << "Run of Fri 18 Dec 2026 22:00: 1 not started"
        << "Runs of the schedule that were missed: nothing was started.";
}

void TestResultsWindow::summaryAndNoteSayWhatTheResultsAre()
{
    QFETCH(QString, kind);
    QFETCH(QString, summary);
    QFETCH(QString, note);
    std::unique_ptr<RunResults> results;
    // missedResults() returns a plain pointer, which the unique_ptr takes over. The slot's moment
    // is kAt less 4 seconds, 22:00:00, in keeping with the 22:00 of its time.
    if (kind == u"missed") {
        results.reset(ScheduleRuns::missedResults(
            {ScheduleSlot{QDate(2026, 12, 18), QTime(22, 0), QStringLiteral("Lab A"),
                          ScheduleAction::PowerOff, kAt.addSecs(-4)}}));
    } else {
        results = std::make_unique<RunResults>();
        // The only difference between the two kinds here: results that cannot be retried are named
        // a check and get the note, while retryable ones are a run without a note.
        results->setRetryable(kind == u"run");
        const int row = results->add("Lab A", "a1", QStringLiteral("Power off now"));
        results->arrive(row, {Outcome::Accepted, QStringLiteral("a1: yes")}, kAt);
        results->endWalk();
    }
    m_window->setResults(results.get());
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("Summary"))->text(), summary);
    auto* shownNote = m_window->findChild<QLabel*>(QStringLiteral("Note"));
    // A hidden label counts as no note, whatever text it may still hold.
    QCOMPARE(shownNote->isVisible() ? shownNote->text() : QString(), note);
    // The local results end with this function, so the window is given the fixture's again before
    // its pointer would dangle.
    m_window->setResults(m_results.get());
}

void TestResultsWindow::filterAndSearchChooseRows_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("pcs");
    QTest::newRow("everything") << "All outcomes"
                                << "" << QStringList{"a1", "a2", "b1", "b2", "lab9"};
    // "Failed only" is wider than the outcome Failed: b1, which was not started, belongs to it,
    // and lab9, still waiting, does not.
    QTest::newRow("failed only takes every failure") << "Failed only"
                                                     << "" << QStringList{"a2", "b1"};
    QTest::newRow("one outcome") << "Accepted"
                                 << "" << QStringList{"a1", "b2"};
    // lab9 is found through its group, Lab B, as its own name does not contain "lab b".
    QTest::newRow("search matches a group, in any case")
        << "All outcomes"
        << "lab b" << QStringList{"b1", "b2", "lab9"};
    QTest::newRow("search matches a PC") << "All outcomes"
                                         << "LAB9" << QStringList{"lab9"};
    QTest::newRow("filter and search together") << "Failed only"
                                                << "lab a" << QStringList{"a2"};
    // Each arrived row has "said" in its detail, so a search that took in that column would give
    // four rows here instead of none.
    QTest::newRow("the detail is not searched") << "All outcomes"
                                                << "said" << QStringList{};
}

void TestResultsWindow::filterAndSearchChooseRows()
{
    QFETCH(QString, outcome);
    QFETCH(QString, search);
    QFETCH(QStringList, pcs);
    auto* filter = m_window->findChild<QComboBox*>(QStringLiteral("Filter"));
    const int index = filter->findText(outcome);
    // findText() gives -1 for an entry that does not exist; stopping here keeps a renamed entry
    // from clearing the filter and failing later for an unclear reason.
    QVERIFY(index >= 0);
    filter->setCurrentIndex(index);
    // Typed key by key as a user would, so the rows are filtered at each letter and only the last
    // state is compared. An empty search types nothing.
    QTest::keyClicks(m_window->findChild<QLineEdit*>(QStringLiteral("Search")), search);
    QCOMPARE(shownPcs(), pcs);
}

void TestResultsWindow::copyTakesTheSelection()
{
    QTableView* table = m_window->table();
    // Nothing is filtered yet, so row 3 is b2, the fourth added.
    table->selectRow(3);
    m_window->findChild<QPushButton*>(QStringLiteral("Copy"))->click();
    QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    // Heading and one row. Were the line break in the detail copied as it is, the split would give
    // three lines.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Group\tPC\tAction\tOutcome\tDetail\tTime\tTries"));
    // The comparison stops at the tab before the time, leaving the last two columns open.
    QVERIFY2(lines[1].startsWith(
                 QStringLiteral("Lab B\tb2\tPower off in 45 s\tAccepted\tb2: said so at length\t")),
             qPrintable(lines[1]));

    m_window->findChild<QPushButton*>(QStringLiteral("CopyAll"))->click();
    lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    // The heading and all five rows, though only one is selected.
    QCOMPARE(lines.size(), 6);
}

void TestResultsWindow::saveAsWritesResultsCsv()
{
    // Save As writes every row, whatever is filtered.
    auto* filter = m_window->findChild<QComboBox*>(QStringLiteral("Filter"));
    filter->setCurrentIndex(filter->findText(QStringLiteral("Failed only")));
    // No suffix and a space in the name: the window must add .csv and take the path as it stands.
    const QString target = m_data->path("saved/lab run");
    QDir().mkpath(m_data->path("saved"));
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        // The name typed into the dialog's own field, which its accept() reads.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
        // Queued so that the dialog closes after this function has returned; by name because
        // accept() is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    });
    m_window->findChild<QPushButton*>(QStringLiteral("SaveAs"))->click();
    QVERIFY(answerer.answered());
    // records() covers all five rows, while the filter leaves only a2 and b1 on show.
    QCOMPARE(LineFile::readBytes(target + QStringLiteral(".csv")),
             ResultsFile::toBytes(m_results->records()));
}

void TestResultsWindow::aRowShowsWholeWithItsCommandLine()
{
    QTableView* table = m_window->table();
    table->setFocus();
    // Return acts on the current row, so row 1, a2, is made current and the table given the focus
    // first.
    table->setCurrentIndex(table->model()->index(1, ResultsModel::GroupColumn));
    QString shown;
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* text = modal->findChild<QPlainTextEdit*>(QStringLiteral("RowText"));
        // The dialog is known by its RowText field; another modal widget without one is left
        // unanswered. The text is taken before Escape, as the dialog may be gone afterwards.
        if (!text)
            return false;
        shown = text->toPlainText();
        QTest::keyClick(modal, Qt::Key_Escape);
        return true;
    });
    // This key press opens the modal dialog, so the answerer has to be in place before it.
    QTest::keyClick(table, Qt::Key_Return);
    QVERIFY(answerer.answered());
    QVERIFY2(shown.contains(QStringLiteral("PC: a2\n")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("a2: said so\nat length")), qPrintable(shown));
    // The 45 is the delay mixedRun() gave each order, the same that the Action column words as
    // "Power off in 45 s". In the C++ literal four backslashes stand for two.
    QVERIFY2(shown.contains(QStringLiteral("data/poweroff -f -k -t 45 '\\\\a2'")),
             qPrintable(shown));
}

void TestResultsWindow::commandLines_data()
{
    QTest::addColumn<RowAction>("asked");
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("words"); // the Action column, also in results.csv
    // Read back from results.csv, which keeps no message; empty: as line.
    QTest::addColumn<QString>("restored");
    // Only action and delay are set, so these rows also show what the other fields of an order
    // give by default, for instance the -f in each of them.
    const auto order = [](PowerAction action, qint64 seconds) {
        ToolCommandLine::Order made;
        made.action = action;
        made.delaySeconds = seconds;
        return RowAction::of(made);
    };
    ToolCommandLine::Order abort;
    abort.abort = true;
    ToolCommandLine::Order wake;
    wake.wakeUp = true;
    QTest::newRow("power off now") << order(PowerAction::PowerOff, 0) << "lab01"
                                   << "data/poweroff -f -k -t 0 '\\\\lab01'"
                                   << "Power off now"
                                   << "";
    // Words and command line differ in what they keep: the Action text has the 120 seconds as "2
    // min" but nothing of the message, so the line made after reading back lacks -m and its text.
    ToolCommandLine::Order told;
    told.delaySeconds = 120;
    told.messageOn = true;
    told.message = QStringLiteral("Save your work");
    QTest::newRow("power off with a message")
        << RowAction::of(told) << "lab01"
        << "data/poweroff -f -k -t 120 -m 'Save your work' '\\\\lab01'"
        << "Power off in 2 min"
        << "data/poweroff -f -k -t 120 '\\\\lab01'";
    // Whole minutes are worded as minutes, 300 as "5 min" and 900 as "15 min", while 45 stays in
    // seconds and 0 becomes "now". The option -t is in seconds throughout.
    QTest::newRow("power off in minutes") << order(PowerAction::PowerOff, 300) << "lab01"
                                          << "data/poweroff -f -k -t 300 '\\\\lab01'"
                                          << "Power off in 5 min"
                                          << "";
    QTest::newRow("restart in seconds") << order(PowerAction::Restart, 45) << "lab01"
                                        << "data/poweroff -f -r -t 45 '\\\\lab01'"
                                        << "Restart in 45 s"
                                        << "";
    QTest::newRow("sleep now") << order(PowerAction::Sleep, 0) << "lab01"
                               << "data/poweroff -f -s -t 0 '\\\\lab01'"
                               << "Sleep now"
                               << "";
    QTest::newRow("log off in minutes") << order(PowerAction::LogOff, 900) << "lab01"
                                        << "data/poweroff -f -l -t 900 '\\\\lab01'"
                                        << "Log off in 15 min"
                                        << "";
    QTest::newRow("abort") << RowAction::of(abort) << "lab01"
                           << "data/poweroff -a '\\\\lab01'"
                           << "Abort"
                           << "";
    QTest::newRow("power on") << RowAction::of(wake) << "lab01"
                              << "data/poweroff -w '\\\\lab01'"
                              << "Power on"
                              << "";
    QTest::newRow("check") << RowAction::check() << "lab01"
                           << "data/poweroff -c '\\\\lab01'"
                           << "Check"
                           << "";
    // A name that starts with '-' would be read by a tool as an option. No line is made for it;
    // the reason stands in its place, while the action keeps its word.
    QTest::newRow("a refused name has none") << RowAction::check() << "-oProxyCommand=x"
                                             << "None: PC name starts with '-'"
                                             << "Check"
                                             << "";
    // A default RowAction names no action: its words are empty and no tool belongs to it.
    QTest::newRow("a missed slot of the schedule has none")
        << RowAction() << ""
        << "None: no tool is started for this action"
        << ""
        << "";
}

// A row's command line is its own action's, from the values on the row; the
// same once its words have been kept in results.csv and read back.
void TestResultsWindow::commandLines()
{
    QFETCH(RowAction, asked);
    QFETCH(QString, pc);
    QFETCH(QString, line);
    QFETCH(QString, words);
    QFETCH(QString, restored);
    RunResults live;
    live.add(QStringLiteral("Lab A"), pc, asked);
    // The words are checked in English because they are what is kept: the action is worked out
    // again from them when the records are read.
    QCOMPARE(live.rows().at(0).action.english(), words);
    QCOMPARE(ResultsWindow::commandLineText(live.rows().at(0)), line);
    // fromRecords() hands over a new object, owned here. Going through records() and back stands
    // for writing results.csv and loading it, without a file.
    const std::unique_ptr<RunResults> read(RunResults::fromRecords(live.records()));
    // Equality is asked only where nothing is lost. The order with a message comes back without
    // it, so only its command line is compared, with restored.
    if (restored.isEmpty())
        QCOMPARE(read->rows().at(0).asked, asked);
    QCOMPARE(ResultsWindow::commandLineText(read->rows().at(0)),
             restored.isEmpty() ? line : restored);
    ResultsModel model;
    model.setResults(read.get());
    QCOMPARE(model.index(0, ResultsModel::ActionColumn).data().toString(), words);
}

void TestResultsWindow::historyChooserShowsKeptResults()
{
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
    // With <= one more than the limit is added, on 1 December to 21 December, so the oldest must
    // be dropped. The last one, number 20, is the only check.
    for (int i = 0; i <= ResultsHistory::kKept; ++i)
        ResultsHistory::add(i == 20 ? ResultsHistory::Kind::Check : ResultsHistory::Kind::Run,
                            {{"Lab", QStringLiteral("pc%1").arg(i), "Check", "Ready", "ready",
                              start.addDays(i).toString(Qt::ISODate), 1}},
                            start.addDays(i));
    // The window was made before these results were added, so it is told to read the history
    // again.
    m_window->reloadHistory();
    auto* history = m_window->findChild<QComboBox*>(QStringLiteral("History"));
    // The last results, then the twenty kept, newest first; the first of
    // the twenty-one is gone.
    QCOMPARE(history->count(), 21);
    QCOMPARE(history->itemText(0), QStringLiteral("Last results"));
    QCOMPARE(history->itemText(1), QStringLiteral("Mon 21 Dec 2026 08:00:00 - Check"));
    // Entry 20 is number 1, from 2 December: number 0, from 1 December, has been dropped.
    QCOMPARE(history->itemText(20), QStringLiteral("Wed 2 Dec 2026 08:00:00 - Run"));

    history->setFocus();
    // One step down from "Last results" chooses the newest kept entry, which is pc20.
    QTest::keyClick(history, Qt::Key_Down);
    QCOMPARE(history->currentIndex(), 1);
    QCOMPARE(shownPcs(), QStringList{"pc20"});
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("Summary"))->text(),
             QStringLiteral("Check of Mon 21 Dec 2026 08:00: 1 ready"));
    QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("RetryFailed"))->isEnabled());

    // New results of a run come in place of the kept ones.
    m_window->setResults(m_results.get());
    // The chooser must leave the kept entry too, or it would name old results above new rows.
    QCOMPARE(history->currentIndex(), 0);
    QCOMPARE(shownPcs().size(), 5);
}

void TestResultsWindow::outcomeColoursReadOnEveryBase()
{
    for (const bool dark : {false, true}) {
        // Starts from the window's palette and changes just the two colours that matter, once for
        // a light and once for a dark base.
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Base, dark ? QColor(20, 20, 24) : QColor(255, 255, 250));
        palette.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
        // Set on the table alone, so the outcome colours have to follow the palette of the view
        // they are drawn in.
        m_window->table()->setPalette(palette);
        const QAbstractItemModel* shown = m_window->table()->model();
        // Asks the model for the colour it gives the view. Rows 0, 1 and 2 are a1 accepted, a2
        // failed and b1 not started.
        const auto colour = [&](int row) {
            return shown->index(row, ResultsModel::OutcomeColumn)
                .data(Qt::ForegroundRole)
                .value<QBrush>()
                .color();
        };
        const QColor accepted = colour(0);
        const QColor failed = colour(1);
        QVERIFY(accepted != failed);
        QCOMPARE(colour(2), failed); // not started is a failure too
        const qreal base = palette.color(QPalette::Base).lightnessF();
        // The dark base has a lightness of about 0.09 and the light one about 0.99, so colours
        // must lie above 0.49 on the first and below 0.59 on the second. A fixed bright or dark
        // colour fails on one of them.
        for (const QColor& c : {accepted, failed})
            QVERIFY2(std::abs(c.lightnessF() - base) > 0.4, qPrintable(c.name()));
        // An icon goes with the colour, so the outcome can be told without seeing the colour.
        QVERIFY(!shown->index(1, ResultsModel::OutcomeColumn)
                     .data(Qt::DecorationRole)
                     .value<QIcon>()
                     .isNull());
    }
}

QTEST_MAIN(TestResultsWindow)
#include "TestResultsWindow.moc"
