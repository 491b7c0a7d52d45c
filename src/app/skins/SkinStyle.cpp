// The main window's skin drawn from the values of the skin's style sheet.
#include "app/skins/SkinStyle.h"

#include "app/Artwork.h"
#include "app/skins/SkinSheet.h"

#include <QAbstractScrollArea>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QToolButton>
#include <QToolTip>

namespace {

// The sheet's indicators: 11 pixels inside a border of 1.
constexpr int kIndicator = 13;

// Whether the widget is drawn by this style: not a widget that a style
// sheet draws (Qt's style sheet style asks its base style, this one, for
// what the sheet leaves out).
bool skinned(const QWidget* widget)
{
    // Calls that name no widget, such as a metric asked for in general, count as not skinned, so
    // they get the base style's answer. The drawing code may therefore use the widget without a
    // null test once this function has returned true.
    if (!widget)
        return false;
    // The widget itself is tested first, then its parents, because a style sheet also governs the
    // children of the widget that carries it.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->styleSheet().isEmpty())
            return false;
        // The break comes after the sheet test, so the window's own sheet still counts. What lies
        // beyond the window does not: a dialog is judged without regard to the sheet of the window
        // that owns it.
        if (w->isWindow())
            break;
    }
    return true;
}

// Both pictures are loaded together on the first call and kept until the program ends; later calls
// just choose between them.
QImage checkImage(bool light)
{
    static const QImage dark = Artwork::picture(QStringLiteral("skins/check-dark")).toImage();
    static const QImage bright = Artwork::picture(QStringLiteral("skins/check-light")).toImage();
    return light ? bright : dark;
}

} // namespace

// Everything the drawing needs is read here once. The parsed sheet is a local and goes away at the
// end, so painting does no parsing, and another sheet needs a new SkinStyle. Construction also
// reaches outside the object, since it sets the palette of all tool tips at the end.
SkinStyle::SkinStyle(const QString& text)
{
    const SkinSheet sheet(text);
    // Two identical shorthands for Latin-1 literals; the separate names just show which argument
    // is the selector and which the property.
    const auto s = [](const char* selector) { return QString::fromLatin1(selector); };
    const auto p = [](const char* property) { return QString::fromLatin1(property); };
    m_window = sheet.brush(s("QMainWindow"), p("background"));
    m_text = sheet.colour(s("QWidget"), p("color"));
    m_disabledText = sheet.colour(s("QToolButton:disabled"), p("color"));
    m_toolTipText = sheet.colour(s("QToolTip"), p("color"));
    m_toolTipBase = sheet.colour(s("QToolTip"), p("background"));
    m_toolTipBorder = sheet.colour(s("QToolTip"), p("border"));
    m_toolButtonRadius = sheet.length(s("QToolButton"), p("border-radius"));
    // Box is filled in the order of its fields: fill, border, radius. The hover and pressed boxes
    // take the radius of the plain button, so that has to be read before them.
    m_toolButtonHover = {sheet.brush(s("QToolButton:hover"), p("background")),
                         sheet.colour(s("QToolButton:hover"), p("border-color")),
                         m_toolButtonRadius};
    m_toolButtonPressed = {sheet.brush(s("QToolButton:pressed"), p("background")),
                           sheet.colour(s("QToolButton:pressed"), p("border-color")),
                           m_toolButtonRadius};
    m_toolButtonPressedText = sheet.colour(s("QToolButton:pressed"), p("color"));
    const QString indicator = s("QCheckBox::indicator");
    m_indicator = {sheet.brush(indicator, p("background")), sheet.colour(indicator, p("border")),
                   sheet.length(indicator, p("border-radius"))};
    // The disabled indicator borrows the radius of the enabled one, so m_indicator must be set
    // first.
    m_indicatorDisabled = {sheet.brush(indicator + s(":disabled"), p("background")),
                           sheet.colour(indicator + s(":disabled"), p("border-color")),
                           m_indicator.radius};
    // The tick is chosen by the word "light" anywhere in the image's value, in lower case: a value
    // naming "check-light" selects the bright picture, and one without the word the dark picture.
    m_lightCheck = sheet.value(indicator + s(":checked"), p("image")).contains(s("light"));
    m_listBase = sheet.colour(s("QListWidget"), p("background"));
    m_listText = sheet.colour(s("QListWidget"), p("color"));
    m_listBorder = sheet.colour(s("QListWidget"), p("border"));
    m_listHighlight = sheet.colour(s("QListWidget"), p("selection-background-color"));
    m_listHighlightedText = sheet.colour(s("QListWidget"), p("selection-color"));
    m_progressGroove = {sheet.brush(s("QProgressBar"), p("background")),
                        sheet.colour(s("QProgressBar"), p("border")),
                        sheet.length(s("QProgressBar"), p("border-radius"))};
    m_progressPadding = sheet.length(s("QProgressBar"), p("padding"));
    // The invalid QColor stands for no border: drawBox() then fills the chunk to its full
    // rectangle.
    m_progressChunk = {sheet.brush(s("QProgressBar::chunk"), p("background")), QColor(),
                       sheet.length(s("QProgressBar::chunk"), p("border-radius"))};
    m_chunkWidth = sheet.length(s("QProgressBar::chunk"), p("width"));
    // The string needs a name of its own because the QStringView below points into its characters.
    const QString chunkMargin = sheet.value(s("QProgressBar::chunk"), p("margin"));
    // The last part of the margin is the one at the side: "0px 1px" gives 1, and a single "1px"
    // gives 1 too. The split keeps empty parts, so the list has at least one entry and last() is
    // valid.
    m_chunkMargin = SkinSheet::pixels(QStringView(chunkMargin).split(u' ').last(), 0);
    m_statusBar = sheet.brush(s("QStatusBar"), p("background"));
    m_statusBarLine = sheet.colour(s("QStatusBar"), p("border-top"));
    m_menuBar = sheet.brush(s("QMenuBar"), p("background"));
    m_menuBarLine = sheet.colour(s("QMenuBar"), p("border-bottom"));
    m_menuBarItem = sheet.brush(s("QMenuBar::item:selected"), p("background"));
    m_menuBarItemText = sheet.colour(s("QMenuBar::item:selected"), p("color"));
    const QString panel = s("QFrame[frameShape=\"Panel\"][frameShadow=\"Sunken\"]");
    // The colours run from the top side clockwise, so entry 0 is the top's and entry 1 the right
    // side's. They must be separated by single spaces, as a second space would add an empty entry
    // between them.
    const QStringList panelColours = sheet.value(panel, p("border-color")).split(u' ');
    // value() is used instead of an index because it gives an empty string, and so an invalid
    // colour, when the list is too short.
    m_panelDark = QColor(panelColours.value(0));
    m_panelLight = QColor(panelColours.value(1));
    m_panelRadius = sheet.length(panel, p("border-radius"));

    // The About box's web page is the sheet's one link.
    m_link = sheet.colour(s("QLabel#Label5"), p("color"));

    // Starting from the present palette keeps the roles that are not set here.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, m_toolTipBase);
    tips.setColor(QPalette::ToolTipText, m_toolTipText);
    QToolTip::setPalette(tips);
}

