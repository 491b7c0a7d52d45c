// Registration of the program's pictures and skins.
#include "app/Artwork.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initArtwork()
{
    Q_INIT_RESOURCE(halvern);
}

namespace Artwork {

void load()
{
    static const bool loaded = (initArtwork(), true);
    (void)loaded;
}

} // namespace Artwork
