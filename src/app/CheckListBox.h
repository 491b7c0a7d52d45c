// The main check list: a list widget of checkable rows that implements the
// list operations of the target commands. Changes made through CheckList
// raise no click or tick signal; only the user's clicks and ticks do.
#pragma once

#include "targets/CheckList.h"

#include <QListWidget>

class CheckListBox : public QListWidget, public CheckList {
    Q_OBJECT
public:
    explicit CheckListBox(QWidget* parent = nullptr);

    int count() const override;
    QString text(int row) const override;
    bool ticked(int row) const override;
    void setTicked(int row, bool ticked) override;
    int highlighted() const override;
    void setHighlighted(int row) override;
    void append(const QString& text) override;
    void remove(int row) override;
    void move(int from, int to) override;
    void setRows(const QList<Row>& rows) override;
    QList<Row> rows() const override;

signals:
    // The user clicked a row, moved the highlight, or ticked or unticked a row.
    void clickedOrTicked();
    // The user double-clicked a row.
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QListWidgetItem* makeItem(const QString& text, bool ticked) const;
    bool m_programChange = false;
};
