// The help window.
#include "app/HelpWindow.h"

#include <QAccessibleWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A screen reader is told that the guide is a window of its own, named by its
// title; Qt would give a plain widget the role of a filler.
QAccessibleInterface* helpWindowAccessible(const QString& className, QObject* object)
{
    // Qt asks with the class name and then those of its base classes, so the guide matches on its
    // own name. The type check has to come before the cast, since factories are asked about
    // objects that are not widgets too. Null for the rest lets Qt go on to its other factories.
    if (className == QLatin1String("HelpWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

HelpWindow::HelpWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window)
{
    // A static initialised by a lambda installs the factory once in the process, however many help
    // windows are made.
    static const bool accessibleAsWindow = [] {
        QAccessible::installFactory(helpWindowAccessible);
        return true;
    }();
    (void)accessibleAsWindow;
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Halvern Help"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    m_browser->setAccessibleName(tr("The guide"));
    // Web links go to the desktop's browser. Without this the text browser would try to load them
    // in place of the guide.
    m_browser->setOpenExternalLinks(true);
    m_browser->setMarkdown(guideText());
    m_browser->document()->setDocumentMargin(12);

    // The contents: every heading down to the third level, indented by level.
    m_contents = new QListWidget(this);
    m_contents->setObjectName(QStringLiteral("HelpContents"));
    m_contents->setAccessibleName(tr("Contents"));
    // Headings are taken from the parsed document, so the Markdown must be set before this loop.
    // Each item keeps its block's character position, which goToHeading() later gives to a cursor;
    // it holds as long as the text is not replaced. A third-level heading is indented by 2 * (3 -
    // 1) = 4 spaces.
    for (QTextBlock block = m_browser->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 3)
            continue;
        auto* item = new QListWidgetItem(QString(2 * (level - 1), u' ') + block.text(), m_contents);
        item->setData(Qt::UserRole, block.position());
        // The bare heading, so that a screen reader does not get the indenting spaces.
        item->setData(Qt::AccessibleTextRole, block.text());
    }

    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("HelpFind"));
    m_find->setAccessibleName(tr("Find in the guide"));
    m_find->setPlaceholderText(tr("Enter finds the next place"));
    m_find->setClearButtonEnabled(true);
    auto* findLabel = new QLabel(tr("&Find:"), this);
    findLabel->setBuddy(m_find);
    m_found = new QLabel(this);
    m_found->setObjectName(QStringLiteral("HelpFound"));

    // Escape puts the guide away, as it does a dialog.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findNext(); });
    // A "Not found." belongs to the text searched for, so it goes as soon as that text is edited.
    connect(m_find, &QLineEdit::textChanged, m_found, &QLabel::clear);
    connect(m_contents, &QListWidget::currentRowChanged, this, &HelpWindow::goToHeading);

    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(6, 6, 6, 0);
    findRow->addWidget(findLabel);
    findRow->addWidget(m_find, 1);
    findRow->addWidget(m_found);
    auto* split = new QSplitter(this);
    split->addWidget(m_contents);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    // The contents as wide as their longest heading, the guide the rest.
    const int contents =
        std::max(190, m_contents->sizeHintForColumn(0) + 2 * m_contents->frameWidth() +
                          m_contents->verticalScrollBar()->sizeHint().width());
    // With a column of 230, a frame of 1 and a scroll bar of 17 the contents get 230 + 2 + 17 =
    // 249 and the guide 511 of the 760. The list has to be filled before it is measured.
    split->setSizes({contents, 760 - contents});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(findRow);
    layout->addWidget(split, 1);
    // Left alone, Tab would follow the order of creation, which starts with the guide's text.
    setTabOrder(m_find, m_contents);
    setTabOrder(m_contents, m_browser);
    resize(760, 640);
}

bool HelpWindow::findNext()
{
    const QString text = m_find->text();
    if (text.isEmpty())
        return false;
    // The search starts at the cursor, and a hit selects the place, so the next call goes on
    // behind it. On a miss the cursor goes to the start for one more try, which also finds places
    // before the old position. When that fails too, the cursor stays at the start.
    if (!m_browser->find(text)) {
        QTextCursor top(m_browser->document());
        m_browser->setTextCursor(top);
        if (!m_browser->find(text)) {
            m_found->setText(tr("Not found."));
            return false;
        }
    }
    m_found->clear();
    return true;
}

void HelpWindow::goToHeading(int row)
{
    // The list reports row -1 when it has no current row; there is no item then and the view
    // stays.
    QListWidgetItem* item = m_contents->item(row);
    if (!item)
        return;
    QTextCursor cursor(m_browser->document());
    cursor.setPosition(item->data(Qt::UserRole).toInt());
    m_browser->setTextCursor(cursor);
    // The heading at the top of the view, not merely somewhere in it.
    m_browser->verticalScrollBar()->setValue(m_browser->verticalScrollBar()->maximum());
    // From the very bottom the view scrolls up just far enough to show the cursor, which leaves
    // the heading on the top line. A heading within the last page is visible already, so the view
    // stays at the bottom.
    m_browser->ensureCursorVisible();
}

QString HelpWindow::guideText()
{
    // The fallback text is Markdown with a heading as well, so the contents list still gets an
    // entry.
    QFile guide(QStringLiteral(":/docs/guide.md"));
    if (!guide.open(QIODevice::ReadOnly))
        return tr("# Halvern Help\n\nThe guide is missing from this program.\n");
    return QString::fromUtf8(guide.readAll());
}

void HelpWindow::showGuide()
{
    // A guide already on screen keeps the place the user gave it; a hidden one is placed anew at
    // each showing.
    if (isVisible()) {
        raise();
    } else {
        if (QWidget* owner = parentWidget()) {
            // Beside the main window when the screen has room, else over it.
            const QRect frame = owner->window()->frameGeometry();
            // A main window at x 100 and 800 wide ends at 899, so the guide starts at 907 and, 760
            // wide, reaches 1666: it fits a screen of 1920, but on one of 1366 it is centred over
            // the main window.
            QRect place(frame.topRight() + QPoint(8, 0), size());
            if (QScreen* screen = owner->screen();
                screen && !screen->availableGeometry().contains(place))
                place.moveCenter(frame.center());
            move(place.topLeft());
        }
        show();
    }
    activateWindow();
}
