// The Results window.
#include "app/ResultsWindow.h"

#include "app/ResultsColumns.h"
#include "app/skins/Skins.h"
#include "errors/ErrorReport.h"
#include "run/RunWorld.h"
#include "run/ToolCommandLine.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/LocalText.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What the outcome filter offers beside each outcome.
constexpr int kAllOutcomes = -1;
// Both choices are negative so that they can't be mistaken for an outcome: the filter compares a
// row's outcome number only when its own value is 0 or more.
constexpr int kFailedOnly = -2;

enum class Look { Success, Failure, Doubt, Waiting };

// Success and failure are asked first; of what is left, Waiting has its own look and everything
// else falls to Doubt. An outcome that neither isSuccess nor isFailure claims is therefore drawn
// amber with a bar.
Look lookOf(Outcome outcome)
{
    if (isSuccess(outcome))
        return Look::Success;
    if (isFailure(outcome))
        return Look::Failure;
    return outcome == Outcome::Waiting ? Look::Waiting : Look::Doubt;
}

// An outcome's colour from the palette: a green, red or amber of the
// lightness that reads on the palette's rows, light on a dark base, dark on
// a light one; waiting rows keep the text colour.
QColor lookColour(Look look, const QPalette& palette)
{
    if (look == Look::Waiting)
        return palette.color(QPalette::Text);
    // A base of lightness 1.0 (white) gives colours of lightness 0.30, one of 0.1 gives 0.70.
    const bool darkBase = palette.color(QPalette::Base).lightnessF() < 0.5;
    // fromHslF takes the hue as a part of the full circle: 120 degrees is 0.333, 38 degrees about
    // 0.106.
    const qreal hue = look == Look::Success   ? 120.0 / 360
                      : look == Look::Failure ? 0.0
                                              : 38.0 / 360;
    return Skins::readableOn(QColor::fromHslF(hue, 0.85, darkBase ? 0.70 : 0.30), palette);
}

// A disc of the outcome's colour with a tick, a cross, a bar or a ring.
QIcon lookIcon(Look look, const QPalette& palette)
{
    // data() asks for an icon again and again as cells are drawn, so each is painted once and kept
    // for the life of the program. The key holds both colours as well as the look: after a change
    // of palette the key differs and a new icon is made instead of a stale one being found.
    static QHash<QString, QIcon> made;
    const QColor colour = lookColour(look, palette);
    const QColor mark = palette.color(QPalette::Base);
    const QString key = QStringLiteral("%1 %2 %3").arg(int(look)).arg(colour.rgb()).arg(mark.rgb());
    if (const auto found = made.constFind(key); found != made.constEnd())
        return *found;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen, 2 wide, runs along the middle of its line, so this ring of 2 to 14 reaches from 1
    // to 15, the same outer edge as the disc below.
    if (look == Look::Waiting) {
        painter.setPen(QPen(colour, 2));
        painter.drawEllipse(QRectF(2, 2, 12, 12));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        // The mark takes the colour of the rows' base, so it looks cut out of the disc. The round
        // cap also turns the single point of the Doubt mark into a round dot.
        painter.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap));
        if (look == Look::Success)
            painter.drawPolyline(QPolygonF({{4.5, 8.5}, {7, 11}, {11.5, 5}}));
        else if (look == Look::Failure) {
            painter.drawLine(QPointF(5, 5), QPointF(11, 11));
            painter.drawLine(QPointF(11, 5), QPointF(5, 11));
        } else {
            painter.drawLine(QPointF(8, 4.5), QPointF(8, 8.5));
            painter.drawPoint(QPointF(8, 11.5));
        }
    }
    // Painting must be over before the pixmap is copied into the icon; the painter's own end would
    // come only after the return value is made.
    painter.end();
    return made.insert(key, QIcon(pixmap)).value();
}

