// Showing one of the modeless dialogs: centred on the main window when it
// comes up, left where it is when it is already shown.
#pragma once

#include <QWidget>

inline void showCentred(QWidget* dialog)
{
    if (!dialog->isVisible()) {
        if (QWidget* owner = dialog->parentWidget()) {
            const QRect frame = owner->window()->frameGeometry();
            dialog->move(frame.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
        }
        dialog->show();
    } else {
        dialog->raise();
    }
    dialog->activateWindow();
}
