// Halvern: switches off networked PCs in named groups through its shutdown tool.
#include "StartUp.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString title = StartUp::applicationTitle(QCoreApplication::applicationFilePath());
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);

    QString reason;
    if (!StartUp::writeToolIfMissing(&reason)) {
        QMessageBox::critical(nullptr, QStringLiteral("Application Error"),
                              QStringLiteral("Cannot write the shutdown tool %1: %2")
                                  .arg(QDir::current().absoluteFilePath(QStringLiteral("data/poweroff")),
                                       reason));
        return 1;
    }
    QWidget window;
    window.show();
    return app.exec();
}
