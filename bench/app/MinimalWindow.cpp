// The yardstick of the start-up benchmark: the smallest Qt Widgets program of
// the main window's kind, built with the same flags: a main window of its
// size and window flags, with a menu bar, a list and a status bar.
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
    window.menuBar()->addMenu(QStringLiteral("&Main"))->addAction(QStringLiteral("E&xit"));
    auto* list = new QListWidget(&window);
    list->addItems({QStringLiteral("Lab A"), QStringLiteral("Lab B")});
    window.setCentralWidget(list);
    window.statusBar()->showMessage(QStringLiteral("Ready."));
    window.setFixedSize(280, 396);
    window.show();
    return app.exec();
}
