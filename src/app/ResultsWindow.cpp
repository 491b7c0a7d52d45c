// The Results window.
#include "app/ResultsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Hides every row whose outcome is no failure while "Failed only" is on.
class FailedOnlyFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFailedOnly(bool on)
    {
        m_failedOnly = on;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (!m_failedOnly)
            return true;
        const QVariant outcome =
            sourceModel()->index(row, 0, parent).data(ResultsModel::OutcomeRole);
        return isFailure(Outcome(outcome.toInt()));
    }
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const QVariant a = left.data(ResultsModel::SortRole);
        const QVariant b = right.data(ResultsModel::SortRole);
        const int order = QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
                          : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                                 : 0;
        // Equal texts keep the run order.
        return order != 0 ? order < 0 : left.row() < right.row();
    }

private:
    bool m_failedOnly = false;
};

QString oneLine(QString text)
{
    text.replace(u'\t', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

ResultsWindow::ResultsWindow(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Window), m_model(new ResultsModel(this)),
      m_shown(new FailedOnlyFilter(this))
{
    setObjectName(QStringLiteral("Results"));
    setWindowTitle(QStringLiteral("Results"));
    setModal(false);

    m_shown->setSourceModel(m_model);
    m_shown->setSortRole(ResultsModel::SortRole);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("Note"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("ResultsTable"));
    m_table->setModel(m_shown);
    // Run order until the user sorts by a column.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(ResultsModel::DetailColumn,
                                                      QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);

    m_failedOnly = new QCheckBox(QStringLiteral("Failed only"), this);
    m_failedOnly->setObjectName(QStringLiteral("FailedOnly"));
    m_retry = new QPushButton(QStringLiteral("Retry Failed"), this);
    m_retry->setObjectName(QStringLiteral("RetryFailed"));
    m_retry->setAutoDefault(false);
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_copy->setObjectName(QStringLiteral("Copy"));
    m_copy->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_failedOnly);
    buttons->addStretch(1);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_copy);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(m_note);
    column->addWidget(m_table, 1);
    column->addLayout(buttons);
    resize(640, 320);

    connect(m_failedOnly, &QCheckBox::toggled, this,
            [this](bool on) { static_cast<FailedOnlyFilter*>(m_shown)->setFailedOnly(on); });
    connect(m_retry, &QPushButton::clicked, this, &ResultsWindow::retryRequested);
    connect(m_copy, &QPushButton::clicked, this, &ResultsWindow::CopyClick);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ResultsWindow::updateState);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ResultsWindow::updateState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ResultsWindow::updateState);
    updateState();
}

void ResultsWindow::setResults(RunResults* results)
{
    m_model->setResults(results);
    for (int column :
         {ResultsModel::GroupColumn, ResultsModel::PcColumn, ResultsModel::ActionColumn,
          ResultsModel::OutcomeColumn, ResultsModel::TimeColumn, ResultsModel::TriesColumn})
        m_table->resizeColumnToContents(column);
    updateState();
}

void ResultsWindow::setLoadProblem(const QString& reason)
{
    m_loadProblem = reason;
    updateState();
}

void ResultsWindow::setSaveProblem(const QString& line)
{
    m_saveProblem = line;
    updateState();
}

void ResultsWindow::setRetryAllowed(bool allowed)
{
    m_retryAllowed = allowed;
    updateState();
}

void ResultsWindow::updateState()
{
    const RunResults* results = m_model->results();
    if (!results) {
        m_note->setText(m_loadProblem.isEmpty()
                            ? QStringLiteral("No run yet.")
                            : QStringLiteral("Earlier results could not be read: ") +
                                  m_loadProblem);
        m_note->show();
    } else if (!results->retryable() && !results->restored()) {
        m_note->setText(QStringLiteral("The check before a run: nothing was powered down."));
        m_note->show();
    } else if (results->restored()) {
        m_note->setText(QStringLiteral("The last run before this start of the program."));
        m_note->show();
    } else if (!m_saveProblem.isEmpty()) {
        m_note->setText(m_saveProblem);
        m_note->show();
    } else {
        m_note->hide();
    }
    m_retry->setEnabled(m_retryAllowed && results && results->retryable() &&
                        results->hasRetryTargets());
    m_copy->setEnabled(results && results->total() > 0);
}

QString ResultsWindow::shownText() const
{
    QStringList lines;
    QStringList heading;
    for (int column = 0; column < ResultsModel::kColumns; ++column)
        heading << m_model->headerData(column, Qt::Horizontal).toString();
    lines << heading.join(u'\t');
    for (int row = 0; row < m_shown->rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < ResultsModel::kColumns; ++column)
            fields << oneLine(m_shown->index(row, column).data().toString());
        lines << fields.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

void ResultsWindow::CopyClick()
{
    QApplication::clipboard()->setText(shownText());
}
