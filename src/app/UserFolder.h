// The user's own working folder, for a start from the desktop menu: a
// folder under the user's data home, with a data folder made from the
// starter files the program carries (resources/starter-data).
#pragma once

#include "errors/Expected.h"

#include <QString>

namespace UserFolder {

// $XDG_DATA_HOME/halvern, or ~/.local/share/halvern when XDG_DATA_HOME is
// unset, empty or not an absolute path.
QString path();

// Makes path() the working directory. A missing folder is created (only the
// user may enter it), and a folder without a "data" entry gets the starter
// data folder, which appears whole or not at all. Whatever is already there
// is left exactly as it is, an existing data folder with all its files.
// The reason when the folder cannot be made or entered.
Expected<Done> enter();

// Writes the starter data folder as folder/data, which must not exist; the
// reason when it cannot be written.
Expected<Done> writeStarterData(const QString& folder);

} // namespace UserFolder