// Tabs and line ends are the separators of the text rowsText builds, so one left inside a field
// would shift the columns or split the row. Each character becomes one space, so a "\r\n" leaves
// two.
QString oneLine(QString text)
{
    text.replace(u'\t', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// A word as a POSIX shell takes it: as it is when it holds nothing special.
QString shellWord(const QString& word)
{
    // The pattern needs at least one character, so an empty word fails it and comes out as ''
    // rather than vanishing from the command line. A backslash isn't in the set, so \\lab01 is
    // quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=+-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Between single quotes a shell takes everything literally except the single quote itself.
    // That one closes the quotes, stands escaped and opens them again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

namespace {

QString dayAndTime(const QDateTime& time)
{
    // The user's locale's names in the translated format: under C and the
    // English locales "Fri 18 Dec 2026 22:00".
    return LocalText::shownLocale().toString(
        time.toLocalTime(), ResultsWindow::tr("ddd d MMM yyyy HH:mm", "the time of a summary"));
}

// The kinds of kept results as this window names them.
QString kindWord(ResultsHistory::Kind kind)
{
    // Run leaves the switch for the last return, which so also answers for a value that is none of
    // the three. With no default, a compiler can warn when a new kind has no case here.
    switch (kind) {
    case ResultsHistory::Kind::Check:
        return ResultsWindow::tr("Check");
    case ResultsHistory::Kind::PowerOn:
        return ResultsWindow::tr("Power On");
    case ResultsHistory::Kind::Run:
        break;
    }
    return ResultsWindow::tr("Run");
}

} // namespace

// The rows as shown: filtered by outcome and by a search of group and PC,
// sorted, and the outcome drawn in its colour with its icon.
class ResultsShown : public QSortFilterProxyModel {
public:
    // The view is kept for its palette alone, which data() reads at every call, so the colours
    // follow a change of skin without this model being told.
    ResultsShown(QWidget* view, QObject* parent) : QSortFilterProxyModel(parent), m_view(view) {}

    void setOutcomeFilter(int filter)
    {
        m_filter = filter;
        invalidateFilter();
    }
    void setSearch(const QString& text)
    {
        // Trimmed, so a search of nothing but spaces counts as empty and hides no row.
        m_search = text.trimmed();
        invalidateFilter();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == ResultsModel::OutcomeColumn &&
            (role == Qt::DecorationRole || role == Qt::ForegroundRole)) {
            // This asks the same index for another role, so the call comes back into data(),
            // misses the condition above and goes on to the base class: one step of recursion, no
            // loop.
            const Outcome outcome = Outcome(index.data(ResultsModel::OutcomeRole).toInt());
            const QPalette& palette = m_view->palette();
            if (role == Qt::DecorationRole)
                return lookIcon(lookOf(outcome), palette);
            return QBrush(lookColour(lookOf(outcome), palette));
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    // A row has to pass the outcome filter and the search. The row number is the source model's,
    // not the shown one, so everything is read from the source; asking this model's own indexes
    // here would depend on the filtering still being worked out.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QAbstractItemModel* source = sourceModel();
        const Outcome outcome =
            Outcome(source->index(row, 0, parent).data(ResultsModel::OutcomeRole).toInt());
        // kAllOutcomes (-1) passes this test and the next one: it isn't kFailedOnly and it isn't 0
        // or more.
        if (m_filter == kFailedOnly && !isFailure(outcome))
            return false;
        if (m_filter >= 0 && int(outcome) != m_filter)
            return false;
        if (m_search.isEmpty())
            return true;
        // A match in either column is enough, anywhere in the text and in any case: "lab" finds
        // the group "Old Lab" as well as the PC "LAB01".
        for (int column : {ResultsModel::GroupColumn, ResultsModel::PcColumn})
            if (source->index(row, column, parent)
                    .data()
                    .toString()
                    .contains(m_search, Qt::CaseInsensitive))
                return true;
        return false;
    }
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        // The indexes are the source model's, and SortRole gives the values to order by, which
        // needn't be the texts shown. Values that can't be compared with each other count as equal
        // and so fall back to the row numbers.
        const QVariant a = left.data(ResultsModel::SortRole);
        const QVariant b = right.data(ResultsModel::SortRole);
        const int order = QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
                          : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                                 : 0;
        // Equal texts keep the run order.
        return order != 0 ? order < 0 : left.row() < right.row();
    }

private:
    QWidget* m_view;
    int m_filter = kAllOutcomes;
    QString m_search;
};

// The widgets are made first, then laid out, and connected last, so nothing done while filling
// them reaches a handler: the first item added to the filter, for one, already changes its current
// index. The closing updateState sets the note and the buttons for the state without results.
ResultsWindow::ResultsWindow(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Window), m_model(new ResultsModel(this))
{
    setObjectName(QStringLiteral("Results"));
    setWindowTitle(tr("Results"));
    setModal(false);

    m_history = new QComboBox(this);
    m_history->setObjectName(QStringLiteral("History"));
    m_history->setAccessibleName(tr("Results shown"));
    m_history->setAccessibleDescription(
        tr("The last results, or one of the last 20 runs, checks and Power Ons"));
    auto* historyLabel = new QLabel(tr("&Results of:"), this);
    historyLabel->setBuddy(m_history);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("Note"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);

    m_table = new QTableView(this);
    m_shown = new ResultsShown(m_table, this);
    m_shown->setSourceModel(m_model);
    m_shown->setSortRole(ResultsModel::SortRole);
    m_table->setObjectName(QStringLiteral("ResultsTable"));
    m_table->setAccessibleName(tr("Results"));
    m_table->setAccessibleDescription(
        tr("One row per PC: press Enter or double-click for its whole detail and command line"));
    m_table->setModel(m_shown);
    // Run order until the user sorts by a column.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the column the header's indicator names, so the
    // indicator has to be cleared before this line or the table would open sorted.
    m_table->setSortingEnabled(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    // Tab then leaves the table for the next widget of the tab order set below, instead of walking
    // from cell to cell.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    // At least 16 for the outcome's icon, whatever the font, and 6 of air: a font 14 high gives
    // rows of 22, one 20 high rows of 26.
    m_table->verticalHeader()->setDefaultSectionSize(std::max(m_table->fontMetrics().height(), 16) +
                                                     6);
    // Every column as wide as its texts, so no PC is ever cut; Detail takes
    // the rest, wrapped.
    m_columns = new ResultsColumns(m_table, ResultsModel::DetailColumn);

    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("Filter"));
    m_filter->setAccessibleName(tr("Outcome"));
    m_filter->setAccessibleDescription(tr("Shows only the rows of this outcome"));
    m_filter->addItem(tr("All outcomes"), kAllOutcomes);
    m_filter->addItem(tr("Failed only"), kFailedOnly);
    // Each item carries its outcome's number as data, and the handler reads that, so the order and
    // the translated names are free to change. An outcome missing from this list could not be
    // filtered for; summaryText has a list of its own to keep in step.
    for (Outcome outcome :
         {Outcome::Accepted, Outcome::Ready, Outcome::Reachable, Outcome::Awake, Outcome::Waiting,
          Outcome::Failed, Outcome::Refused, Outcome::NotStarted, Outcome::DidNotWake,
          Outcome::Skipped, Outcome::Unknown})
        m_filter->addItem(ResultsModel::shownOutcome(outcome), int(outcome));
    auto* filterLabel = new QLabel(tr("&Outcome:"), this);
    filterLabel->setBuddy(m_filter);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Search"));
    m_search->setAccessibleName(tr("Find group or PC"));
    m_search->setPlaceholderText(tr("Group or PC"));
    m_search->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(tr("&Find:"), this);
    searchLabel->setBuddy(m_search);

    m_retry = new QPushButton(tr("R&etry Failed"), this);
    m_retry->setObjectName(QStringLiteral("RetryFailed"));
    m_saveAs = new QPushButton(tr("&Save As..."), this);
    m_saveAs->setObjectName(QStringLiteral("SaveAs"));
    m_copy = new QPushButton(tr("&Copy"), this);
    m_copy->setObjectName(QStringLiteral("Copy"));
    m_copy->setAccessibleDescription(
        tr("Copies the selected rows, or every row shown when none is selected"));
    m_copyAll = new QPushButton(tr("Copy &All"), this);
    m_copyAll->setObjectName(QStringLiteral("CopyAll"));
    m_copyAll->setAccessibleDescription(tr("Copies every row shown"));
    // Push buttons in a QDialog are auto-default, so Enter in the search field or the table could
    // click one of them, Retry Failed included.
    for (QPushButton* button : {m_retry, m_saveAs, m_copy, m_copyAll})
        button->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(historyLabel);
    top->addWidget(m_history, 1);
    auto* filters = new QHBoxLayout;
    filters->addWidget(filterLabel);
    filters->addWidget(m_filter);
    filters->addSpacing(12);
    filters->addWidget(searchLabel);
    filters->addWidget(m_search, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_saveAs);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_copyAll);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(top);
    column->addWidget(m_summary);
    column->addWidget(m_note);
    column->addLayout(filters);
    column->addWidget(m_table, 1);
    column->addLayout(buttons);
    resize(760, 360);
    const QList<QWidget*> tabOrder{m_history, m_filter, m_search, m_table,
                                   m_retry,   m_saveAs, m_copy,   m_copyAll};
    // setTabOrder links one pair at a time, so the pairs have to be set from first to last for the
    // chain to hold.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(m_filter, &QComboBox::currentIndexChanged, this,
            [this] { m_shown->setOutcomeFilter(m_filter->currentData().toInt()); });
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_shown->setSearch(text); });
    // activated comes from the user's choice alone, not from setCurrentIndex, so showHistoryEntry
    // and setResults can move the chooser without starting another load. Item 0 is the last
    // results, so item n stands for entry n - 1 and item 0 gives -1.
    connect(m_history, &QComboBox::activated, this,
            ErrorReport::guarded([this] { showHistoryEntry(m_history->currentIndex() - 1); }));
    connect(m_retry, &QPushButton::clicked, this, &ResultsWindow::retryRequested);
    connect(m_saveAs, &QPushButton::clicked, this, ErrorReport::guarded([this] { SaveAsClick(); }));
    connect(m_copy, &QPushButton::clicked, this, &ResultsWindow::CopyClick);
    connect(m_copyAll, &QPushButton::clicked, this, &ResultsWindow::CopyAllClick);
    connect(m_table, &QTableView::activated, this,
            [this](const QModelIndex& index) { showRow(index.row()); });
    // These listen to the source model, not the filtered one: the summary and the buttons speak of
    // all the results, whatever the filter hides.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ResultsWindow::updateState);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ResultsWindow::updateState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ResultsWindow::updateState);
    ErrorReport::run([this] { reloadHistory(); });
    updateState();
}

