// The results of a run as a table for Qt's item views: Group, PC, Action,
// Outcome, Detail, Time, one row per PC in run order, kept up to date as
// outcomes arrive.
#pragma once

#include "run/RunResults.h"

#include <QAbstractTableModel>
#include <QPointer>

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        GroupColumn,
        PcColumn,
        ActionColumn,
        OutcomeColumn,
        DetailColumn,
        TimeColumn,
        TriesColumn
    };
    static constexpr int kColumns = 7;
    // The role that sorts a column: the time as a moment, the row's run order
    // for equal texts.
    static constexpr int SortRole = Qt::UserRole + 1;
    // The row's outcome (an int of Outcome).
    static constexpr int OutcomeRole = Qt::UserRole + 2;

    explicit ResultsModel(QObject* parent = nullptr);

    // Shows these results (or none); the model follows their changes.
    void setResults(RunResults* results);
    RunResults* results() const { return m_results; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The time as the table shows it: the time of day, with the date before
    // it when it is not today.
    static QString timeText(const QDateTime& time);
    // An outcome and a row's action as the table shows them, in the user's
    // language; results.csv and the kept results keep outcomeText() and the
    // action's English words. The action comes from the row's values, or
    // from its words when it has none (a missed slot's, or those of an
    // earlier results file).
    static QString shownOutcome(Outcome outcome);
    static QString shownAction(const ResultRow& row);

private:
    QPointer<RunResults> m_results;
    QMetaObject::Connection m_added;
    QMetaObject::Connection m_changed;
};
