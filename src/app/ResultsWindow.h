// The Results window: one row per PC of the last run, updated as outcomes
// arrive, sortable by every column, with a "Failed only" switch, "Retry
// Failed" and "Copy". Not modal.
#pragma once

#include "run/ResultsModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

class ResultsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ResultsWindow(QWidget* mainWindow = nullptr);

    // The results shown, or none ("No run yet.").
    void setResults(RunResults* results);
    // Shown instead of "No run yet." while there are no results: why the
    // earlier results could not be read.
    void setLoadProblem(const QString& reason);
    // Why results.csv could not take these results, or nothing.
    void setSaveProblem(const QString& line);
    // Retry Failed is offered only while no run is in progress.
    void setRetryAllowed(bool allowed);

    // The rows as shown (filtered and sorted) as tab-separated text with a
    // heading line; what Copy puts on the clipboard.
    QString shownText() const;
    void CopyClick();

    ResultsModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }

signals:
    void retryRequested();

private:
    void updateState();

    ResultsModel* m_model;
    QSortFilterProxyModel* m_shown;
    QTableView* m_table;
    QLabel* m_note;
    QCheckBox* m_failedOnly;
    QPushButton* m_retry;
    QPushButton* m_copy;
    QString m_loadProblem;
    QString m_saveProblem;
    bool m_retryAllowed = true;
};