void ResultsWindow::setResults(RunResults* results)
{
    // The same results given again keep their start time and their connection, but they are still
    // put back on show in place of a history entry.
    if (results != m_live) {
        m_live = results;
        m_liveSince = RunWorld::real().now();
        // The history gets each results' entry as their last outcome comes.
        if (results)
            connect(results, &RunResults::completed, this, [this, results] {
                // Earlier results may still be alive and complete after newer ones took their
                // place; those are ignored.
                if (results == m_live)
                    ErrorReport::run([this] { reloadHistory(); });
            });
    }
    ErrorReport::run([this] { reloadHistory(); });
    // reloadHistory keeps the user's choice, so the chooser is put back to the last results after
    // it, not before.
    m_history->setCurrentIndex(0);
    m_model->setResults(results);
    // Deleted only now that the model has its new results; before that the model could still be
    // reading these rows.
    delete std::exchange(m_fromHistory, nullptr);
    fitColumns();
    updateState();
}

void ResultsWindow::fitColumns()
{
    // Wide enough for every column but Detail, which gets what is left, and
    // the window's margins.
    const int wanted = m_columns->wantedWidth(320) + 12;
    // The window only ever grows here, and only while hidden, so a size the user sees is left
    // alone. A wanted width of 912 widens the first 760 to 912; 1300 stops at 1200.
    if (!isVisible() && wanted > width())
        resize(std::min(wanted, 1200), height());
}

