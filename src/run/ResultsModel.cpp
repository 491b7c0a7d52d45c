// Results table model.
#include "run/ResultsModel.h"

#include "run/RunWorld.h"
#include "store/LocalText.h"

#include <QCoreApplication>
#include <QLocale>

#include <iterator>

namespace {

// The headings of results.csv as the table shows them, by column.
constexpr const char* kHeadings[] = {
    QT_TRANSLATE_NOOP("ResultsModel", "Group"),  QT_TRANSLATE_NOOP("ResultsModel", "PC"),
    QT_TRANSLATE_NOOP("ResultsModel", "Action"), QT_TRANSLATE_NOOP("ResultsModel", "Outcome"),
    QT_TRANSLATE_NOOP("ResultsModel", "Detail"), QT_TRANSLATE_NOOP("ResultsModel", "Time"),
    QT_TRANSLATE_NOOP("ResultsModel", "Tries"),
};
// headerData() indexes this array by column number, so a column added without a heading stops the
// build here. The order isn't checked: it has to follow the Column enum by hand.
static_assert(std::size(kHeadings) == ResultsModel::kColumns);

// The words of an action and its countdown: now, in N min, in N s.
struct ActionWords {
    // These are source texts only marked for translation; shownAction() passes them to tr() on
    // each call. The minutes and seconds texts need their %1, which arg() fills with the number.
    const char* now;
    const char* minutes;
    const char* seconds;
};
constexpr ActionWords kPowerOff{QT_TRANSLATE_NOOP("ResultsModel", "Power off now"),
                                QT_TRANSLATE_NOOP("ResultsModel", "Power off in %1 min"),
                                QT_TRANSLATE_NOOP("ResultsModel", "Power off in %1 s")};
constexpr ActionWords kRestart{QT_TRANSLATE_NOOP("ResultsModel", "Restart now"),
                               QT_TRANSLATE_NOOP("ResultsModel", "Restart in %1 min"),
                               QT_TRANSLATE_NOOP("ResultsModel", "Restart in %1 s")};
constexpr ActionWords kSleep{QT_TRANSLATE_NOOP("ResultsModel", "Sleep now"),
                             QT_TRANSLATE_NOOP("ResultsModel", "Sleep in %1 min"),
                             QT_TRANSLATE_NOOP("ResultsModel", "Sleep in %1 s")};
constexpr ActionWords kLogOff{QT_TRANSLATE_NOOP("ResultsModel", "Log off now"),
                              QT_TRANSLATE_NOOP("ResultsModel", "Log off in %1 min"),
                              QT_TRANSLATE_NOOP("ResultsModel", "Log off in %1 s")};

// The switch has no default, so a compiler can warn about an action that was added without words.
// PowerOff leaves the switch for the last return, which also serves a value outside the enum.
const ActionWords& wordsOf(PowerAction action)
{
    switch (action) {
    case PowerAction::PowerOff:
        break;
    case PowerAction::Restart:
        return kRestart;
    case PowerAction::Sleep:
        return kSleep;
    case PowerAction::LogOff:
        return kLogOff;
    }
    return kPowerOff;
}

} // namespace

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultsModel::setResults(RunResults* results)
{
    beginResetModel();
    // The old connections go first, also when results is null; otherwise the former results would
    // go on announcing rows that this model no longer shows.
    disconnect(m_added);
    disconnect(m_changed);
    m_results = results;
    if (results) {
        // The model keeps no copy of the rows, so nothing happens between begin and end: the pair
        // only tells the views that a row now exists at index.
        m_added = connect(results, &RunResults::rowAdded, this, [this](int index) {
            beginInsertRows({}, index, index);
            endInsertRows();
        });
        m_changed = connect(results, &RunResults::rowChanged, this, [this](int index) {
            // The range spans the whole row, and no roles are named, so views and sort proxies
            // take every role as changed.
            emit dataChanged(this->index(index, 0), this->index(index, kColumns - 1));
        });
    }
    endResetModel();
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, hence 0 under a valid parent. m_results is a QPointer, so results
    // deleted elsewhere also count as none.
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
    // The formats are translated and the names are the user's locale's: the
    // English under C and English locales, as results.csv never holds it.
    const QDateTime local = time.toLocalTime();
    const QLocale locale = LocalText::shownLocale();
    // "Today" is judged at each call: a row timed 23:59:50 shows only that until midnight, and
    // gets its date when the text is next asked for.
    if (local.date() == RunWorld::real().now().date())
        return locale.toString(
            local, QCoreApplication::translate("ResultsModel", "HH:mm:ss", "a time of today"));
    return locale.toString(local, QCoreApplication::translate("ResultsModel", "yyyy-MM-dd HH:mm:ss",
                                                              "a time of another day"));
}