// Runs for each widget the style is given, but sets a palette on a main window without a sheet and
// on nothing else; the children inherit it from there.
void SkinStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (!qobject_cast<QMainWindow*>(widget) || !skinned(widget))
        return;
    // The main window's palette reaches every control in it.
    QPalette palette = widget->palette();
    // A brush and not a colour, since the background may be a gradient.
    palette.setBrush(QPalette::Window, m_window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::BrightText})
        palette.setColor(role, m_text);
    // The list's rows have the list's own colour.
    palette.setColor(QPalette::Text, m_listText);
    // The calls above set a role for every colour group, the disabled one included, so the
    // disabled colours have to come after them or they would be overwritten.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, m_disabledText);
    palette.setColor(QPalette::Base, m_listBase);
    // The disabled group is left out, so a selection in a disabled list keeps the colours the
    // palette had before.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, m_listHighlight);
        palette.setColor(group, QPalette::HighlightedText, m_listHighlightedText);
    }
    widget->setPalette(palette);
}

void SkinStyle::polish(QPalette& palette)
{
    QProxyStyle::polish(palette);
    // A sheet without a link colour leaves the links as the base style made them.
    if (!m_link.isValid())
        return;
    palette.setColor(QPalette::Link, m_link);
    palette.setColor(QPalette::LinkVisited, m_link);
}

