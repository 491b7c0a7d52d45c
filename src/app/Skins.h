// The five built-in skins: their names, the fallback rule and their style
// sheets, which style every window of the program by widget type.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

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

// Gives every window of the program the skin that resolve(name) selects:
// the application's font and style sheet.
void apply(const QString& name);

} // namespace Skins
