// Results table model.
#include "run/ResultsModel.h"

#include "run/RunWorld.h"
#include "store/DataPaths.h"
#include "store/LocalText.h"
#include "store/ResultsFile.h"
#include "store/ToolInput.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The words of results.csv as the table shows them: its headings, the
// outcomes and the actions.
[[maybe_unused]] constexpr const char* kShownWords[] = {
    QT_TRANSLATE_NOOP("ResultsModel", "Group"),
    QT_TRANSLATE_NOOP("ResultsModel", "PC"),
    QT_TRANSLATE_NOOP("ResultsModel", "Action"),
    QT_TRANSLATE_NOOP("ResultsModel", "Outcome"),
    QT_TRANSLATE_NOOP("ResultsModel", "Detail"),
    QT_TRANSLATE_NOOP("ResultsModel", "Time"),
    QT_TRANSLATE_NOOP("ResultsModel", "Tries"),
    QT_TRANSLATE_NOOP("ResultsModel", "Waiting"),
    QT_TRANSLATE_NOOP("ResultsModel", "Accepted"),
    QT_TRANSLATE_NOOP("ResultsModel", "Failed"),
    QT_TRANSLATE_NOOP("ResultsModel", "Refused"),
    QT_TRANSLATE_NOOP("ResultsModel", "Not started"),
    QT_TRANSLATE_NOOP("ResultsModel", "Awake"),
    QT_TRANSLATE_NOOP("ResultsModel", "Did not wake"),
    QT_TRANSLATE_NOOP("ResultsModel", "Ready"),
    QT_TRANSLATE_NOOP("ResultsModel", "Reachable"),
    QT_TRANSLATE_NOOP("ResultsModel", "Skipped"),
    QT_TRANSLATE_NOOP("ResultsModel", "Unknown"),
    QT_TRANSLATE_NOOP("ResultsModel", "Check"),
    QT_TRANSLATE_NOOP("ResultsModel", "Power on"),
    QT_TRANSLATE_NOOP("ResultsModel", "Abort"),
    QT_TRANSLATE_NOOP("ResultsModel", "Power off now"),
    QT_TRANSLATE_NOOP("ResultsModel", "Power off in %1 min"),
    QT_TRANSLATE_NOOP("ResultsModel", "Power off in %1 s"),
    QT_TRANSLATE_NOOP("ResultsModel", "Restart now"),
    QT_TRANSLATE_NOOP("ResultsModel", "Restart in %1 min"),
    QT_TRANSLATE_NOOP("ResultsModel", "Restart in %1 s"),
    QT_TRANSLATE_NOOP("ResultsModel", "Sleep now"),
    QT_TRANSLATE_NOOP("ResultsModel", "Sleep in %1 min"),
    QT_TRANSLATE_NOOP("ResultsModel", "Sleep in %1 s"),
    QT_TRANSLATE_NOOP("ResultsModel", "Log off now"),
    QT_TRANSLATE_NOOP("ResultsModel", "Log off in %1 min"),
    QT_TRANSLATE_NOOP("ResultsModel", "Log off in %1 s"),
    // The action of a slot of the schedule that was missed.
    QT_TRANSLATE_NOOP("ResultsModel", "power-off"),
    QT_TRANSLATE_NOOP("ResultsModel", "power-on"),
};

// The reasons this program gives, in place of a PC's answer, for a PC it did
// not start the tool for; log.txt and results.csv keep them in English.
const char* const kProgramReasons[] = {
    QT_TRANSLATE_NOOP("ResultsModel",
                      "no MAC address: set one with Set MAC, or power the PC off once over ssh"),
    QT_TRANSLATE_NOOP("ResultsModel", "the shutdown tool could not be started"),
    QT_TRANSLATE_NOOP("ResultsModel", "countdown below 0 seconds"),
    QT_TRANSLATE_NOOP("ResultsModel", "it was deleted again and again while it was being written"),
    // %1 is data/poweroff; %2 the system's words for an error.
    QT_TRANSLATE_NOOP("ResultsModel", "%1 is missing"),
    QT_TRANSLATE_NOOP("ResultsModel", "%1 is a symbolic link"),
    QT_TRANSLATE_NOOP("ResultsModel", "%1 is not a regular file"),
    QT_TRANSLATE_NOOP("ResultsModel", "%1 belongs to another user"),
    QT_TRANSLATE_NOOP("ResultsModel", "%1 is writable by other users"),
    QT_TRANSLATE_NOOP("ResultsModel", "%1 is not executable"),
    QT_TRANSLATE_NOOP("ResultsModel", "%1 could not be started: %2"),
    QT_TRANSLATE_NOOP("ResultsModel", "the data folder is writable by other users"),
    QT_TRANSLATE_NOOP("ResultsModel", "the working directory is writable by other users"),
    QT_TRANSLATE_NOOP("ResultsModel", "the program carries no shutdown tool"),
    // What became of a PC when the program ended before its tool did.
    QT_TRANSLATE_NOOP("ResultsModel", "the run was stopped while its tool ran"),
    QT_TRANSLATE_NOOP("ResultsModel", "the run was stopped before the PC answered its check"),
    QT_TRANSLATE_NOOP("ResultsModel", "the check was stopped before its tool ran"),
    // The PCs of engine = ansible sections (AnsiblePlay).
    QT_TRANSLATE_NOOP("ResultsModel",
                      "engine = ansible needs ansible-playbook (apt install ansible)"),
    QT_TRANSLATE_NOOP("ResultsModel", "the run was stopped before Ansible reported on the PC"),
};

