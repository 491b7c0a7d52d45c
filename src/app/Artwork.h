// The program's pictures and skins, compiled into the program as the
// resource "halvern" (resources/halvern.qrc).
#pragma once

namespace Artwork {

// Registers the resource with Qt. The resource lives in the static library
// halvern_app, whose linker would otherwise drop it; safe to call again.
void load();

} // namespace Artwork