// The numbers here are the other half of the drawing code below: each has to match what is
// painted, or contents and frame overlap or drift apart.
int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                           const QWidget* widget) const
{
    if (skinned(widget)) {
        switch (metric) {
        // The same size as the square that drawIndicator() paints.
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return kIndicator;
        case PM_CheckBoxLabelSpacing:
            // The sheet's spacing of 3 after the indicator's own margin.
            return 4;
        case PM_DefaultFrameWidth:
            // Room for the single line that drawControl() draws around a scroll area.
            if (qobject_cast<const QAbstractScrollArea*>(widget))
                return 1;
            // The border of 1 and padding of 1 by which drawToolButton() insets the label.
            if (qobject_cast<const QToolButton*>(widget))
                return 2;
            break;
        case PM_ToolTipLabelFrameWidth:
            return 1;
        // A pressed button shows itself by its box, so its label stays where it is.
        case PM_ButtonShiftHorizontal:
        case PM_ButtonShiftVertical:
            return 0;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    if (skinned(widget)) {
        switch (type) {
        // Contents of 16 by 16 give a button of 20 by 20, and drawToolButton() takes 2 off each
        // side again to reach the same 16 by 16.
        case CT_ToolButton:
            // The contents, a padding of 1 and a border of 1 around them.
            return size + QSize(4, 4);
        // Twice the 7 and twice the 2 that drawControl() takes off the item's rectangle before it
        // draws the text; change them together.
        case CT_MenuBarItem:
            return size + QSize(14, 4);
        // A caption of 60 by 12 gives 60 + 13 + 4 = 77 by 13: the indicator sets the least height.
        case CT_CheckBox:
            // The indicator and the spacing beside the caption, no margins.
            return {size.width() + kIndicator +
                        pixelMetric(PM_CheckBoxLabelSpacing, option, widget),
                    qMax(size.height(), kIndicator)};
        case CT_ItemViewItem:
            // A row of the list leaves a line between the indicators.
            return QProxyStyle::sizeFromContents(type, option, size, widget) + QSize(0, 1);
        default:
            break;
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect SkinStyle::subElementRect(SubElement element, const QStyleOption* option,
                                const QWidget* widget) const
{
    // The base style's rectangle is moved, not narrowed. Indicator and text move by the same
    // pixel, so the gap between them stays.
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    // The sheet's list rows start a line further in.
    if ((element == SE_ItemViewItemCheckIndicator || element == SE_ItemViewItemText) &&
        skinned(widget))
        rect.translate(1, 0);
    return rect;
}

// There is no skinned() test here, so the two overflow pictures are replaced for every widget that
// asks this style, and also when no widget is given.
QIcon SkinStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                              const QWidget* widget) const
{
    // The menu bar asks for its overflow button's picture when it is made.
    // The base style would load it through Qt's image plugins; the window is
    // fixed in width and its menus always fit.
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
        return Artwork::icon(which == SP_ToolBarHorizontalExtensionButton
                                 ? QStringLiteral("buttons/arrow-down")
                                 : QStringLiteral("buttons/arrow-up"));
    return QProxyStyle::standardIcon(which, option, widget);
}

// Shared by indicators, tool buttons and the progress bar. The painter is saved and restored, so
// callers need not care about pen, brush or render hints.
void SkinStyle::drawBox(QPainter* painter, const QRectF& rect, const Box& box) const
{
    painter->save();
    // Both an invalid colour and a fully transparent one mean no border.
    const bool bordered = box.border.isValid() && box.border.alpha() > 0;
    // Square boxes stay without antialiasing, which keeps their edges sharp.
    if (box.radius > 0)
        painter->setRenderHint(QPainter::Antialiasing, true);
    if (box.fill.style() != Qt::NoBrush) {
        QPainterPath inside;
        // With a border, the fill ends on the middle of the border line, so it does not show
        // outside a rounded corner. For a box 13 wide the path runs from 0.5 to 12.5, and the pen
        // of 1 covers 0 to 1 and 12 to 13, just inside the box.
        const QRectF area = bordered ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
        inside.addRoundedRect(area, box.radius, box.radius);
        // A gradient spans the box, as the sheet's does.
        painter->fillPath(inside, box.fill);
    }
    if (bordered) {
        painter->setPen(QPen(box.border, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), box.radius, box.radius);
    }
    painter->restore();
}

void SkinStyle::drawIndicator(const QStyleOption* option, QPainter* painter) const
{
    const bool enabled = option->state & State_Enabled;
    const QRect rect = option->rect;
    // Centred in whatever rectangle the caller gives: in one 20 high the square starts (20 - 13) /
    // 2 = 3 pixels down.
    const QRect square(rect.x() + (rect.width() - kIndicator) / 2,
                       rect.y() + (rect.height() - kIndicator) / 2, kIndicator, kIndicator);
    drawBox(painter, square, enabled ? m_indicator : m_indicatorDisabled);
    // The tick is laid over the finished box, centred by its own size, and is the same for enabled
    // and disabled indicators.
    if (option->state & State_On) {
        const QImage check = checkImage(m_lightCheck);
        const QPoint at(square.x() + (square.width() - check.width()) / 2,
                        square.y() + (square.height() - check.height()) / 2);
        painter->drawImage(at, check);
    }
}

void SkinStyle::drawToolButton(const QStyleOptionComplex* option, QPainter* painter,
                               const QWidget* widget) const
{
    // The cast is unchecked; it relies on drawComplexControl() calling this for CC_ToolButton
    // alone, whose option is of this type.
    const auto* button = static_cast<const QStyleOptionToolButton*>(option);
    const bool enabled = button->state & State_Enabled;
    // State_On makes a checked button look pressed for as long as it is checked. Pressed wins over
    // hover, and a disabled button gets neither box.
    const bool pressed = enabled && (button->state & (State_Sunken | State_On));
    const bool hover = enabled && (button->state & State_MouseOver);
    if (pressed)
        drawBox(painter, button->rect, m_toolButtonPressed);
    else if (hover)
        drawBox(painter, button->rect, m_toolButtonHover);
    // A copy, because the option is the caller's and const, while the label needs a smaller
    // rectangle and perhaps another text colour.
    QStyleOptionToolButton label = *button;
    label.rect = button->rect.adjusted(2, 2, -2, -2);
    if (pressed && m_toolButtonPressedText.isValid())
        label.palette.setColor(QPalette::ButtonText, m_toolButtonPressedText);
    // Asked through proxy() so that a style wrapped around this one can still take part;
    // drawControl() here passes the label on to the base style.
    proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
}

void SkinStyle::drawProgressBar(const QStyleOption* option, QPainter* painter) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (!bar)
        return;
    drawBox(painter, bar->rect, m_progressGroove);
    // The border of 1 and the padding on each side: with a padding of 2, a bar 200 wide leaves 194
    // for the chunks.
    const QRect inside = bar->rect.adjusted(1 + m_progressPadding, 1 + m_progressPadding,
                                            -1 - m_progressPadding, -1 - m_progressPadding);
    // Taken in 64 bits, as the difference of two ints can exceed an int: from -2000000000 to
    // 2000000000 it is 4000000000.
    const qint64 span = qint64(bar->maximum) - bar->minimum;
    // A busy bar, whose minimum equals its maximum, and a bar that has been reset show the bare
    // groove. The test also keeps the division below from dividing by zero.
    if (span <= 0 || bar->progress <= bar->minimum)
        return;
    // The product is 64 bits wide as well. At 50 of 0 to 100, an inside of 194 gives 97.
    const int width = int(inside.width() * (qint64(bar->progress) - bar->minimum) / span);
    // A chunk of 8 with a margin of 1 advances by 10. For a width of 97 the loop below starts
    // chunks at 0, 10 and so on to 90, ten in all.
    const int step = m_chunkWidth + 2 * m_chunkMargin;
    // Without a chunk width the bar is one solid piece. A step of 0 or less must not reach the
    // loop, which would not end.
    if (m_chunkWidth <= 0 || step <= 0) {
        drawBox(painter, QRect(inside.x(), inside.y(), width, inside.height()), m_progressChunk);
        return;
    }
    // As the sheet does: chunks until the value is covered, the last one whole.
    for (int x = 0; x < width; x += step)
        drawBox(painter,
                QRect(inside.x() + x + m_chunkMargin, inside.y(), m_chunkWidth, inside.height()),
                m_progressChunk);
}

void SkinStyle::drawSunkenPanel(const QStyleOption* option, QPainter* painter) const
{
    // The top and left sides in the dark colour, the others in the light
    // one, split at the middle of the corners, as the sheet's border colours
    // are. Two open outlines: cheaper to draw than a clipped frame.
    const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // The diameter of the corners, with the radius held to half the shorter side so that opposite
    // corners cannot overlap. A radius of 3 gives 6, but if the outline is 3 high it is held to
    // 1.5 and gives 3.
    const qreal d = 2 * qMin<qreal>(m_panelRadius, qMin(r.width(), r.height()) / 2);
    const QRectF topLeft(r.left(), r.top(), d, d), topRight(r.right() - d, r.top(), d, d),
        bottomRight(r.right() - d, r.bottom() - d, d, d),
        bottomLeft(r.left(), r.bottom() - d, d, d);
    QPainterPath dark, light;
    if (d > 0) {
        // Angles count anticlockwise from three o'clock, and a negative sweep runs clockwise. The
        // dark outline starts halfway round the bottom left corner at 225 and ends halfway round
        // the top right at 45; the light one goes on from there back to 225. arcTo() joins each
        // arc to the last with a straight line, which makes the sides. The arcMoveTo() is needed
        // since a new path starts at (0, 0) and would draw a line from there.
        dark.arcMoveTo(bottomLeft, 225);
        dark.arcTo(bottomLeft, 225, -45);
        dark.arcTo(topLeft, 180, -90);
        dark.arcTo(topRight, 90, -45);
        light.arcMoveTo(topRight, 45);
        light.arcTo(topRight, 45, -45);
        light.arcTo(bottomRight, 0, -90);
        light.arcTo(bottomLeft, 270, -45);
    } else {
        // Without rounding, the two outlines meet exactly at the top right and bottom left
        // corners.
        dark.moveTo(r.bottomLeft());
        dark.lineTo(r.topLeft());
        dark.lineTo(r.topRight());
        light.moveTo(r.topRight());
        light.lineTo(r.bottomRight());
        light.lineTo(r.bottomLeft());
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, d > 0);
    painter->setBrush(Qt::NoBrush);
    // Flat caps end each outline at the joint; the pen's default square cap would run half a pixel
    // on into the other colour.
    painter->setPen(QPen(m_panelDark, 1, Qt::SolidLine, Qt::FlatCap));
    painter->drawPath(dark);
    painter->setPen(QPen(m_panelLight, 1, Qt::SolidLine, Qt::FlatCap));
    painter->drawPath(light);
    painter->restore();
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const
{
    if (skinned(widget)) {
        switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck:
            drawIndicator(option, painter);
            return;
        case PE_PanelStatusBar:
            // The line goes on after the fill, as it covers the fill's top row.
            painter->fillRect(option->rect, m_statusBar);
            painter->fillRect(
                QRect(option->rect.left(), option->rect.top(), option->rect.width(), 1),
                m_statusBarLine);
            return;
        // Returning without drawing leaves out the frame the base style would put around each
        // item.
        case PE_FrameStatusBarItem:
            return;
        case PE_PanelTipLabel:
            painter->fillRect(option->rect, m_toolTipBase);
            painter->setPen(m_toolTipBorder);
            // An outline with a pen of 1 covers one pixel more than the rectangle's size, hence
            // the -1: for a tip 100 wide it is drawn 99 wide and covers pixels 0 to 99.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        case PE_FrameFocusRect:
            return;
        default:
            break;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    if (skinned(widget)) {
        switch (element) {
        // The whole bar is drawn in one go, so the base style is not asked for its groove,
        // contents or label, and no percentage is written.
        case CE_ProgressBar:
            drawProgressBar(option, painter);
            return;
        case CE_ShapedFrame:
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
                // The sunken panel is tested before the scroll area, so a scroll area with that
                // frame gets the two-coloured outline.
                if (frame->frameShape == QFrame::Panel && (frame->state & State_Sunken)) {
                    drawSunkenPanel(option, painter);
                    return;
                }
                if (qobject_cast<const QAbstractScrollArea*>(widget)) {
                    painter->save();
                    painter->setPen(m_listBorder);
                    painter->setBrush(Qt::NoBrush);
                    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
                    painter->restore();
                    return;
                }
            }
            // Other frames keep the base style's look.
            break;
        case CE_MenuBarEmptyArea:
        case CE_MenuBarItem: {
            // The bar's gradient spans the whole bar; the menu bar clips each
            // part to its place.
            const QRect bar = widget->rect();
            painter->fillRect(bar, m_menuBar);
            // QRect::bottom() is the last row inside: in a bar 21 high starting at 0, the line is
            // at 20.
            painter->fillRect(QRect(bar.left(), bar.bottom(), bar.width(), 1), m_menuBarLine);
            // Both elements need the background, but the empty area has no text and stops here.
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            if (element == CE_MenuBarEmptyArea || !item)
                return;
            // State_Sunken is the item whose menu is open. A disabled item is not highlighted.
            const bool selected =
                (item->state & State_Enabled) && (item->state & (State_Selected | State_Sunken));
            QPalette palette = item->palette;
            if (selected) {
                painter->fillRect(item->rect, m_menuBarItem);
                palette.setColor(QPalette::ButtonText, m_menuBarItemText);
            }
            // The "&" of a caption is taken out either way; the style hint decides whether the
            // letter after it is underlined.
            const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip |
                              Qt::TextSingleLine |
                              (proxy()->styleHint(SH_UnderlineShortcut, item, widget)
                                   ? 0
                                   : int(Qt::TextHideMnemonic));
            // The margins of 7 and 2 are those sizeFromContents() added to the item.
            proxy()->drawItemText(painter, item->rect.adjusted(7, 2, -7, -2), flags, palette,
                                  item->state & State_Enabled, item->text, QPalette::ButtonText);
            return;
        }
        default:
            break;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const
{
    // Tool buttons are the one complex control drawn here; the others, such as scroll bars, are
    // the base style's.
    if (control == CC_ToolButton && skinned(widget)) {
        drawToolButton(option, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
