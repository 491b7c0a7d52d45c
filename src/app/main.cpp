// Halvern: switches off networked PCs in named groups through its shutdown tool.
#include "app/StartUp.h"
#include "app/TForm1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString title = StartUp::applicationTitle(QCoreApplication::applicationFilePath());
    QApplication::setApplicationName(title);
    // The tray icon and hidden dialogs keep no window open: the program ends
    // when the main window closes, and only then.
    QApplication::setQuitOnLastWindowClosed(false);
    StartUp::installErrorBox();

    const std::unique_ptr<StartUp::Windows> windows = StartUp::start();
    if (!windows)
        return 1;
    QObject::connect(&windows->form1(), &TForm1::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return app.exec();
}
