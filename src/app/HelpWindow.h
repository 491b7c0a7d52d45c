// The help window: the user guide (docs/guide.md, compiled in as
// ":/docs/guide.md"), shown beside the main window, not modal.
#pragma once

#include <QWidget>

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

private:
    QTextBrowser* m_browser;
};
