// The five built-in skins: their names, the fallback rule and their style
// sheets, which style every window of the program by widget type. The main
// window is drawn from the sheet's values by SkinStyle; every other window
// and menu carries the sheet itself (dress), from its first showing on.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace Skins {

// The built-in skin names, the default "MacMetal (internal)" first.
QStringList names();

// The name itself when it is one of the built-in skins (exact, with case);
// any other name, the empty one included, selects "MacMetal (internal)".
QString resolve(const QString& name);

// The style sheet of the skin that resolve(name) selects, read from the
// program's resources.
QString styleSheet(const QString& name);

// The font of every window: the skins and the fixed control places of the
// windows are measured for it.
QFont font();

// Gives the program the skin that resolve(name) selects: the application's
// font and the style that draws the main window from the skin's sheet. From
// then on every other window gets the sheet as it is first made, before it
// is sized and drawn, whoever opens it (dress).
void apply(const QString& name);

// apply() while the program runs: every window and menu that carries the
// sheet of the skin before gets the new one at once, and every window is
// drawn again.
void change(const QString& name);

// Gives a window other than the main window (a dialog, a message box) the
// sheet of the skin in force; nothing before apply(). A window dressed before
// it is first shown is measured with the sheet from the start.
void dress(QWidget* window);
// The same for a menu, when it first opens.
void dressOnFirstShow(QMenu* menu);

// The contrast ratio of two colours, 1 to 21 (WCAG 2): a text reads on its
// background from 4.5 on. The colours the program derives from a skin's
// (a field's example, an outcome's) are chosen by it.
double contrast(const QColor& a, const QColor& b);

// The colour, its hue kept, made light on a dark base and dark on a light
// one as far as it takes to read on the palette's rows and alternate rows: a
// text of a colour of its own in a list or a table (an outcome, a refusal).
QColor readableOn(const QColor& colour, const QPalette& palette);

// The rows' colours of the lists and tables in the skin in force (the
// application's palette before apply()), for a model that colours a text.
QPalette listPalette();

} // namespace Skins
