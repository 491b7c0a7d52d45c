// The pictures come as plain pixels: wrapping them in a QImage needs no image
// decoder, so start-up loads none of Qt's image-format plugins.
#include "app/Artwork.h"

#include <QImage>
#include <QResource>
#include <QtEndian>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initArtwork()
{
    Q_INIT_RESOURCE(artwork);
    Q_INIT_RESOURCE(halvern);
}

namespace Artwork {

namespace {

// The picture whose width, height and rows are the size bytes at data.
QImage wrapped(const uchar* data, qint64 size)
{
    if (size < 8)
        return {};
    const int width = int(qFromLittleEndian<quint32>(data));
    const int height = int(qFromLittleEndian<quint32>(data + 4));
    if (width <= 0 || height <= 0 || size != 8 + qint64(width) * height * 4)
        return {};
    return QImage(data + 8, width, height, width * 4, QImage::Format_RGBA8888_Premultiplied);
}

QImage pixels(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    // The bytes stay in the program's read-only data: the image only wraps them.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return wrapped(resource.data(), resource.size());
    // The dialogs' large pictures are stored compressed, so that their bytes
    // are not among the pages the start touches.
    const QByteArray bytes = resource.uncompressedData();
    return wrapped(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()).copy();
}

} // namespace

void load()
{
    static const bool loaded = (initArtwork(), true);
    (void)loaded;
}

QPixmap picture(const QString& name)
{
    load();
    return QPixmap::fromImage(pixels(QStringLiteral(":/") + name + QStringLiteral(".rgba")));
}

QIcon icon(const QString& name)
{
    load();
    QIcon result;
    const QPixmap single = picture(name);
    if (single.isNull())
        return result;
    result.addPixmap(single);
    QPixmap twice =
        QPixmap::fromImage(pixels(QStringLiteral(":/") + name + QStringLiteral("@2x.rgba")));
    if (!twice.isNull()) {
        twice.setDevicePixelRatio(2);
        result.addPixmap(twice);
    }
    return result;
}

QIcon programIcon()
{
    QIcon result = icon(QStringLiteral("icons/halvern"));
    for (const int size : {16, 22, 24, 32, 64})
        result.addPixmap(picture(QStringLiteral("icons/halvern-%1").arg(size)));
    return result;
}

} // namespace Artwork
