// The Schedule window.
#include "app/ScheduleWindow.h"

#include "errors/ErrorReport.h"
#include "schedule/ScheduleCalendarReader.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Gives a new widget its object name and, when one is passed, the name a screen reader speaks. It
// returns the widget with its own type, so a control can be made, named and stored in a single
// expression.
template <class T> T* named(T* widget, const char* name, const QString& accessible = {})
{
    widget->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty())
        widget->setAccessibleName(accessible);
    return widget;
}

} // namespace

// Builds and connects the controls but reads no file: the group box, the lists and both tables
// stay empty until refresh() fills them. The clock is kept and asked anew at each refresh and
// import, so "now" is never the time the window was made.
ScheduleWindow::ScheduleWindow(Clock clock, QWidget* mainWindow)
    : QDialog(mainWindow), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("ScheduleWindow"));
    setWindowTitle(tr("Schedule"));
    auto* layout = new QVBoxLayout(this);

    auto* week = new QGroupBox(tr("Week"), this);
    auto* weekLayout = new QGridLayout(week);
    // Seven fixed columns, one a day, and no rows yet: fillGrid() sets a row for each group.
    m_grid = named(new QTableWidget(0, 7, week), "ScheduleGrid", tr("Week"));
    QStringList dayNames;
    // Days count from 1 for Monday to 7 for Sunday, as QDate::dayOfWeek() does; refresh() passes
    // that value to the same function.
    for (int day = 1; day <= 7; ++day)
        dayNames << ScheduleRules::shownDayName(day);
    m_grid->setHorizontalHeaderLabels(dayNames);
    // The grid only shows the rules. They are changed through the buttons, which write the file
    // and fill the grid again from it.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    weekLayout->addWidget(m_grid, 0, 0, 1, 6);
    m_rules = named(new QListWidget(week), "RulesList", tr("Rules"));
    weekLayout->addWidget(m_rules, 1, 0, 1, 6);
    m_problems = named(new QListWidget(week), "ProblemsList", tr("Lines that are no rule"));
    m_problems->setMaximumHeight(70);
    weekLayout->addWidget(m_problems, 2, 0, 1, 6);
    m_group = named(new QComboBox(week), "RuleGroup", tr("Group"));
    m_days = named(new QLineEdit(QStringLiteral("Mon-Fri"), week), "RuleDays", tr("Days"));
    m_time = named(new QTimeEdit(QTime(22, 0), week), "RuleTime", tr("Time"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_action = named(new QComboBox(week), "RuleAction", tr("Action"));
    // The shown text is translated, while the item's data is the word that goes into the rule's
    // line. AddRuleClick() reads the data, so the file does not depend on the user's language.
    m_action->addItem(tr("Power off"), QStringLiteral("off"));
    m_action->addItem(tr("Power on"), QStringLiteral("on"));
    auto* addRule = named(new QPushButton(tr("&Add Rule"), week), "AddRule");
    auto* removeRule = named(new QPushButton(tr("&Remove Rule"), week), "RemoveRule");
    weekLayout->addWidget(m_group, 3, 0);
    weekLayout->addWidget(m_days, 3, 1);
    weekLayout->addWidget(m_time, 3, 2);
    weekLayout->addWidget(m_action, 3, 3);
    weekLayout->addWidget(addRule, 3, 4);
    weekLayout->addWidget(removeRule, 3, 5);
    // The week's grid first: five groups of two runs a day show unscrolled.
    weekLayout->setRowStretch(0, 3);
    weekLayout->setRowStretch(1, 1);
    layout->addWidget(week, 5);

    auto* lower = new QHBoxLayout;
    auto* noRunBox = new QGroupBox(tr("Days without runs"), this);
    auto* noRunLayout = new QGridLayout(noRunBox);
    m_noRuns = named(new QListWidget(noRunBox), "NoRunsList", tr("Days without runs"));
    noRunLayout->addWidget(m_noRuns, 0, 0, 1, 3);
    m_noRunDates = named(new QLineEdit(noRunBox), "NoRunDates", tr("Dates"));
    m_noRunDates->setPlaceholderText(QStringLiteral("2026-12-21..2027-01-06"));
    auto* addNoRun = named(new QPushButton(tr("A&dd"), noRunBox), "AddNoRun");
    auto* removeNoRun = named(new QPushButton(tr("R&emove"), noRunBox), "RemoveNoRun");
    // Kept in a member as well, since the button is disabled while a calendar is read and enabled
    // again from other methods.
    auto* importCalendar = m_importCalendar =
        named(new QPushButton(tr("&Import calendar..."), noRunBox), "ImportCalendar");
    noRunLayout->addWidget(m_noRunDates, 1, 0);
    noRunLayout->addWidget(addNoRun, 1, 1);
    noRunLayout->addWidget(removeNoRun, 1, 2);
    noRunLayout->addWidget(importCalendar, 2, 0, 1, 3);
    lower->addWidget(noRunBox, 2);

    auto* nextBox = new QGroupBox(tr("Next runs"), this);
    auto* nextLayout = new QVBoxLayout(nextBox);
    m_nextRuns = named(new QTableWidget(0, 4, nextBox), "NextRuns", tr("Next runs"));
    m_nextRuns->setHorizontalHeaderLabels({tr("Date"), tr("Time"), tr("Group"), tr("Action")});
    m_nextRuns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_nextRuns->verticalHeader()->hide();
    m_nextRuns->horizontalHeader()->setStretchLastSection(true);
    nextLayout->addWidget(m_nextRuns);
    m_noNextRun = named(new QLabel(nextBox), "NoNextRun");
    m_noNextRun->setWordWrap(true);
    nextLayout->addWidget(m_noNextRun);
    lower->addWidget(nextBox, 3);
    layout->addLayout(lower, 3);

    m_message = named(new QLabel(this), "ScheduleMessage");
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected. Closing hides the
    // dialog, and so passes through hideEvent(), which stops a calendar still being read.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);

    // Connects a button to a handler without arguments and runs it through ErrorReport::guarded,
    // as the handlers work on files and that can fail.
    const auto bind = [this](QPushButton* button, void (ScheduleWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                ErrorReport::guarded([this, handler] { (this->*handler)(); }));
    };
    bind(addRule, &ScheduleWindow::AddRuleClick);
    bind(removeRule, &ScheduleWindow::RemoveRuleClick);
    bind(addNoRun, &ScheduleWindow::AddNoRunClick);
    bind(removeNoRun, &ScheduleWindow::RemoveNoRunClick);
    bind(importCalendar, &ScheduleWindow::ImportCalendarClick);
    // One reader serves every import and belongs to the window. Its result comes by signal, after
    // importCalendar() has returned, so calendarRead() needs an ErrorReport::run of its own.
    m_reader = new ScheduleCalendarReader(this);
    connect(m_reader, &ScheduleCalendarReader::finished, this,
            [this](const QString& path, const CalendarImport& imported) {
                ErrorReport::run([&] { calendarRead(path, imported); });
            });

    // What a screen reader adds to the names: the fields of a new rule have
    // no label beside them (and a combo box is spoken by its current text).
    week->setAccessibleDescription(tr("The rules of the week and the fields of a new one"));
    noRunBox->setAccessibleDescription(tr("Dates on which no scheduled run starts"));
    nextBox->setAccessibleDescription(tr("The runs the rules start next"));
    m_group->setAccessibleDescription(tr("Group of the new rule"));
    m_days->setAccessibleDescription(tr("Days of the new rule, for example Mon-Fri or Sat,Sun"));
    m_time->setAccessibleDescription(tr("Time of day of the new rule"));
    m_action->setAccessibleDescription(tr("Action of the new rule: power off or power on"));
    resize(760, 620);
}

// Fills the whole window again from the files. Each change made here ends in this call, because
// the lists and the line numbers kept beside them hold only for the file as it was last read.
void ScheduleWindow::refresh()
{
    Schedule schedule;
    QStringList groups;
    // Both results are declared outside the guarded part, so the code below can use them. What was
    // not read by the time an error ends it stays empty, and the window is filled with the rest.
    ErrorReport::run([&] {
        groups = LineFile::readListFile(DataPaths::groupList());
        schedule = ScheduleRules::read();
    });
    // clear() drops the choice, so it is remembered and set again while its group still exists. If
    // the group is gone, the box stands on the first one.
    const QString chosen = m_group->currentText();
    m_group->clear();
    m_group->addItems(groups);
    if (groups.contains(chosen))
        m_group->setCurrentText(chosen);
    fillGrid(schedule, groups);

    m_rules->clear();
    m_ruleLines.clear();
    for (const ScheduleRule& rule : schedule.rules) {
        m_rules->addItem(ScheduleRules::ruleText(rule));
        m_ruleLines << rule.line;
    }
    m_problems->clear();
    for (const ScheduleProblem& problem : schedule.problems)
        m_problems->addItem(tr("%1 line %2: %3 (%4)")
                                .arg(problem.file)
                                .arg(problem.line)
                                .arg(problem.text, problem.reason.shown()));
    // Hidden when every line could be read, which leaves its room to the grid and the rules.
    m_problems->setVisible(!schedule.problems.isEmpty());

    m_noRuns->clear();
    // The same pairing as for the rules, here between the rows shown and the lines of the file of
    // days without runs.
    m_noRunLines.clear();
    for (const NoRunSpan& span : schedule.noRuns) {
        m_noRuns->addItem(ScheduleRules::noRunText(span));
        m_noRunLines << span.line;
    }

    // The slots are worked out in UTC from a single reading of the clock, so the list and the
    // reason for an empty one speak of the same moment.
    const QDateTime now = m_clock().toUTC();
    m_next = ScheduleSlots::next(schedule, now);
    m_noNextRun->setText(m_next.isEmpty() ? ScheduleSlots::noNextRunReason(schedule, now).shown()
                                          : QString());
    m_noNextRun->setVisible(m_next.isEmpty());
    m_nextRuns->setRowCount(int(m_next.size()));
    for (int row = 0; row < m_next.size(); ++row) {
        const ScheduleSlot& slot = m_next[row];
        // When it fires, which a clock change can move from its rule's time.
        const QDateTime fires = ScheduleSlots::localFireTime(slot);
        // In the order of the table's four headers: date with its weekday, time, group, action.
        const QStringList cells{ScheduleRules::shownDayName(fires.date().dayOfWeek()) + u' ' +
                                    fires.date().toString(Qt::ISODate),
                                fires.time().toString(QStringLiteral("HH:mm")), slot.group,
                                ScheduleSlots::shownActionName(slot.action)};
        // The table owns its items and deletes the one that stood in the cell before, so filling
        // it again leaks nothing.
        for (int column = 0; column < cells.size(); ++column)
            m_nextRuns->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // The Action column keeps the rest of the width, however often the list
    // is filled again.
    for (int column = 0; column + 1 < m_nextRuns->columnCount(); ++column)
        m_nextRuns->resizeColumnToContents(column);
}

// Draws the week as a row for each group and a column for each day, a cell holding that day's
// rules one under the other.
void ScheduleWindow::fillGrid(const Schedule& schedule, const QStringList& groups)
{
    QStringList rows = groups;
    // A rule may name a group that is not in the list. It gets a row after the listed ones, so its
    // runs stay visible: groups A and B with a rule for C give the rows A, B, C.
    for (const ScheduleRule& rule : schedule.rules) {
        if (!rows.contains(rule.group))
            rows << rule.group;
    }
    m_grid->setRowCount(int(rows.size()));
    m_grid->setVerticalHeaderLabels(rows);
    for (int row = 0; row < rows.size(); ++row) {
        for (int day = 1; day <= 7; ++day) {
            QList<ScheduleRule> cell;
            for (const ScheduleRule& rule : schedule.rules) {
                if (rule.group == rows[row] && rule.onDay(day))
                    cell << rule;
            }
            // The rules come in the order of the file; a cell shows them by time, so 07:00 stands
            // above 22:00 even when its rule was written later.
            std::sort(cell.begin(), cell.end(),
                      [](const ScheduleRule& a, const ScheduleRule& b) { return a.time < b.time; });
            QStringList texts;
            for (const ScheduleRule& rule : cell)
                texts << rule.time.toString(QStringLiteral("HH:mm")) + u' ' +
                             ScheduleRules::shownActionWord(rule.action);
            // Day 1 goes to column 0. A day without rules gets an empty item too, which replaces
            // the text left from an earlier fill.
            m_grid->setItem(row, day - 1, new QTableWidgetItem(texts.join(u'\n')));
        }
    }
}

// Each message replaces the one before, so a result of several sentences has to be joined before
// it is passed here.
void ScheduleWindow::tell(const QString& text)
{
    m_message->setText(text);
}

// Puts the fields together as a line of the rules file and lets the file's own parser judge it, so
// the window needs no second set of checks. Group Office with the first values of the other fields
// gives "Office = Mon-Fri 22:00 off".
void ScheduleWindow::AddRuleClick()
{
    const QString line = QStringLiteral("%1 = %2 %3 %4")
                             .arg(m_group->currentText(), m_days->text().simplified(),
                                  m_time->time().toString(QStringLiteral("HH:mm")),
                                  m_action->currentData().toString());
    // Read afresh instead of taken from the box, which holds the groups as they were at the last
    // refresh.
    const QStringList groups = LineFile::readListFile(DataPaths::groupList());
    // On a refusal nothing is written and the fields keep their values, so the user can correct
    // them.
    if (const Expected<ScheduleRule> rule = ScheduleRules::parseRule(line, &groups); !rule) {
        tell(tr("Not added: %1.").arg(rule.reason().shown()));
        return;
    }
    ScheduleRules::appendLines(ScheduleRules::rulesFile(), {line});
    tell(tr("Added: %1").arg(line));
    refresh();
}

void ScheduleWindow::removeLine(const QString& path, int line)
{
    QStringList lines = LineFile::readLines(path);
    // A number outside the file, as when the file has become shorter, changes nothing.
    if (line < 1 || line > lines.size())
        return;
    lines.removeAt(line - 1);
    LineFile::writeLines(path, lines);
    refresh();
}

void ScheduleWindow::RemoveRuleClick()
{
    const int row = m_rules->currentRow();
    // The current row is -1 when nothing is chosen; the click then does nothing.
    if (row >= 0 && row < m_ruleLines.size())
        removeLine(ScheduleRules::rulesFile(), m_ruleLines[row]);
}

void ScheduleWindow::AddNoRunClick()
{
    const QString line = m_noRunDates->text().simplified();
    // Checked before the file is touched, and the text stays in its field when it is refused.
    if (const Expected<NoRunSpan> span = ScheduleRules::parseNoRun(line); !span) {
        tell(tr("Not added: %1.").arg(span.reason().shown()));
        return;
    }
    ScheduleRules::appendLines(ScheduleRules::noRunsFile(), {line});
    // Emptied only after the line has been written, so a failed write does not cost the user the
    // dates typed.
    m_noRunDates->clear();
    tell(tr("Added: %1").arg(line));
    refresh();
}

void ScheduleWindow::RemoveNoRunClick()
{
    const int row = m_noRuns->currentRow();
    if (row >= 0 && row < m_noRunLines.size())
        removeLine(ScheduleRules::noRunsFile(), m_noRunLines[row]);
}

void ScheduleWindow::ImportCalendarClick()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Import calendar"), QString(),
                                                      tr("iCalendar files (*.ics);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        importCalendar(path);
}

// Starts the reading and returns at once; calendarRead() finishes the import. A call during a
// running import is ignored, as there is one reader and one message.
void ScheduleWindow::importCalendar(const QString& path)
{
    if (m_reader->busy())
        return;
    // Two years ahead: a recurring holiday is expanded that far.
    const QDate today = m_clock().date();
    // The span starts a day before today: on 2026-03-10 it runs from 2026-03-09 to 2028-03-10.
    m_reader->start(path, today.addDays(-1), today.addYears(2));
    // Enabled again at either end of an import: in calendarRead(), or in hideEvent() when the
    // window is closed first.
    m_importCalendar->setEnabled(false);
    tell(tr("Reading %1...").arg(QFileInfo(path).fileName()));
}

bool ScheduleWindow::importing() const
{
    return m_reader->busy();
}

// A spontaneous event comes from the window system, as when the window is minimised, and lets the
// reading go on. Only a hide by the program itself, such as closing the dialog, stops it.
void ScheduleWindow::hideEvent(QHideEvent* event)
{
    // Closed while a calendar is read: nothing is added behind the user's back.
    if (!event->spontaneous() && m_reader->busy()) {
        m_reader->stop();
        m_importCalendar->setEnabled(true);
        tell(tr("Not imported: the window was closed before the calendar was read."));
    }
    QDialog::hideEvent(event);
}

// Ends an import: writes the days found, tells what was taken and what was left out, and fills the
// window again. When the calendar as a whole could not be read, only the reason is told and no
// file is changed.
void ScheduleWindow::calendarRead(const QString& path, const CalendarImport& imported)
{
    // Done before anything else, so the button comes back whether the import succeeded, was
    // refused or fails while writing.
    m_importCalendar->setEnabled(true);
    const QString name = QFileInfo(path).fileName();
    if (imported.problem) {
        tell(tr("Not imported: %1: %2.").arg(name, imported.problem.shown()));
        emit importFinished();
        return;
    }
    QStringList lines;
    for (const NoRunSpan& span : imported.spans)
        lines << ScheduleRules::noRunText(span);
    // All days go to the file in one call, and a calendar without usable days does not touch it.
    if (!lines.isEmpty())
        ScheduleRules::appendLines(ScheduleRules::noRunsFile(), lines);
    QStringList texts{
        tr("Imported %n day(s) or range(s) without runs.", nullptr, int(lines.size()))};
    if (imported.timedEvents > 0)
        texts << tr("%n event(s) with a time of day left out.", nullptr, imported.timedEvents);
    if (imported.cancelledEvents > 0)
        texts << tr("%n cancelled event(s) left out.", nullptr, imported.cancelledEvents);
    // The refused events by their lines, the first few of them.
    constexpr qsizetype kShownRefusals = 5;
    // With seven refused events, five are told with their reasons and the sentence after the loop
    // counts the other two.
    for (qsizetype i = 0; i < std::min(imported.refused.size(), kShownRefusals); ++i) {
        const CalendarRefusal& refusal = imported.refused[i];
        const QString reason = refusal.reason.shown();
        // A line number of 0 means there is no line to point to, so the message names the file
        // alone.
        texts << (refusal.line > 0
                      ? tr("Not imported: %1 line %2: %3.").arg(name).arg(refusal.line).arg(reason)
                      : tr("Not imported: an event of %1: %2.").arg(name, reason));
    }
    if (imported.refused.size() > kShownRefusals)
        texts << tr("%n more event(s) not imported.", nullptr,
                    int(imported.refused.size() - kShownRefusals));
    tell(texts.join(u' '));
    refresh();
    // Sent last, so whoever waits for it finds the message and the lists already up to date.
    emit importFinished();
}