void ResultsWindow::showEvent(QShowEvent* event)
{
    // Results may have been kept or dropped since the chooser was last filled.
    ErrorReport::run([this] { reloadHistory(); });
    QDialog::showEvent(event);
}

// This setter and the two after it only store their value; updateState decides whether it shows. A
// load problem is seen only while there are no results, save problems only when no other note
// applies.
void ResultsWindow::setLoadProblem(const Reason& reason)
{
    m_loadProblem = reason;
    updateState();
}

void ResultsWindow::setSaveProblems(const QList<Reason>& lines)
{
    m_saveProblems = lines;
    updateState();
}

void ResultsWindow::setRetryAllowed(bool allowed)
{
    m_retryAllowed = allowed;
    updateState();
}

void ResultsWindow::reloadHistory()
{
    // The choice is remembered by its path, read before m_entries is replaced, because positions
    // move: with entry 1 chosen (item 2) and a newer one added in front, the same results are
    // found as entry 2 (item 3).
    const QString chosen = m_history->currentIndex() > 0
                               ? m_entries.value(m_history->currentIndex() - 1).path
                               : QString();
    m_entries = ResultsHistory::entries();
    // Clearing and refilling change the current index several times; none of that should look like
    // a choice.
    const QSignalBlocker quiet(m_history);
    m_history->clear();
    m_history->addItem(tr("Last results"));
    int index = 0;
    for (const ResultsHistory::Entry& entry : std::as_const(m_entries)) {
        m_history->addItem(
            LocalText::shownLocale().toString(
                entry.time, tr("ddd d MMM yyyy HH:mm:ss", "the time of kept results")) +
            QStringLiteral(" - ") + kindWord(entry.kind));
        if (entry.path == chosen)
            index = m_history->count() - 1;
    }
    m_history->setCurrentIndex(index);
}

