// The Results table's columns and rows fitted to their texts.
#include "app/ResultsColumns.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>

// Keeps every column but the wrapped one at least as wide as its texts, and each row as high as
// the lines its wrapped text takes. A model reset refits everything, while inserted or changed
// rows refit only themselves. A sort or a new width of the wrapped column goes through the timer
// m_later, which sets the heights of all rows again. The table must already have its model,
// because the signals are connected to that model here.
ResultsColumns::ResultsColumns(QTableView* table, int wrapped)
    : QObject(table), m_table(table), m_wrapped(wrapped)
{
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(wrapped, QHeaderView::Stretch);
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideRight);

    // An interval of 0 waits for the event loop, so a burst of width changes while a column is
    // dragged ends in fewer passes over the rows.
    m_later.setSingleShot(true);
    m_later.setInterval(0);
    connect(&m_later, &QTimer::timeout, this,
            [this] { fitHeights(0, m_table->model()->rowCount() - 1); });
    const QAbstractItemModel* model = table->model();
    connect(model, &QAbstractItemModel::modelReset, this, &ResultsColumns::fitAll);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { fitRows(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                fitRows(topLeft.row(), bottomRight.row());
            });
    // A sort moves the rows, and their heights with them.
    connect(model, &QAbstractItemModel::layoutChanged, &m_later, qOverload<>(&QTimer::start));
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int before, int now) {
        // The wrapped column stretches, so resizing another column changes its width too and
        // arrives here that way.
        if (column == m_wrapped && before != now)
            m_later.start();
    });
    fitAll();
}

// Starts from the headings' widths, which lets columns shrink again; fitRows() alone only widens
// them. With no rows the last row is -1 and the loops do nothing.
void ResultsColumns::fitAll()
{
    const QAbstractItemModel* model = m_table->model();
    QHeaderView* header = m_table->horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column)
        if (column != m_wrapped)
            header->resizeSection(column, header->sectionSizeHint(column));
    fitRows(0, model->rowCount() - 1);
}

void ResultsColumns::fitRows(int first, int last)
{
    const QAbstractItemModel* model = m_table->model();
    QHeaderView* header = m_table->horizontalHeader();
    const int grid = m_table->showGrid() ? 1 : 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (column == m_wrapped)
            continue;
        // Starting from the present width keeps room for the rows outside the range. A column of
        // 80 with a hint of 95 and a grid line goes to 96.
        int widest = header->sectionSize(column);
        for (int row = first; row <= last; ++row)
            widest = std::max(widest,
                              m_table->sizeHintForIndex(model->index(row, column)).width() + grid);
        if (widest != header->sectionSize(column))
            header->resizeSection(column, widest);
    }
    // Comes after the widths, since a wider column leaves less room for the wrapped one and may
    // add lines.
    fitHeights(first, last);
}

void ResultsColumns::fitHeights(int first, int last)
{
    const int single = m_table->verticalHeader()->defaultSectionSize();
    const int spacing = m_table->fontMetrics().lineSpacing();
    for (int row = first; row <= last; ++row) {
        // With a default height of 24 and a spacing of 16, three lines take 24 + 2 * 16 = 56.
        const int height = single + (lines(row) - 1) * spacing;
        if (m_table->rowHeight(row) != height)
            m_table->setRowHeight(row, height);
    }
}

// The lines the wrapped column's text takes in its cell, as the item view
// draws it: in the cell's width without the grid line and the text's margins,
// wrapped at word boundaries, or anywhere in a word longer than a line.
int ResultsColumns::lines(int row) const
{
    QString text = m_table->model()->index(row, m_wrapped).data().toString();
    const int margin =
        m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1;
    const int grid = m_table->showGrid() ? 1 : 0;
    // A column of 200 with a grid line and margins of 3 leaves 200 - 1 - 6 = 193 for the text.
    const int width = m_table->columnWidth(m_wrapped) - grid - 2 * margin;
    const QFontMetrics metrics = m_table->fontMetrics();
    if (width <= 0 || (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= width))
        return 1;
    // QTextLayout does not break at a newline character, only at the line separator.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, m_table->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int count = 0;
    layout.beginLayout();
    // Counting stops at kMaxLines, which caps the height of a row with a very long text.
    for (QTextLine line = layout.createLine(); line.isValid() && count < kMaxLines;
         line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return std::max(count, 1);
}

// The table width that leaves room pixels for the wrapped column: 300 with a frame of 1 and other
// columns of 80 and 60 gives 442. A vertical header or scroll bar is not counted.
int ResultsColumns::wantedWidth(int room) const
{
    int width = room + 2 * m_table->frameWidth();
    for (int column = 0; column < m_table->model()->columnCount(); ++column)
        if (column != m_wrapped)
            width += m_table->columnWidth(column);
    return width;
}
