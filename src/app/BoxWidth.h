// Question and error boxes wide enough for their whole title. Qt sizes a box
// by its text, so a short text under a longer title leaves the title bar
// showing only "C... m" of "Confirm".
#pragma once

class QDialog;
class QMessageBox;
class QWidget;

namespace BoxWidth {

// Room a title bar takes besides the title: the window icon and the
// minimise, maximise and close buttons of the common desktops.
constexpr int kTitleBarButtons = 120;

// The width a box needs for its title: the title in the box's font, bold as
// most title bars draw it, plus the room for the title bar's buttons.
int forTitle(const QWidget& box);

// Makes the box at least that wide. A message box lays itself out anew for
// each text and icon it is given: fit it after the last of them, just before
// it is shown.
void fitTitle(QMessageBox& box);
void fitTitle(QDialog& box);

} // namespace BoxWidth
