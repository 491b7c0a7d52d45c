// The help window: the user guide (docs/guide.md, compiled in as
// ":/docs/guide.md"), shown beside the main window, not modal, with a
// contents list of the guide's headings and a find box.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* mainWindow = nullptr);

    // Shows the window, raised when it is already shown.
    void showGuide();

    // The guide as Markdown.
    static QString guideText();

    QTextBrowser* browser() const { return m_browser; }
    QListWidget* contents() const { return m_contents; }

    // The next place of the find box's text after the cursor, from the top
    // again after the last; false (and "Not found.") when there is none.
    bool findNext();
    // Shows the heading of the contents list's row at the top.
    void goToHeading(int row);

private:
    QTextBrowser* m_browser;
    QListWidget* m_contents;
    QLineEdit* m_find;
    QLabel* m_found;
};
