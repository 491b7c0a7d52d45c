// Showing one of the modeless dialogs: centred on the main window when it
// comes up; one that is already shown stays where it is.
#pragma once

#include <QApplication>
#include <QWidget>

enum class WhenShown {
    Raise, // brought to the front and made active
    Leave, // left exactly as it is
};

inline void showCentred(QWidget* dialog, WhenShown whenShown = WhenShown::Raise)
{
    if (dialog->isVisible()) {
        if (whenShown == WhenShown::Leave)
            return;
        dialog->raise();
    } else {
        if (QWidget* owner = dialog->parentWidget()) {
            QRect box = dialog->frameGeometry();
            box.moveCenter(owner->window()->frameGeometry().center());
            dialog->move(box.topLeft());
        }
        dialog->show();
    }
    dialog->activateWindow();
    // A modal box of the program stays above every other window of it: one
    // shown (from the tray) while the box is up goes behind it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != dialog) {
        modal->raise();
        modal->activateWindow();
    }
}
