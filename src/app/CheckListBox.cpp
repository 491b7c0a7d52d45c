// The main check list widget.
#include "app/CheckListBox.h"

#include <QKeyEvent>

namespace {

// Marks a change made by the program, during which the widget's signals are
// not passed on as the user's clicks and ticks.
class ProgramChange {
public:
    explicit ProgramChange(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~ProgramChange() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

CheckListBox::CheckListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, [this] {
        if (!m_programChange)
            emit clickedOrTicked();
    });
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (!m_programChange)
            emit clickedOrTicked();
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] {
        if (!m_programChange)
            emit doubleClicked();
    });
}

// Moving the highlight with the keyboard counts as a click; the list taking
// the focus, which may make a row current, does not. The keyboard follows
// what the list shows: a current row that is not highlighted counts for
// nothing, so with no highlight the first Up or Down highlights the first row
// and Space highlights and ticks it.
void CheckListBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!m_programChange && plain && count() > 0 && highlighted() < 0 &&
        (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Space)) {
        {
            ProgramChange change(m_programChange);
            setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        }
        if (key == Qt::Key_Space)
            item(0)->setCheckState(ticked(0) ? Qt::Unchecked : Qt::Checked); // raises the tick
        else
            emit clickedOrTicked();
        event->accept();
        return;
    }
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (!m_programChange && currentRow() != before && highlighted() >= 0)
        emit clickedOrTicked();
}

QListWidgetItem* CheckListBox::makeItem(const QString& text, bool ticked) const
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

int CheckListBox::count() const
{
    return QListWidget::count();
}

QString CheckListBox::text(int row) const
{
    return item(row)->text();
}

bool CheckListBox::ticked(int row) const
{
    return item(row)->checkState() == Qt::Checked;
}

void CheckListBox::setTicked(int row, bool ticked)
{
    ProgramChange change(m_programChange);
    item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

int CheckListBox::highlighted() const
{
    const QListWidgetItem* current = currentItem();
    return current && current->isSelected() ? row(current) : -1;
}

void CheckListBox::setHighlighted(int row)
{
    ProgramChange change(m_programChange);
    if (row < 0) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
}

void CheckListBox::append(const QString& text)
{
    ProgramChange change(m_programChange);
    addItem(makeItem(text, false));
}

void CheckListBox::remove(int row)
{
    ProgramChange change(m_programChange);
    delete takeItem(row);
}

void CheckListBox::move(int from, int to)
{
    ProgramChange change(m_programChange);
    insertItem(to, takeItem(from));
}

void CheckListBox::setRows(const QList<Row>& rows)
{
    ProgramChange change(m_programChange);
    setUpdatesEnabled(false);
    clear();
    for (const Row& row : rows)
        addItem(makeItem(row.name, row.ticked));
    setCurrentRow(-1);
    clearSelection();
    setUpdatesEnabled(true);
}

QList<Row> CheckListBox::rows() const
{
    QList<Row> result;
    result.reserve(count());
    for (int i = 0; i < count(); ++i)
        result.append(Row{text(i), ticked(i)});
    return result;
}
