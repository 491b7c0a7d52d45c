// The help window: F1 and Help -> Help open the user guide beside the main
// window, without blocking it.
#include "app/HelpWindow.h"
#include "app/TForm1.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// The guide's headings of one level, as the Markdown source has them.
QStringList sourceHeadings(int level)
{
    const QString mark = QString(level, u'#') + u' ';
    QStringList headings;
    bool fenced = false; // inside a code block a '#' starts a shell comment
    for (const QString& line : HelpWindow::guideText().split(u'\n')) {
        if (line.startsWith(QStringLiteral("```")))
            fenced = !fenced;
        else if (!fenced && line.startsWith(mark))
            headings.append(line.mid(mark.size()).trimmed());
    }
    return headings;
}

// The headings of one level as the help window shows them.
QStringList shownHeadings(const QTextDocument* document, int level)
{
    QStringList headings;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == level)
            headings.append(block.text());
    }
    return headings;
}

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensTheGuide_data();
    void opensTheGuide();
    void contentsAndFindLeadToTheText();
    void firstStartSaysWhatToDoFirst();

private:
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<TForm1> m_window;
};

void TestHelpWindow::init()
{
    m_data = std::make_unique<DataFolder>();
    m_errors = std::make_unique<ErrorRecorder>();
    m_window = std::make_unique<TForm1>();
    m_window->CheckListBox1Fill();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestHelpWindow::cleanup()
{
    m_window.reset();
    m_errors.reset();
    m_data.reset();
}

void TestHelpWindow::opensTheGuide_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F1 in the main window") << true;
    QTest::newRow("Help -> Help") << false;
}

void TestHelpWindow::opensTheGuide()
{
    QFETCH(bool, byKey);
    QVERIFY(!m_window->findChild<HelpWindow*>());
    const auto open = [&] {
        if (byKey)
            QTest::keyClick(m_window.get(), Qt::Key_F1);
        else
            m_window->findChild<QAction*>(QStringLiteral("Help2"))->trigger();
    };
    open();
    auto* help = m_window->findChild<HelpWindow*>();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QCOMPARE(help->windowTitle(), QStringLiteral("Halvern Help"));
    QVERIFY(help->isWindow());
    QVERIFY(!help->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // The guide itself, its first heading on top, every section shown.
    const QStringList titles = sourceHeadings(1);
    QCOMPARE(titles.size(), 1);
    const QTextDocument* document = help->browser()->document();
    QCOMPARE(document->begin().text(), titles.first());
    QCOMPARE(document->begin().blockFormat().headingLevel(), 1);
    const QStringList sections = sourceHeadings(2);
    QVERIFY(sections.size() >= 5);
    QCOMPARE(shownHeadings(document, 2), sections);

    // Escape puts it away; asking again brings the same window back.
    QTest::keyClick(help->browser(), Qt::Key_Escape);
    QVERIFY(!help->isVisible());
    m_window->findChild<QAction*>(QStringLiteral("Help2"))->trigger();
    QVERIFY(help->isVisible());
    QCOMPARE(m_window->findChildren<HelpWindow*>().size(), 1);
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestHelpWindow::contentsAndFindLeadToTheText()
{
    m_window->findChild<QAction*>(QStringLiteral("Help2"))->trigger();
    auto* help = m_window->findChild<HelpWindow*>();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    // Every heading of the first three levels, in the guide's order.
    QStringList expected;
    const QTextDocument* document = help->browser()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (const int level = block.blockFormat().headingLevel(); level >= 1 && level <= 3)
            expected << block.text();
    QListWidget* contents = help->contents();
    QStringList listed;
    for (int row = 0; row < contents->count(); ++row)
        listed << contents->item(row)->text().trimmed();
    QCOMPARE(listed, expected);
    QVERIFY(listed.contains(sourceHeadings(2).last()));

    // A heading chosen by the keyboard: the cursor stands at it.
    contents->setFocus();
    QTest::keyClick(contents, Qt::Key_End);
    QCOMPARE(help->browser()->textCursor().block().text(), expected.last());

    // Find goes from place to place and round to the top again.
    auto* find = help->findChild<QLineEdit*>(QStringLiteral("HelpFind"));
    QTest::keyClicks(find, QStringLiteral("results.csv"));
    QTest::keyClick(find, Qt::Key_Return);
    const int first = help->browser()->textCursor().position();
    QVERIFY(help->browser()->textCursor().selectedText().compare(QStringLiteral("results.csv"),
                                                                 Qt::CaseInsensitive) == 0);
    int steps = 0;
    do {
        QTest::keyClick(find, Qt::Key_Return);
        ++steps;
    } while (help->browser()->textCursor().position() != first && steps < 200);
    QVERIFY(steps < 200);
    find->clear();
    QTest::keyClicks(find, QStringLiteral("no such words zqx"));
    QVERIFY(!help->findNext());
    QCOMPARE(help->findChild<QLabel*>(QStringLiteral("HelpFound"))->text(),
             QStringLiteral("Not found."));
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestHelpWindow::firstStartSaysWhatToDoFirst()
{
    // The starter files hold no group.
    QCOMPARE(m_window->status(),
             QStringLiteral("No groups yet: Edit → Add Group or Edit → Import PCs."));
    DataFolder withGroup;
    withGroup.addGroup("Lab", {"pc1"});
    TForm1 second;
    second.CheckListBox1Fill();
    QCOMPARE(second.status(), QStringLiteral("Ready."));
}

QTEST_MAIN(TestHelpWindow)
#include "TestHelpWindow.moc"
