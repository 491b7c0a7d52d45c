// A plain-data stand-in for the main window: the check list as a vector of
// rows, recorded status texts and commands, scripted answers to the boxes.
#pragma once

#include "targets/TargetsHost.h"

#include <QHash>

class MemoryCheckList : public CheckList {
public:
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
    // move() is the interface's own fallback, so tests cover it.

private:
    QList<Row> m_rows;
    int m_highlighted = -1;
};

class FakeTargetsHost : public TargetsHost {
public:
    CheckList& list() override { return m_list; }
    void setStatus(const QString& text) override { m_status = text; }
    QString status() const override { return m_status; }
    void setCommandEnabled(Command command, bool enabled) override { m_enabled[command] = enabled; }
    bool commandEnabled(Command command) const override { return m_enabled.value(command, false); }
    QString askText(const QString& caption, const QString& prompt) override
    {
        prompts.append(caption + QStringLiteral(" / ") + prompt);
        return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
    }
    Answer askYesNo(const QString& question) override
    {
        questions.append(question);
        return yesNoAnswers.isEmpty() ? Answer::Neither : yesNoAnswers.takeFirst();
    }

    QStringList textAnswers;
    QList<Answer> yesNoAnswers;
    QStringList prompts;
    QStringList questions;

private:
    MemoryCheckList m_list;
    QString m_status = QStringLiteral("Ready.");
    QHash<Command, bool> m_enabled;
};