void ResultsWindow::showHistoryEntry(int index)
{
    // The old kept results stay alive until the model has been given others, and are deleted at
    // the end.
    RunResults* before = m_fromHistory;
    m_fromHistory = nullptr;
    // Any index outside the list, -1 included, means the last results. m_live is a QPointer, so it
    // is null, and the window shows no results, if they have been destroyed meanwhile.
    if (index < 0 || index >= m_entries.size()) {
        m_history->setCurrentIndex(0);
        m_model->setResults(m_live);
    } else {
        // The chooser moves before the model gets the results, as shownKind looks up a kept
        // entry's kind by the chooser's position.
        m_history->setCurrentIndex(index + 1);
        // Restored results: nothing of them can be retried.
        m_fromHistory = RunResults::fromRecords(ResultsHistory::read(m_entries.at(index)), this);
        m_model->setResults(m_fromHistory);
    }
    delete before;
    fitColumns();
    updateState();
}

ResultsHistory::Kind ResultsWindow::shownKind() const
{
    if (m_fromHistory)
        return m_entries.value(m_history->currentIndex() - 1).kind;
    const RunResults* results = m_model->results();
    if (results && results->wakeUp())
        return ResultsHistory::Kind::PowerOn;
    // Results don't say outright that they are a check, so it is told by what they are not.
    // Restored results and missed runs are ruled out by name, since not being retryable would
    // otherwise make them pass for checks.
    if (results && !results->retryable() && !results->restored() && !results->missedSlots())
        return ResultsHistory::Kind::Check;
    return ResultsHistory::Kind::Run;
}

