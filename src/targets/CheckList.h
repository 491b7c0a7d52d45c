// The main check list as the target commands see it: rows of a name and a
// tick, at most one highlighted. The window implements it with its list
// widget, tests with plain data. Changes made through it raise no click or
// tick event.
#pragma once

#include "store/LineFile.h"

class CheckList {
public:
    virtual ~CheckList() = default;
    virtual int count() const = 0;
    virtual QString text(int row) const = 0;
    virtual bool ticked(int row) const = 0;
    virtual void setTicked(int row, bool ticked) = 0;
    virtual int highlighted() const = 0;          // -1: no row highlighted
    virtual void setHighlighted(int row) = 0;     // -1: none
    virtual void append(const QString& text) = 0; // unticked, highlight unchanged
    virtual void remove(int row) = 0;
    // Moves the row at from to position to, with its tick; the rows between
    // shift by one. The caller sets the highlight afterwards. The fallback
    // rebuilds the list; a widget can do it in place.
    virtual void move(int from, int to)
    {
        QList<Row> all = rows();
        all.move(from, to);
        setRows(all);
    }
    // Replaces every row at once (filling a view, sorting); drops the highlight.
    virtual void setRows(const QList<Row>& rows) = 0;
    virtual QList<Row> rows() const = 0;
};
