// The Report window.
#include "app/ReportWindow.h"

#include "app/SavingsChart.h"
#include "errors/ErrorReport.h"
#include "report/SavingsBars.h"
#include "report/SavingsPeriods.h"
#include "report/SavingsReader.h"
#include "report/SavingsTable.h"
#include "run/Outcome.h"
#include "run/ResultsModel.h"
#include "store/DataPaths.h"
#include "store/EnergyFile.h"
#include "store/LineFile.h"
#include "store/LocalText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What the period chooser offers beside the named periods.
constexpr int kDates = -1;

// Returns the widget with its own type, so that it can be created, named and assigned in one
// expression. Without an accessible name the widget keeps what Qt derives for it.
template <class T> T* named(T* widget, const char* name, const QString& accessible = {})
{
    widget->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty())
        widget->setAccessibleName(accessible);
    return widget;
}

// Fixed notation, never an exponent, with the decimal mark of the shown locale: 12.5 with 2 places
// gives 12.50, or 12,50 where the mark is a comma.
QString number(double value, int places)
{
    return LocalText::shownLocale().toString(value, 'f', places);
}

// The flags leave out editing but keep selection, so that rows can still be selected. The item has
// no owner until the caller hands it to a table with setItem().
QTableWidgetItem* cell(const QString& text, bool numeric, bool total = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (numeric)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (total) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
    }
    return item;
}

// Replaces the whole content of a table. numeric holds one flag per column, and a column beyond
// its end counts as text. With lastIsTotal the last of the rows is set in bold, so the caller must
// append the total after the others.
void setTable(QTableWidget* table, const QStringList& heading, const QList<QStringList>& rows,
              const QList<bool>& numeric, bool lastIsTotal)
{
    // clear() drops the items and headings but keeps the row and column counts, so both are set
    // again before anything is filled in.
    table->clear();
    table->setColumnCount(int(heading.size()));
    table->setRowCount(int(rows.size()));
    table->setHorizontalHeaderLabels(heading);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            table->setItem(r, c,
                           cell(rows[r][c], numeric.value(c), lastIsTotal && r == rows.size() - 1));
    // Every column whole, the cost's too: the window widens rather than cut
    // a column. The last one then takes the room left, as it does when the
    // window grows.
    table->horizontalHeader()->setStretchLastSection(false);
    // Measured while the last section does not stretch, otherwise its width would be the room left
    // over and not that of its text.
    table->resizeColumnsToContents();
    // The scroll bar's width is counted even while it is hidden, so that its appearing does not
    // cover a column. With a frame of 1, a scroll bar of 16 and columns of 80, 60 and 100 the
    // minimum is 2 + 16 + 240 = 258.
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->columnWidth(c);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumWidth(width);
}

