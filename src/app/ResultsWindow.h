// The Results window: one row per PC of the last run, updated as outcomes
// arrive, sortable by every column, with a summary line, a chooser of the
// kept history, a filter by outcome and a search for group or PC, "Retry
// Failed", "Save As...", "Copy" and "Copy All"; a double-click shows a row
// whole. Not modal.
#pragma once

#include "run/ResultsModel.h"
#include "store/ResultsHistory.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ResultsColumns;
class ResultsShown;

class ResultsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ResultsWindow(QWidget* mainWindow = nullptr);

    // The results of the last run or check (or none: "No run yet."). They
    // are shown at once, in place of a chosen entry of the history.
    void setResults(RunResults* results);
    // Shown instead of "No run yet." while there are no results: why the
    // earlier results could not be read.
    void setLoadProblem(const Reason& reason);
    // The files that could not take these results, one line each, or none.
    void setSaveProblems(const QList<Reason>& lines);
    // Retry Failed is offered only while no run is in progress.
    void setRetryAllowed(bool allowed);

    // The rows as shown (filtered and sorted) as tab-separated text with a
    // heading line; what Copy All puts on the clipboard.
    QString shownText() const;
    // The selected rows as shown, or all shown when none is selected; what
    // Copy puts on the clipboard.
    QString selectedText() const;
    void CopyClick();
    void CopyAllClick();
    // Asks for a file and writes the results shown (every row, whatever the
    // filter) there as results.csv is written.
    void SaveAsClick();
    void saveTo(const QString& path) const;
    // Shows the whole row of the table's row (as shown), with the tool's
    // command line for its PC.
    void showRow(int shownRow);

    // The history chooser read again from data/results; what was chosen
    // stays chosen while it is kept.
    void reloadHistory();
    // Chooses the history entry at index (0 the newest), or the last results
    // for -1.
    void showHistoryEntry(int index);

    // "Run of Fri 18 Dec 2026 22:00: 18 accepted, 1 failed, 1 not started".
    // The time is that of the first outcome; without one, since.
    static QString summaryText(const RunResults* results, ResultsHistory::Kind kind,
                               const QDateTime& since);
    // The shutdown tool's command line for the row's PC, as a shell would
    // take it: data/poweroff -f -k -t 45 '\\lab01'.
    static QString commandLineText(const ResultRow& row);

    ResultsModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    RunResults* shownResults() const { return m_model->results(); }

signals:
    void retryRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateState();
    void fitColumns();
    QString rowsText(const QList<int>& shownRows) const;
    ResultsHistory::Kind shownKind() const;

    ResultsModel* m_model;
    ResultsShown* m_shown;
    QTableView* m_table;
    ResultsColumns* m_columns;
    QLabel* m_summary;
    QLabel* m_note;
    QComboBox* m_history;
    QComboBox* m_filter;
    QLineEdit* m_search;
    QPushButton* m_retry;
    QPushButton* m_saveAs;
    QPushButton* m_copy;
    QPushButton* m_copyAll;
    QPointer<RunResults> m_live;
    QDateTime m_liveSince;
    RunResults* m_fromHistory = nullptr;
    QList<ResultsHistory::Entry> m_entries;
    Reason m_loadProblem;
    QList<Reason> m_saveProblems;
    bool m_retryAllowed = true;
};
