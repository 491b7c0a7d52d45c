// Results table model.
#include "run/ResultsModel.h"

#include "store/ResultsFile.h"

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultsModel::setResults(RunResults* results)
{
    beginResetModel();
    disconnect(m_added);
    disconnect(m_changed);
    m_results = results;
    if (results) {
        m_added = connect(results, &RunResults::rowAdded, this, [this](int index) {
            beginInsertRows({}, index, index);
            endInsertRows();
        });
        m_changed = connect(results, &RunResults::rowChanged, this, [this](int index) {
            emit dataChanged(this->index(index, 0), this->index(index, kColumns - 1));
        });
    }
    endResetModel();
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_results ? 0 : m_results->total();
}

int ResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QString ResultsModel::timeText(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    if (local.date() == QDate::currentDate())
        return local.toString(QStringLiteral("HH:mm:ss"));
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!m_results || !index.isValid() || index.row() >= m_results->total())
        return {};
    const ResultRow& row = m_results->rows().at(index.row());
    if (role == OutcomeRole)
        return int(row.outcome);
    if (role == SortRole && index.column() == TimeColumn)
        return row.time.isValid() ? row.time.toMSecsSinceEpoch() : QVariant(qint64(0));
    if (role == SortRole && index.column() == TriesColumn)
        return row.tries;
    if (role != Qt::DisplayRole && role != SortRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case GroupColumn:
        return row.group;
    case PcColumn:
        return row.pc;
    case ActionColumn:
        return row.action;
    case OutcomeColumn:
        return outcomeText(row.outcome);
    case DetailColumn:
        return row.detail;
    case TimeColumn:
        return timeText(row.time);
    case TriesColumn:
        return QString::number(row.tries);
    default:
        return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ResultsFile::heading().at(section);
}
