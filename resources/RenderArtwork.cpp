// Build step: renders the program's SVG artwork at the sizes it is shown at,
// as plain pixels, so that the program neither draws SVG nor decodes an image
// format when it starts (Artwork::picture() wraps the bytes in a QImage).
// Writes the pictures and a resource file that lists them.
//   RenderArtwork SOURCE_DIR OUT_DIR QRC NAME[:SIZE,SIZE...] ...
// Each NAME.svg becomes NAME.rgba at its own size and NAME@2x.rgba at twice
// it; each extra SIZE gives a square NAME-SIZE.rgba. A picture is its width
// and height as 32-bit little-endian numbers, then its rows of premultiplied
// RGBA bytes. An entry NAME.png gives NAME.png and NAME@2x.png instead, for
// the style sheets, which can only name image files. The pictures/ are shown
// only in dialogs and are stored compressed; all else is stored as it is, for
// the start to wrap in place.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

namespace {

bool render(QSvgRenderer& svg, const QSize& size, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (path.endsWith(QStringLiteral(".png"))) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
    }
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    QByteArray bytes(8, '\0');
    qToLittleEndian<quint32>(quint32(size.width()), bytes.data());
    qToLittleEndian<quint32>(quint32(size.height()), bytes.data() + 4);
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), size.width() * 4);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: RenderArtwork SOURCE_DIR OUT_DIR QRC NAME[:SIZES] ...\n");
        return 2;
    }
    const QDir source(args[1]);
    const QDir out(args[2]);
    QByteArray qrc = "<RCC><qresource prefix=\"/\">\n";
    const auto add = [&](const QString& name) {
        const QByteArray compressed = name.startsWith(QStringLiteral("pictures/"))
                                          ? " compression-algorithm=\"zstd\" threshold=\"0\""
                                          : "";
        qrc += "<file alias=\"" + name.toUtf8() + "\"" + compressed + ">" +
               out.filePath(name).toUtf8() + "</file>\n";
    };
    for (const QString& entry : args.mid(4)) {
        QString name = entry.section(u':', 0, 0);
        const bool png = name.endsWith(QStringLiteral(".png"));
        if (png)
            name.chop(4);
        const QString kind = png ? QStringLiteral(".png") : QStringLiteral(".rgba");
        QSvgRenderer svg(source.filePath(name + QStringLiteral(".svg")));
        if (!svg.isValid()) {
            std::fprintf(stderr, "RenderArtwork: cannot read %s.svg\n", qPrintable(name));
            return 1;
        }
        const QSize natural = svg.defaultSize();
        QList<std::pair<QString, QSize>> pictures{
            {name + kind, natural}, {name + QStringLiteral("@2x") + kind, natural * 2}};
        for (const QString& size : entry.section(u':', 1).split(u',', Qt::SkipEmptyParts))
            pictures.append(
                {name + u'-' + size + QStringLiteral(".rgba"), QSize(size.toInt(), size.toInt())});
        for (const auto& [file, size] : pictures) {
            if (!render(svg, size, out.filePath(file))) {
                std::fprintf(stderr, "RenderArtwork: cannot write %s\n", qPrintable(file));
                return 1;
            }
            add(file);
        }
    }
    qrc += "</qresource></RCC>\n";
    QSaveFile file(args[3]);
    if (!file.open(QIODevice::WriteOnly) || file.write(qrc) != qrc.size() || !file.commit())
        return 1;
    return 0;
}