QString ResultsModel::shownOutcome(Outcome outcome)
{
    // An outcome outside the enum falls through to an empty text.
    switch (outcome) {
    case Outcome::Waiting:
        return tr("Waiting");
    case Outcome::Accepted:
        return tr("Accepted");
    case Outcome::Failed:
        return tr("Failed");
    case Outcome::Refused:
        return tr("Refused");
    case Outcome::NotStarted:
        return tr("Not started");
    case Outcome::Awake:
        return tr("Awake");
    case Outcome::DidNotWake:
        return tr("Did not wake");
    case Outcome::Ready:
        return tr("Ready");
    case Outcome::Reachable:
        return tr("Reachable");
    case Outcome::Skipped:
        return tr("Skipped");
    case Outcome::Unknown:
        return tr("Unknown");
    }
    return {};
}

QString ResultsModel::shownAction(const ResultRow& row)
{
    const RowAction& asked = row.asked;
    switch (asked.kind) {
    case RowAction::Kind::None:
        // A missed slot's action, or the words of results.csv as it has them.
        return row.action.shown();
    case RowAction::Kind::Check:
        return tr("Check");
    case RowAction::Kind::Order:
        break;
    }
    const ToolCommandLine::Order& order = asked.order;
    // The two flags are tested before the action, so the order's action and delay count only when
    // neither is set.
    if (order.wakeUp)
        return tr("Power on");
    if (order.abort)
        return tr("Abort");
    const ActionWords& words = wordsOf(order.action);
    const qint64 seconds = order.delaySeconds;
    // Zero has to be caught first, since 0 % 60 is 0 too and would read "in 0 min". A delay of 120
    // gives "in 2 min", while 90 is no whole number of minutes and stays "in 90 s".
    if (seconds == 0)
        return tr(words.now);
    if (seconds % 60 == 0)
        return tr(words.minutes).arg(seconds / 60);
    return tr(words.seconds).arg(seconds);
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!m_results || !index.isValid() || index.row() >= m_results->total())
        return {};
    const ResultRow& row = m_results->rows().at(index.row());
    // Answered before the column is looked at, so any cell of a row gives its outcome.
    if (role == OutcomeRole)
        return int(row.outcome);
    // Shown texts would sort wrongly, as "09:15:00" of today comes before "2024-05-01 10:00:00".
    // Milliseconds keep the true order, and a row without a time counts as 0.
    if (role == SortRole && index.column() == TimeColumn)
        return row.time.isValid() ? row.time.toMSecsSinceEpoch() : QVariant(qint64(0));
    // Compared as a number: as text, "10" would come before "9".
    if (role == SortRole && index.column() == TriesColumn)
        return row.tries;
    // The remaining columns sort by their shown text, and tooltips repeat it, so that a cut-off
    // cell can be read in full.
    if (role != Qt::DisplayRole && role != SortRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case GroupColumn:
        return row.group;
    case PcColumn:
        return row.pc;
    case ActionColumn:
        return shownAction(row);
    case OutcomeColumn:
        return shownOutcome(row.outcome);
    case DetailColumn:
        return row.detail.shown();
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
    // This also keeps the index into kHeadings within bounds. The rest goes to Qt's default, which
    // numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    return tr(kHeadings[section]);
}
