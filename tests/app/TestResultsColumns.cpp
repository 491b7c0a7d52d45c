// Tests of ResultsColumns: the table's columns as wide as their texts, and
// the wrapped column's rows as high as its text needs, up to three lines,
// as rows come, change and the column's width changes.
#include "app/ResultsColumns.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

// Drives a real table view over a two-column model and measures the row heights and column widths
// that ResultsColumns gives it. Each test gets a fresh model and table from init(), shown at 400
// by 300, and fills column 0 with a name and column 1 with the text that wraps. Heights are turned
// into line counts, except in the last test, which compares pixels with the delegate's own size
// hint.
class TestResultsColumns : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsAreAsHighAsTheirText_data();
    void rowsAreAsHighAsTheirText();
    void aLongerTextWidensItsColumn();
    void aNarrowerColumnTakesMoreLines();
    void aTextOfAnyLengthShowsWhole();

private:
    // One line is the default section height and each further line adds one line spacing. With a
    // default of 22 and a spacing of 16, a row of 54 gives (54 - 22) / 16 + 1 = 3; the division
    // drops any remainder.
    int lineHeights(int row) const
    {
        return (m_table->rowHeight(row) - m_table->verticalHeader()->defaultSectionSize()) /
                   m_table->fontMetrics().lineSpacing() +
               1;
    }
    // The model grows to hold the row and owns the new items; items already in the row are
    // replaced.
    void setRow(int row, const QString& pc, const QString& detail)
    {
        m_model->setItem(row, 0, new QStandardItem(pc));
        m_model->setItem(row, 1, new QStandardItem(detail));
    }

    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<QTableView> m_table;
};

void TestResultsColumns::init()
{
    m_model = std::make_unique<QStandardItemModel>(0, 2);
    m_table = std::make_unique<QTableView>();
    m_table->setModel(m_model.get());
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    new ResultsColumns(m_table.get(), 1);
    m_table->resize(400, 300);
    m_table->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_table.get()));
}

void TestResultsColumns::cleanup()
{
    // The view goes before the model it shows.
    m_table.reset();
    m_model.reset();
}

void TestResultsColumns::rowsAreAsHighAsTheirText_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("lines");
    QTest::newRow("a short reason takes one line") << "lab-a01: not reachable" << 1;
    QTest::newRow("a reason twice the column's width takes two")
        << QString("lab-b02: settings refused: ssh-config /etc/halvern/ssh_config: No such file") +
               " or directory, and the tool stops"
        << 2;
    // 93 characters with no blank, so wrapping at words alone would leave it on one line.
    QTest::newRow("a path without blanks wraps inside itself")
        << QString("/etc/halvern/labs/second-floor/room-204/ssh_config.d/") + QString(40, u'x')
        << 2;
    QTest::newRow("a whole answer stops at three lines") << QString(2000, u'a') << 3;
}

void TestResultsColumns::rowsAreAsHighAsTheirText()
{
    QFETCH(QString, detail);
    QFETCH(int, lines);
    setRow(0, QStringLiteral("lab-a01"), QStringLiteral("ok"));
    setRow(1, QStringLiteral("lab-a02"), detail);
    QCoreApplication::processEvents();
    // The short row beside the long one must keep its single line.
    QCOMPARE(lineHeights(0), 1);
    QCOMPARE(lineHeights(1), lines);
    // Its text changes back: the row goes back to one line.
    m_model->item(1, 1)->setText(QStringLiteral("ok"));
    // No events are processed in between, so the row must shrink during setText() itself.
    QCOMPARE(lineHeights(1), 1);
}

void TestResultsColumns::aLongerTextWidensItsColumn()
{
    setRow(0, QStringLiteral("pc1"), QStringLiteral("ok"));
    const int before = m_table->columnWidth(0);
    m_model->item(0, 0)->setText(QStringLiteral("a-pc-with-a-much-longer-name"));
    QVERIFY(m_table->columnWidth(0) > before);
    QVERIFY(m_table->columnWidth(0) >= m_table->sizeHintForIndex(m_model->index(0, 0)).width());
}

void TestResultsColumns::aNarrowerColumnTakesMoreLines()
{
    setRow(0, QStringLiteral("lab-a01"), QStringLiteral("lab-a01: settings refused: ssh-config"));
    QCoreApplication::processEvents();
    QCOMPARE(lineHeights(0), 1);
    m_table->resize(200, 300);
    // The new width may reach the column only through later events, hence the retry.
    QTRY_VERIFY(lineHeights(0) > 1);
}

// Texts a character longer each time, across the widths where a line ends:
// each row is as high as the table's own delegate needs for the text in the
// cell it draws (the column without its grid line), up to three lines.
void TestResultsColumns::aTextOfAnyLengthShowsWhole()
{
    const QString words =
        QStringLiteral("lab-b02: settings refused: ssh-config %1 ").arg(QString(6, u'x'));
    setRow(0, QStringLiteral("lab-b02"), QString());
    QCoreApplication::processEvents();
    // The tallest row allowed: with three lines, a default of 22 and a spacing of 16, that is 22 +
    // 2 * 16 = 54.
    const int most = m_table->verticalHeader()->defaultSectionSize() +
                     (ResultsColumns::kMaxLines - 1) * m_table->fontMetrics().lineSpacing();
    // The phrase has 45 characters, so the lengths run from 1 to 179.
    for (int length = 1; length < 4 * words.size(); ++length) {
        const QString text = words.repeated(4).left(length);
        m_model->item(0, 1)->setText(text);
        const QModelIndex index = m_model->index(0, 1);
        QStyleOptionViewItem option;
        option.initFrom(m_table.get());
        option.font = m_table->font();
        // Without this feature the delegate would measure the text as a single line; with it, the
        // text wraps to the width of the rectangle set below.
        option.features |= QStyleOptionViewItem::WrapText;
        option.rect = QRect(0, 0, m_table->columnWidth(1) - 1, m_table->rowHeight(0));
        const int needed = m_table->itemDelegateForIndex(index)->sizeHint(option, index).height();
        // A row may be higher than needed but not lower. Past the limit only the limit counts: a
        // text needing 70 with a limit of 54 asks for 54.
        QVERIFY2(m_table->rowHeight(0) >= std::min(needed, most),
                 qPrintable(QStringLiteral("%1 characters need %2 px, the row has %3")
                                .arg(length)
                                .arg(needed)
                                .arg(m_table->rowHeight(0))));
    }
}

QTEST_MAIN(TestResultsColumns)
#include "TestResultsColumns.moc"
