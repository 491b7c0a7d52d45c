// The main list as plain rows, where there is no list widget: the console's
// group list, read from data/groups.ini and data/groupsconfig.ini, and the
// tests' lists.
#pragma once

#include "targets/CheckList.h"

class PlainCheckList : public CheckList {
public:
    PlainCheckList() = default;
    explicit PlainCheckList(QList<Row> rows) : m_rows(std::move(rows)) {}

    int count() const override { return int(m_rows.size()); }
    QString text(int row) const override { return m_rows.at(row).name; }
    bool ticked(int row) const override { return m_rows.at(row).ticked; }
    void setTicked(int row, bool ticked) override { m_rows[row].ticked = ticked; }
    int highlighted() const override { return m_highlighted; }
    void setHighlighted(int row) override { m_highlighted = row >= 0 && row < count() ? row : -1; }
    void append(const QString& text) override { m_rows.append(Row{text, false}); }
    void remove(int row) override
    {
        m_rows.removeAt(row);
        // As a list widget does: the highlight of a removed row passes to the
        // row that takes its place, or to the new last row.
        if (m_highlighted > row || m_highlighted >= count())
            --m_highlighted;
    }
    void setRows(const QList<Row>& rows) override
    {
        m_rows = rows;
        m_highlighted = -1;
    }
    QList<Row> rows() const override { return m_rows; }

private:
    QList<Row> m_rows;
    int m_highlighted = -1;
};
