// Main -> Report: what the lab saved over a period (this week, last week,
// this month, last month or a range of dates), for every group or one: the
// table per group (per PC of the group chosen) with the notes on what the
// history cannot know under it, the PCs most often left on with their last
// outcome, the chart of the kWh saved per day, and the lines of energy.ini
// that were not used. Save As writes the table as CSV, Save Chart the chart
// as PNG or SVG. The report is made in a thread of its own: the window goes
// on meanwhile, and a newer choice replaces the one being read. Not modal.
#pragma once

#include "report/SavingsReport.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class SavingsChart;
class SavingsReader;

class ReportWindow : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit ReportWindow(Clock clock, QWidget* mainWindow = nullptr);

    // Reads the group list again and asks for the report of the period and
    // group chosen.
    void refresh();
    // A report is being made.
    bool reading() const;
    // The report shown, or none (before the first, or when it failed).
    const std::optional<Savings>& shownSavings() const { return m_savings; }

    // The handlers, named for their controls.
    void SaveAsClick();
    void SaveChartClick();
    // What they write: the table as the console's --format csv writes it,
    // and the chart (PNG, or SVG for a name ending in .svg).
    void saveTo(const QString& path) const;
    void saveChartTo(const QString& path);

    SavingsChart* chart() const { return m_chart; }

signals:
    // A report, or why there is none, is shown.
    void reportShown();

private:
    void periodChosen();
    void datesEdited();
    void request();
    void showReport(const SavingsRequest& request, const Expected<Savings>& made);
    void fillTable(const Savings& savings);
    void fillLeftOn(const Savings& savings);
    void fillGroups(const QStringList& groups);
    void clearReport();
    void setReading(bool reading);

    Clock m_clock;
    SavingsReader* m_reader = nullptr;
    std::optional<Savings> m_savings;
    QStringList m_historyGroups; // the groups the last report of all found
    QComboBox* m_period = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_group = nullptr;
    QLabel* m_title = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_notes = nullptr;
    QTableWidget* m_leftOn = nullptr;
    SavingsChart* m_chart = nullptr;
    QGroupBox* m_problemsBox = nullptr;
    QListWidget* m_problems = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_saveAs = nullptr;
    QPushButton* m_saveChart = nullptr;
};
