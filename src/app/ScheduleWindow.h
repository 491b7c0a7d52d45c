// Tools -> Schedule: the week's rules as a grid of groups by weekdays, the
// rules and the lines that are none (with line and reason), the days without
// runs with the calendar import, and "Next runs", the next 20 firings as the
// schedule's watch will fire them. Not modal. A calendar is read in a thread
// of its own: the window goes on meanwhile, and closing it stops the read.
#pragma once

#include "schedule/ScheduleCalendar.h"
#include "schedule/ScheduleSlots.h"

#include <QDialog>

#include <functional>

class QComboBox;
class ScheduleCalendarReader;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTimeEdit;

class ScheduleWindow : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit ScheduleWindow(Clock clock, QWidget* mainWindow = nullptr);

    // Reads data/schedule.ini, data/no-runs.ini and the group list again.
    void refresh();
    // The firings "Next runs" shows.
    const QList<ScheduleSlot>& nextRuns() const { return m_next; }

    // The handlers, named for their controls.
    void AddRuleClick();
    void RemoveRuleClick();
    void AddNoRunClick();
    void RemoveNoRunClick();
    void ImportCalendarClick();
    // The import of one file, which ImportCalendarClick asks for: it starts
    // the read and returns; importFinished() comes when the days are added.
    void importCalendar(const QString& path);
    bool importing() const;

signals:
    void importFinished();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void calendarRead(const QString& path, const CalendarImport& imported);
    void fillGrid(const Schedule& schedule, const QStringList& groups);
    void removeLine(const QString& path, int line);
    void tell(const QString& text);

    Clock m_clock;
    QList<ScheduleSlot> m_next;
    QList<int> m_ruleLines;  // per row of the rules list: its line in the file
    QList<int> m_noRunLines; // the same for the days without runs
    QTableWidget* m_grid = nullptr;
    QListWidget* m_rules = nullptr;
    QListWidget* m_problems = nullptr;
    QComboBox* m_group = nullptr;
    QLineEdit* m_days = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_action = nullptr;
    QListWidget* m_noRuns = nullptr;
    QLineEdit* m_noRunDates = nullptr;
    QTableWidget* m_nextRuns = nullptr;
    QLabel* m_noNextRun = nullptr; // why Next runs is empty
    QLabel* m_message = nullptr;
    QPushButton* m_importCalendar = nullptr;
    ScheduleCalendarReader* m_reader = nullptr;
};