// results must not be null; updateState asks only when there are some.
QString ResultsWindow::summaryText(const RunResults* results, ResultsHistory::Kind kind,
                                   const QDateTime& since)
{
    QDateTime first;
    // The rows stand in run order, not in the order their outcomes came, so all are looked at for
    // the earliest time. Rows without a time are passed over: 22:05, none and 22:00 give 22:00.
    for (const ResultRow& row : results->rows())
        if (row.time.isValid() && (!first.isValid() || row.time < first))
            first = row.time;
    QString text = kindWord(kind) + tr(" of ") + dayAndTime(first.isValid() ? first : since) +
                   QStringLiteral(": ");
    QStringList counts;
    // This order is the order of the summary, with the waiting ones last, and outcomes that count
    // 0 are left out. One missing from this list would be missing from the line too.
    for (Outcome outcome :
         {Outcome::Accepted, Outcome::Ready, Outcome::Reachable, Outcome::Awake, Outcome::Failed,
          Outcome::Refused, Outcome::NotStarted, Outcome::DidNotWake, Outcome::Skipped,
          Outcome::Unknown, Outcome::Waiting})
        if (const int n = results->count(outcome))
            counts << QStringLiteral("%1 %2").arg(n).arg(
                ResultsModel::shownOutcome(outcome).toLower());
    return text + (counts.isEmpty() ? tr("no PCs") : counts.join(QStringLiteral(", ")));
}

QString ResultsWindow::commandLineText(const ResultRow& row)
{
    std::optional<Expected<QStringList>> arguments;
    // Every case has to fill arguments or return, because the optional is dereferenced right after
    // the switch without a test.
    switch (row.asked.kind) {
    case RowAction::Kind::Check:
        arguments = ToolCommandLine::check(row.pc);
        break;
    case RowAction::Kind::Order:
        arguments = ToolCommandLine::build(row.asked.order, row.pc);
        break;
    case RowAction::Kind::None:
        return tr("None: no tool is started for this action");
    }
    // The star opens the optional, and the test is of the Expected inside it: when no command line
    // could be made, its reason is shown instead.
    if (!*arguments)
        return tr("None: ") + arguments->reason().shown();
    QStringList words{DataPaths::tool()};
    for (const QString& argument : std::as_const(arguments->value()))
        words << shellWord(argument);
    return words.join(u' ');
}

// Sets the summary, the note and the buttons afresh from the present state, so it may be called
// after any change, in any number. The order of the tests matters: the first that fits gives the
// note, so kept results are named as such before their other traits are asked.
void ResultsWindow::updateState()
{
    const RunResults* results = m_model->results();
    if (results)
        m_summary->setText(summaryText(results, shownKind(), m_liveSince));
    m_summary->setVisible(results != nullptr);
    if (!results) {
        m_note->setText(m_loadProblem.isNone()
                            ? tr("No run yet.")
                            : tr("Earlier results could not be read: ") + m_loadProblem.shown());
        m_note->show();
    } else if (m_fromHistory) {
        m_note->setText(tr("Kept results: they cannot be retried."));
        m_note->show();
    } else if (results->missedSlots()) {
        m_note->setText(tr("Runs of the schedule that were missed: nothing was started."));
        m_note->show();
    } else if (!results->retryable() && !results->restored()) {
        m_note->setText(tr("The check before a run: nothing was powered down."));
        m_note->show();
    } else if (results->restored()) {
        m_note->setText(tr("The last run before this start of the program."));
        m_note->show();
    } else if (!m_saveProblems.isEmpty()) {
        QStringList shown;
        for (const Reason& line : std::as_const(m_saveProblems))
            shown << line.shown();
        m_note->setText(shown.join(u'\n'));
        m_note->show();
    } else {
        m_note->hide();
    }
    // All four must hold: no run in progress, results on show, results of a kind that can be
    // retried, and at least one PC to retry.
    m_retry->setEnabled(m_retryAllowed && results && results->retryable() &&
                        results->hasRetryTargets());
    // Counted over all the results, not the rows shown, so the buttons stay enabled when a filter
    // hides every row; Copy then gives the heading line alone.
    const bool rows = results && results->total() > 0;
    m_copy->setEnabled(rows);
    m_copyAll->setEnabled(rows);
    m_saveAs->setEnabled(rows);
}

