// The help window.
#include "app/HelpWindow.h"

#include <QFile>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Halvern Help"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setMarkdown(guideText());
    m_browser->document()->setDocumentMargin(12);
    // Escape puts the guide away, as it does a dialog.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(560, 640);
}

QString HelpWindow::guideText()
{
    QFile guide(QStringLiteral(":/docs/guide.md"));
    if (!guide.open(QIODevice::ReadOnly))
        return QStringLiteral("# Halvern Help\n\nThe guide is missing from this program.\n");
    return QString::fromUtf8(guide.readAll());
}

void HelpWindow::showGuide()
{
    if (isVisible()) {
        raise();
    } else {
        if (QWidget* owner = parentWidget()) {
            // Beside the main window when the screen has room, else over it.
            const QRect frame = owner->window()->frameGeometry();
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
