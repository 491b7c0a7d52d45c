// The yardstick of the start-up benchmark: the smallest Qt Widgets program of
// the main window's kind, a main window of its size with a menu bar, one line
// of text and a status bar.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.menuBar()->addMenu(QStringLiteral("&Main"))->addAction(QStringLiteral("E&xit"));
    window.setCentralWidget(new QLabel(QStringLiteral("Hello"), &window));
    window.statusBar()->showMessage(QStringLiteral("Ready."));
    window.setFixedSize(280, 396);
    window.show();
    return app.exec();
}