// The numbers are rows of the filtered and sorted model, as the table's own indexes are. The
// columns come in the model's order, and the text ends with a line end: two rows make three lines.
QString ResultsWindow::rowsText(const QList<int>& shownRows) const
{
    QStringList lines;
    QStringList heading;
    for (int column = 0; column < ResultsModel::kColumns; ++column)
        heading << m_model->headerData(column, Qt::Horizontal).toString();
    lines << heading.join(u'\t');
    for (int row : shownRows) {
        QStringList fields;
        for (int column = 0; column < ResultsModel::kColumns; ++column)
            fields << oneLine(m_shown->index(row, column).data().toString());
        lines << fields.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

QString ResultsWindow::shownText() const
{
    QList<int> rows;
    for (int row = 0; row < m_shown->rowCount(); ++row)
        rows << row;
    return rowsText(rows);
}

QString ResultsWindow::selectedText() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return shownText();
    // The selection lists its rows in no promised order; sorting puts them as they stand in the
    // table.
    std::sort(rows.begin(), rows.end());
    return rowsText(rows);
}

void ResultsWindow::CopyClick()
{
    QApplication::clipboard()->setText(selectedText());
}

void ResultsWindow::CopyAllClick()
{
    QApplication::clipboard()->setText(shownText());
}

void ResultsWindow::SaveAsClick()
{
    QFileDialog dialog(this, tr("Save Results As"));
    dialog.setObjectName(QStringLiteral("SaveResultsAs"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({tr("CSV files (*.csv)"), tr("All files (*)")});
    // A name typed without an ending gets this one: "lab" is saved as lab.csv.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("results.csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The window stays live while the dialog is open, so saveTo takes the results the model has
    // now, not those from when the button was clicked.
    saveTo(dialog.selectedFiles().constFirst());
}

void ResultsWindow::saveTo(const QString& path) const
{
    // Written from the results themselves, not through the filtered model, so neither the filter
    // nor the sort has a say. Without results no file is touched.
    if (const RunResults* results = m_model->results())
        LineFile::writeBytes(path, ResultsFile::toBytes(results->records()));
}

void ResultsWindow::showRow(int shownRow)
{
    const RunResults* results = m_model->results();
    // A shown row that doesn't exist maps to an invalid index, whose row is -1, and is turned away
    // below.
    const int row = m_shown->mapToSource(m_shown->index(shownRow, 0)).row();
    if (!results || row < 0 || row >= results->total())
        return;
    const ResultRow& r = results->rows().at(row);
    // Each arg call fills the lowest numbers still open: the five texts %1 to %5, the tries %6,
    // the last two %7 and %8. The calls have to stay in that order.
    const QString text =
        tr("Group: %1\nPC: %2\nAction: %3\nOutcome: %4\nTime: %5\nTries: %6\n\n"
           "Detail:\n%7\n\nThe tool's command line:\n%8\n")
            .arg(r.group, r.pc, ResultsModel::shownAction(r), ResultsModel::shownOutcome(r.outcome),
                 ResultsModel::timeText(r.time))
            .arg(r.tries)
            .arg(r.detail.shown(), commandLineText(r));
    QDialog box(this);
    box.setObjectName(QStringLiteral("ResultRow"));
    box.setWindowTitle(r.pc);
    auto* view = new QPlainTextEdit(text, &box);
    view->setObjectName(QStringLiteral("RowText"));
    view->setAccessibleName(tr("The row's whole text"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &box);
    // A Close button has the reject role, so the box reports it as rejected, not accepted.
    connect(close, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* column = new QVBoxLayout(&box);
    column->addWidget(view, 1);
    column->addWidget(close);
    box.resize(520, 320);
    // exec runs an event loop in which new results may arrive and the old ones go, so the row is
    // not touched after this; the text is a copy made before.
    box.exec();
}
