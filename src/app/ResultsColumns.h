// The Results table fitted to its texts as rows come and change: every
// column but one as wide as its widest text, that one (Detail, the reason
// for a failure) taking the rest of the width and wrapped onto up to three
// lines where it needs them. A row that comes or changes is measured alone,
// so a run of thousands of PCs fills the table as quickly as a short one;
// a new set of rows (other results, a sort, a filter) or a new width of the
// wrapped column measures them all once.
#pragma once

#include <QObject>
#include <QTimer>

class QTableView;

class ResultsColumns : public QObject {
public:
    // The table must have its model; wrapped is the column that wraps.
    ResultsColumns(QTableView* table, int wrapped);

    // The lines a row gives the wrapped column at most; the row's whole text
    // is one Enter away.
    static constexpr int kMaxLines = 3;

    // Every column and row measured now.
    void fitAll();
    // The table's width that shows every other column whole and gives the
    // wrapped one room pixels.
    int wantedWidth(int room) const;

private:
    void fitRows(int first, int last);
    void fitHeights(int first, int last);
    int lines(int row) const;

    QTableView* m_table;
    int m_wrapped;
    // The measuring of every row after a sort or a new width, once for a
    // burst of them.
    QTimer m_later;
};
