// How well a text reads on what it is drawn on, measured in the pixels a
// control really paints: two pictures of the same place, one with the text
// and one with it blanked, tell the text's pixels from its background's.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

namespace TextContrast {

// The relative luminance of a colour (WCAG 2).
inline double luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

// The contrast ratio of two colours, 1 to 21 (WCAG 2).
inline double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least contrast of normal text that WCAG 2 level AA accepts.
constexpr double kLeast = 4.5;

// The weakest pixel of a text: its contrast and its two colours.
struct Reading {
    double contrast = 0;
    QRgb text = 0;
    QRgb background = 0;

    // "4.27:1, #ffffff on #3d6fb5"
    QString shown() const
    {
        return QStringLiteral("%1:1, %2 on %3")
            .arg(contrast, 0, 'f', 2)
            .arg(QColor(text).name(), QColor(background).name());
    }
};

// The text's contrast inside area (the whole picture when empty), from the
// pixels that the text changed: the text's colour is that of the changed
// pixel farthest from its background (smoothing blends a glyph's edges
// towards the background, its core keeps the colour, blended as the screen
// blends it when the colour is translucent), and it is read against the
// weakest background under the text, so a text over the light end of a
// gradient counts. 0 when the text changed no pixel at all (a text of the
// background's colour). Glyphs fully hinted keep a core of whole pixels.
inline Reading measure(const QImage& withText, const QImage& withoutText, QRect area = {})
{
    const QImage a = withText.convertToFormat(QImage::Format_RGB32);
    const QImage b = withoutText.convertToFormat(QImage::Format_RGB32);
    Reading result;
    if (a.size() != b.size())
        return result;
    area = area.isEmpty() ? a.rect() : area.intersected(a.rect());
    QList<QRgb> backgrounds;
    double strongest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p == q)
                continue;
            backgrounds << q;
            if (const double contrast = ratio(p, q); contrast > strongest) {
                strongest = contrast;
                result.text = p;
            }
        }
    }
    for (const QRgb background : std::as_const(backgrounds)) {
        const double contrast = ratio(result.text, background);
        if (result.contrast == 0 || contrast < result.contrast) {
            result.contrast = contrast;
            result.background = background;
        }
    }
    return result;
}

// Blanks as wide as the text at least: what stands in for the text in the
// picture without it, so that nothing else in the control moves.
inline QString blank(const QString& text, const QFontMetrics& metrics)
{
    QString spaces;
    while (metrics.horizontalAdvance(spaces) < metrics.horizontalAdvance(text))
        spaces += u' ';
    return spaces;
}

} // namespace TextContrast
