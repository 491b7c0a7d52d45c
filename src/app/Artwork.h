// The program's pictures and skins, compiled into the program: the pictures
// rendered from resources/*.svg at build time as plain pixels (resource
// "artwork") and the skins' style sheets (resource "halvern").
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Artwork {

// Registers the resources with Qt. They live in a static library, whose
// linker would otherwise drop them; safe to call again.
void load();

// A picture by its name under resources/ without ".svg" ("buttons/done"), at
// its own size; a null pixmap for a name the program does not carry.
QPixmap picture(const QString& name);

// The picture as an icon, with its double-size rendering for screens that
// scale by two.
QIcon icon(const QString& name);

// The program's icon at every size a window or the tray asks for.
QIcon programIcon();

} // namespace Artwork