// The details this program writes in place of a PC's answer for a PC that
// did what was asked; results.csv keeps them in English.
const char* const kProgramDetails[] = {
    // A PC of Power On that answered before any wake-up packet was sent.
    QT_TRANSLATE_NOOP("ResultsModel", "Already on"),
};

// "Missed: Lab A power-off of Fri 18 Dec 22:00.", the detail of a slot of the
// schedule that was missed (ScheduleSlots::missedText), with the day and
// month names of the user's locale; an empty text for any other detail.
QString shownMissed(const QString& detail)
{
    static const QRegularExpression missed(
        QStringLiteral("^Missed: (.+) (power-off|power-on) of (\\w+) (\\d{1,2}) (\\w+) "
                       "(\\d\\d:\\d\\d)\\.$"));
    const QRegularExpressionMatch match = missed.match(detail);
    if (!match.hasMatch())
        return {};
    const QLocale c = QLocale::c();
    int day = 0;
    int month = 0;
    for (int i = 1; i <= 7 && !day; ++i)
        if (c.dayName(i, QLocale::ShortFormat) == match.captured(3))
            day = i;
    for (int i = 1; i <= 12 && !month; ++i)
        if (c.monthName(i, QLocale::ShortFormat) == match.captured(5))
            month = i;
    if (!day || !month)
        return {};
    const QLocale locale = LocalText::shownLocale();
    const QString date =
        ResultsModel::tr("%1 %2 %3", "the day name, day and month of a missed slot")
            .arg(locale.dayName(day, QLocale::ShortFormat), match.captured(4),
                 locale.monthName(month, QLocale::ShortFormat));
    return ResultsModel::tr("Missed: %1 %2 of %3 %4.")
        .arg(match.captured(1), ResultsModel::tr(match.captured(2).toLatin1().constData()), date,
             match.captured(6));
}

QString shownWord(const QString& word)
{
    return ResultsModel::tr(word.toUtf8().constData());
}

} // namespace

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
    // The formats are translated and the names are the user's locale's: the
    // English under C and English locales, as results.csv never holds it.
    const QDateTime local = time.toLocalTime();
    const QLocale locale = LocalText::shownLocale();
    if (local.date() == RunWorld::real().now().date())
        return locale.toString(
            local, QCoreApplication::translate("ResultsModel", "HH:mm:ss", "a time of today"));
    return locale.toString(local, QCoreApplication::translate("ResultsModel", "yyyy-MM-dd HH:mm:ss",
                                                              "a time of another day"));
}

QString ResultsModel::shownDetail(const QString& detail)
{
    if (const QString missed = shownMissed(detail); !missed.isEmpty())
        return missed;
    for (const char* const shown : kProgramDetails) {
        if (detail == QLatin1String(shown))
            return tr(shown);
    }
    for (const char* const reason : kProgramReasons) {
        const QString format = QString::fromLatin1(reason);
        if (!format.contains(u'%')) {
            if (detail == format)
                return tr(reason);
            continue;
        }
        // Only the tool's own path: a PC's answer may end the same way. Most
        // details are a PC's answer, so none of them costs a pattern.
        if (!detail.startsWith(DataPaths::tool()))
            continue;
        // "%1 is missing" as ^(.+?) is missing$, "%1 ...: %2" with (.*) last.
        QString pattern = QRegularExpression::escape(format);
        pattern.replace(QRegularExpression::escape(QStringLiteral("%1")), QLatin1String("(.+?)"));
        pattern.replace(QRegularExpression::escape(QStringLiteral("%2")), QLatin1String("(.*)"));
        const QRegularExpressionMatch match =
            QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$')).match(detail);
        if (!match.hasMatch() || match.captured(1) != DataPaths::tool())
            continue;
        QString shown = tr(reason).arg(match.captured(1));
        if (match.lastCapturedIndex() >= 2)
            shown = shown.arg(match.captured(2));
        return shown;
    }
    return ToolInput::shownProblem(detail);
}

QString ResultsModel::shownOutcome(Outcome outcome)
{
    return shownWord(outcomeText(outcome));
}

QString ResultsModel::shownAction(const QString& action)
{
    // "Power off in 5 min": the count is no part of the words.
    static const QRegularExpression countdown(QStringLiteral("^(.+ in )(\\d+)( s| min)$"));
    if (const QRegularExpressionMatch match = countdown.match(action); match.hasMatch())
        return shownWord(match.captured(1) + QStringLiteral("%1") + match.captured(3))
            .arg(match.captured(2));
    return shownWord(action);
}

QString ResultsModel::shownAction(const ResultRow& row)
{
    const RowAction& asked = row.asked;
    if (asked.kind == RowAction::Kind::None)
        return shownAction(row.action);
    const ToolCommandLine::Order& order = asked.order;
    if (asked.kind == RowAction::Kind::Check || order.abort || order.wakeUp)
        return shownWord(asked.text());
    // The words of each action and countdown are in the table above.
    const QString what = powerActionName(order.action);
    const qint64 seconds = order.delaySeconds;
    if (seconds == 0)
        return shownWord(what + QStringLiteral(" now"));
    if (seconds % 60 == 0)
        return shownWord(what + QStringLiteral(" in %1 min")).arg(seconds / 60);
    return shownWord(what + QStringLiteral(" in %1 s")).arg(seconds);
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
        return shownAction(row);
    case OutcomeColumn:
        return shownOutcome(row.outcome);
    case DetailColumn:
        return shownDetail(row.detail);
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
    return shownWord(ResultsFile::heading().at(section));
}