QTableWidget* makeTable(QWidget* parent, const char* name, const QString& accessible)
{
    auto* table = named(new QTableWidget(parent), name, accessible);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table instead of going from cell to cell; the window's tab order depends on
    // this.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace

// Builds the controls first and connects them last, so that filling the choosers does not ask for
// a report. Nothing is read here: the first report is asked for by refresh() or by a change of the
// choices. The clock must be callable, since periodChosen() and request() call it unchecked.
ReportWindow::ReportWindow(Clock clock, QWidget* mainWindow)
    : QDialog(mainWindow), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(tr("What the lab saved"));
    auto* layout = new QVBoxLayout(this);

    auto* choice = new QHBoxLayout;
    m_period = named(new QComboBox(this), "PeriodChoice", tr("Period"));
    // The item data carries the NamedPeriod as an int, which periodChosen() casts back. kDates
    // shares that data, so no NamedPeriod may have the value -1.
    m_period->addItem(tr("This week"), int(NamedPeriod::ThisWeek));
    m_period->addItem(tr("Last week"), int(NamedPeriod::LastWeek));
    m_period->addItem(tr("This month"), int(NamedPeriod::ThisMonth));
    m_period->addItem(tr("Last month"), int(NamedPeriod::LastMonth));
    m_period->addItem(tr("Range of dates"), kDates);
    // Index 2 is "This month"; a change in the order of the items above changes the period chosen
    // at first.
    m_period->setCurrentIndex(2);
    const auto dateEdit = [this](const char* name, const QString& accessible) {
        auto* edit = named(new QDateEdit(this), name, accessible);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        edit->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
        return edit;
    };
    m_from = dateEdit("FromDate", tr("From"));
    m_to = dateEdit("ToDate", tr("To"));
    m_group = named(new QComboBox(this), "GroupChoice", tr("Group"));
    // The empty data string means all groups: request() passes it on and showReport() tests for
    // it. This item must stay at index 0, where fillGroups() leaves it alone.
    m_group->addItem(tr("All groups"), QString());
    m_group->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const auto labelled = [this, choice](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        // The buddy makes the caption's Alt key move the focus to the field, which a plain label
        // cannot take.
        label->setBuddy(field);
        choice->addWidget(label);
        choice->addWidget(field);
    };
    labelled(tr("&Period:"), m_period);
    labelled(tr("&From:"), m_from);
    labelled(tr("&To:"), m_to);
    labelled(tr("&Group:"), m_group);
    choice->addStretch();
    layout->addLayout(choice);

    m_title = named(new QLabel(this), "ReportTitle");
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);

    auto* middle = new QHBoxLayout;
    auto* savingsBox = new QGroupBox(tr("Savings"), this);
    auto* savingsLayout = new QVBoxLayout(savingsBox);
    m_table = makeTable(savingsBox, "SavingsTable", tr("Savings"));
    savingsLayout->addWidget(m_table, 1);
    m_notes = named(new QLabel(savingsBox), "ReportNotes");
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    savingsLayout->addWidget(m_notes);
    middle->addWidget(savingsBox, 1);
    auto* leftOnBox = new QGroupBox(tr("Most often left on"), this);
    auto* leftOnLayout = new QVBoxLayout(leftOnBox);
    m_leftOn = makeTable(leftOnBox, "LeftOnTable", tr("Most often left on"));
    leftOnLayout->addWidget(m_leftOn);
    middle->addWidget(leftOnBox, 1);
    layout->addLayout(middle, 2);

    m_chart = new SavingsChart(this);
    layout->addWidget(m_chart, 3);

    m_problemsBox = new QGroupBox(tr("Lines of energy.ini not used"), this);
    auto* problemsLayout = new QVBoxLayout(m_problemsBox);
    m_problems =
        named(new QListWidget(m_problemsBox), "EnergyProblems", tr("Lines of energy.ini not used"));
    // About two lines high, so that a long list of problems scrolls instead of taking room from
    // the tables and the chart.
    m_problems->setMaximumHeight(m_problems->fontMetrics().height() * 2 + 8);
    problemsLayout->addWidget(m_problems);
    m_problemsBox->hide();
    layout->addWidget(m_problemsBox);

    m_message = named(new QLabel(this), "ReportMessage");
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    m_saveAs = named(new QPushButton(tr("&Save As..."), this), "SaveAs");
    m_saveChart = named(new QPushButton(tr("Save C&hart..."), this), "SaveChart");
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so a click on it arrives as rejected and not as
    // accepted.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    buttons->addWidget(m_saveAs);
    buttons->addWidget(m_saveChart);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Push buttons in a QDialog are auto-default, so without this Enter in a date field could open
    // a save dialog.
    m_saveAs->setAutoDefault(false);
    m_saveChart->setAutoDefault(false);

    // Tab goes through the choices, the tables, the chart and the buttons in
    // the order they stand.
    QWidget* order[] = {m_period,
                        m_from,
                        m_to,
                        m_group,
                        m_table,
                        m_leftOn,
                        m_chart,
                        m_problems,
                        m_saveAs,
                        m_saveChart,
                        close->button(QDialogButtonBox::Close)};
    // setTabOrder() links two widgets at a time, so the pairs must be linked from first to last
    // for the chain to hold.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // What a screen reader adds to the names.
    m_period->setAccessibleDescription(
        tr("This week, last week, this month, last month or the dates beside it"));
    m_group->setAccessibleDescription(tr("All groups, or one group PC by PC"));
    m_table->setAccessibleDescription(tr("Hours off, nights left on, kWh saved and cost"));
    m_leftOn->setAccessibleDescription(tr("The PCs left on most nights, with their last outcome"));

    m_reader = new SavingsReader(this);
    // The report comes back through this signal with the request it answers, so showReport() need
    // not look at choosers that may have changed since.
    connect(m_reader, &SavingsReader::finished, this,
            [this](const SavingsRequest& request, const Expected<Savings>& made) {
                showReport(request, made);
            });
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] { periodChosen(); });
    connect(m_from, &QDateEdit::dateChanged, this, [this] { datesEdited(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { datesEdited(); });
    connect(m_group, &QComboBox::currentIndexChanged, this, [this] { request(); });
    connect(m_saveAs, &QPushButton::clicked, this, ErrorReport::guarded([this] { SaveAsClick(); }));
    connect(m_saveChart, &QPushButton::clicked, this,
            ErrorReport::guarded([this] { SaveChartClick(); }));
    // No report is held yet, so this leaves both save buttons disabled.
    setReading(false);
    resize(880, 660);
}

bool ReportWindow::reading() const
{
    return m_reader->busy();
}

void ReportWindow::refresh()
{
    QStringList groups;
    ErrorReport::run([&] { groups = LineFile::readListFile(DataPaths::groupList()); });
    fillGroups(groups);
    // A range of dates is kept as it stands. A named period is worked out again, because the day
    // may have changed since the last refresh. Both ways end in one call of request().
    if (m_period->currentData().toInt() == kDates)
        request();
    else
        periodChosen();
}

// Offers the listed groups and then those known only from the history, without duplicates: A, B
// listed and B, C in the history give A, B, C. A group taken off the list can so still be reported
// on. The group chosen before stays chosen if it is still there.
void ReportWindow::fillGroups(const QStringList& listed)
{
    QStringList groups = listed;
    for (const QString& group : std::as_const(m_historyGroups))
        if (!groups.contains(group))
            groups.append(group);
    const QString chosen = m_group->currentData().toString();
    // Removing and adding items moves the current index, and each move would otherwise start a
    // request. The callers decide whether a new report is needed.
    const QSignalBlocker blocked(m_group);
    while (m_group->count() > 1)
        m_group->removeItem(1);
    for (const QString& group : std::as_const(groups))
        m_group->addItem(group, group);
    // findData() gives -1 for a group that is gone, which falls back to index 0, all groups.
    m_group->setCurrentIndex(std::max(m_group->findData(chosen), 0));
}

// Writes the dates of a named period into the two date fields, from which request() then reads
// them. For a range of dates the fields already hold the choice and are left alone.
void ReportWindow::periodChosen()
{
    const int kind = m_period->currentData().toInt();
    if (kind != kDates) {
        // "Today" is the local date of the injected clock, and the week starts on the day the
        // user's locale says.
        const SavingsPeriod period = SavingsPeriods::of(
            NamedPeriod(kind), m_clock().toLocalTime().date(), QLocale().firstDayOfWeek());
        // Unblocked, setDate() would run datesEdited(), which would switch the chooser to "Range
        // of dates" and ask for a report with only one of the two dates changed.
        const QSignalBlocker fromBlocked(m_from);
        const QSignalBlocker toBlocked(m_to);
        m_from->setDate(period.first);
        m_to->setDate(period.last);
    }
    request();
}

// A date changed by hand no longer matches a named period, so the chooser moves to "Range of
// dates".
void ReportWindow::datesEdited()
{
    // Without the block the change of index would run periodChosen() and ask for the same report a
    // second time.
    const QSignalBlocker blocked(m_period);
    m_period->setCurrentIndex(m_period->findData(kDates));
    request();
}

// The one place where a report is started. The date fields are the source of the period, whichever
// chooser was used.
void ReportWindow::request()
{
    // The clock is read once, so that the check of the dates and the report itself use the same
    // moment even around midnight.
    const QDateTime now = m_clock();
    // The dates as the console takes them, so that both refuse alike.
    const Expected<SavingsPeriod> period =
        SavingsReport::periodOf(m_from->date().toString(Qt::ISODate),
                                m_to->date().toString(Qt::ISODate), now.toLocalTime().date());
    if (!period) {
        // The report still shown is of the dates before: it is not offered
        // to save as the report of these.
        m_saveAs->setEnabled(false);
        m_saveChart->setEnabled(false);
        m_message->setText(tr("No report: %1.").arg(period.reason().shown()));
        return;
    }
    m_reader->start({period.value(), m_group->currentData().toString()}, now);
    // Keeps both save buttons off until showReport() ends the reading, as the tables still show
    // the report before.
    setReading(true);
}

// Drops the report and empties what shows it. The message is left alone, because the caller puts
// the reason there.
void ReportWindow::clearReport()
{
    m_savings.reset();
    m_title->clear();
    m_table->clear();
    // clear() alone would leave the empty rows standing.
    m_table->setRowCount(0);
    m_leftOn->clear();
    m_leftOn->setRowCount(0);
    m_notes->clear();
    m_notes->hide();
    m_problemsBox->hide();
    m_chart->setBars({});
}

// Saving needs both a finished reading and a report held. m_savings must therefore be set or reset
// before this is called with false, as showReport() does.
void ReportWindow::setReading(bool reading)
{
    if (reading)
        m_message->setText(tr("Reading the power history..."));
    m_saveAs->setEnabled(!reading && m_savings.has_value());
    m_saveChart->setEnabled(!reading && m_savings.has_value());
}

// Takes the result of a reading, good or failed. Both ways end with setReading(false) and then
// reportShown, so a listener finds the window already up to date.
void ReportWindow::showReport(const SavingsRequest& request, const Expected<Savings>& made)
{
    if (!made) {
        clearReport();
        m_message->setText(tr("No report: %1.").arg(made.reason().shown()));
        setReading(false);
        emit reportShown();
        return;
    }
    const Savings& savings = made.value();
    // The window keeps its own copy, which saveTo() writes later without reading the history
    // again.
    m_savings = savings;
    // Only a report of all groups names every group found in the history. The rows of a single
    // group's report are its PCs, and taking the groups from them would lose the others.
    if (request.group.isEmpty()) {
        m_historyGroups.clear();
        for (const SavingsRow& row : savings.rows)
            m_historyGroups.append(row.group);
        // Reads the groups back from the chooser without "All groups" at index 0, so that
        // fillGroups() only adds to them. With A, B in the chooser and B, C in the report, C is
        // appended.
        QStringList listed;
        for (int i = 1; i < m_group->count(); ++i)
            listed.append(m_group->itemData(i).toString());
        fillGroups(listed);
    }

    const SavingsPeriod& period = savings.request.period;
    const QString first = period.first.toString(Qt::ISODate);
    const QString last = period.last.toString(Qt::ISODate);
    m_title->setText(
        request.group.isEmpty()
            ? tr("What the lab saved from %1 to %2, all groups").arg(first, last)
            : tr("What the lab saved from %1 to %2, group %3").arg(first, last, request.group));
    fillTable(savings);
    fillLeftOn(savings);
    QStringList notes;
    for (const Reason& note : savings.notes)
        notes.append(note.shown());
    m_notes->setText(notes.join(u'\n'));
    m_notes->setVisible(!notes.isEmpty());
    m_chart->setBars(SavingsBars::of(savings));

    m_problems->clear();
    // The line's text and the reason go in with one arg() call, so a %4 within the text is shown
    // as it stands and not replaced.
    for (const EnergyProblem& problem : savings.energyProblems)
        m_problems->addItem(tr("%1 line %2: %3 (%4)")
                                .arg(EnergyFile::path())
                                .arg(problem.line)
                                .arg(problem.text, problem.reason.shown()));
    m_problemsBox->setVisible(!savings.energyProblems.isEmpty());
    m_message->clear();
    setReading(false);
    emit reportShown();
}

void ReportWindow::fillTable(const Savings& savings)
{
    // The cells of SavingsTable::cells(), in the user's language and with
    // the user's decimal mark.
    const bool perPc = !savings.request.group.isEmpty();
    const bool priced = savings.price.has_value();
    QStringList heading = perPc ? QStringList{tr("PC")} : QStringList{tr("Group"), tr("PCs")};
    heading << tr("Hours off") << tr("Nights left on") << tr("kWh saved");
    if (priced)
        heading << tr("Cost");
    // Every column is right-aligned as a number except the first, which holds the name.
    QList<bool> numeric(heading.size(), true);
    numeric[0] = false;
    // The cells must follow the order and count of the heading. For all groups with a price that
    // is six: name, PCs, hours, nights, kWh and cost; for one group the PCs column drops out.
    const auto cellsOf = [&](const SavingsRow& row, const QString& name) {
        QStringList cells{name};
        if (!perPc)
            cells << QString::number(row.pcs);
        cells << number(row.hoursOff, 1) << QString::number(row.nightsLeftOn) << number(row.kwh, 2);
        // A row without a cost gets an empty cell, so that it still has as many cells as the
        // heading. A cost of 12.5 in EUR reads 12.50 EUR with a decimal point.
        if (priced)
            cells << (row.cost ? number(*row.cost, 2) + u' ' + savings.price->currency : QString());
        return cells;
    };
    QList<QStringList> rows;
    for (const SavingsRow& row : savings.rows)
        rows.append(cellsOf(row, perPc ? row.pc : row.group));
    // Goes last, because setTable() sets the last row in bold.
    rows.append(cellsOf(savings.total, tr("Total")));
    setTable(m_table, heading, rows, numeric, true);
}

void ReportWindow::fillLeftOn(const Savings& savings)
{
    QList<QStringList> rows;
    for (const LeftOnPc& pc : savings.leftOn) {
        // An outcome that outcomeFromText() knows is shown in its display form, one it does not
        // know is shown as it was stored, and "none kept" stands for an empty one.
        QString outcome = tr("none kept");
        if (const std::optional<Outcome> known = outcomeFromText(pc.lastOutcome))
            outcome = ResultsModel::shownOutcome(*known);
        else if (!pc.lastOutcome.isEmpty())
            outcome = pc.lastOutcome;
        // The time is shown in local time, and an invalid one leaves the cell empty.
        rows.append({pc.pc, pc.group, QString::number(pc.nightsLeftOn), outcome,
                     pc.lastOutcomeTime.isValid() ? pc.lastOutcomeTime.toLocalTime().toString(
                                                        QStringLiteral("yyyy-MM-dd HH:mm"))
                                                  : QString()});
    }
    // Only the count of nights is right-aligned, and there is no total row to set in bold.
    setTable(m_leftOn,
             {tr("PC"), tr("Group"), tr("Nights left on"), tr("Last outcome"), tr("When")}, rows,
             {false, false, true, false, false}, false);
}

void ReportWindow::SaveAsClick()
{
    QFileDialog dialog(this, tr("Save Report As"));
    dialog.setObjectName(QStringLiteral("SaveReportAs"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({tr("CSV files (*.csv)"), tr("All files (*)")});
    // A name typed without an ending gets this one: june becomes june.csv.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("savings.csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveTo(dialog.selectedFiles().constFirst());
}

// Writes the report held at the moment of the call, and does nothing when there is none.
void ReportWindow::saveTo(const QString& path) const
{
    if (m_savings)
        LineFile::writeBytes(path, SavingsTable::csv(*m_savings));
}

void ReportWindow::SaveChartClick()
{
    QFileDialog dialog(this, tr("Save Chart As"));
    dialog.setObjectName(QStringLiteral("SaveChartAs"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The filters are kept in variables because filterSelected passes back the translated text,
    // which the handler below compares with svg.
    const QString png = tr("PNG images (*.png)");
    const QString svg = tr("SVG images (*.svg)");
    dialog.setNameFilters({png, svg});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // The name's ending follows the kind chosen.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, svg](const QString& filter) {
        // With SVG chosen, june becomes june.svg. The default suffix applies only to a name
        // without an ending.
        dialog.setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
    });
    dialog.selectFile(QStringLiteral("savings.png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveChartTo(dialog.selectedFiles().constFirst());
}

// The chart draws the bars that showReport() last gave it, so without a report held there is
// nothing to write.
void ReportWindow::saveChartTo(const QString& path)
{
    if (m_savings)
        m_chart->saveTo(path);
}
