// The built-in skins and their style sheets under :/skins.
#include "app/skins/Skins.h"

#include "app/Artwork.h"
#include "app/skins/SkinSheet.h"
#include "app/skins/SkinStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QTextEdit>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

struct Skin {
    const char* name;
    const char* sheet;
};

// The order is the skin manager's: the first is the default.
constexpr Skin builtIn[] = {
    {"MacMetal (internal)", ":/skins/MacMetal.qss"},
    {"LongHorn (internal)", ":/skins/LongHorn.qss"},
    {"MacOS (internal)", ":/skins/MacOS.qss"},
    {"NextAlpha (internal)", ":/skins/NextAlpha.qss"},
    {"XPSilver (internal)", ":/skins/XPSilver.qss"},
};

const Skin& find(const QString& name)
{
    for (const Skin& skin : builtIn) {
        if (name == QLatin1String(skin.name))
            return skin;
    }
    return builtIn[0];
}

} // namespace

namespace Skins {

QStringList names()
{
    QStringList result;
    for (const Skin& skin : builtIn)
        result << QString::fromLatin1(skin.name);
    return result;
}

QString resolve(const QString& name)
{
    return QString::fromLatin1(find(name).name);
}

QString styleSheet(const QString& name)
{
    Artwork::load();
    QFile file(QString::fromLatin1(find(name).sheet));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

QFont font()
{
    // DejaVu Sans comes with every Debian desktop; at 10 px it fits the
    // captions into the windows' fixed button and check box sizes.
    QFont result(QStringLiteral("DejaVu Sans"));
    result.setPixelSize(10);
    return result;
}

namespace {

// The sheet of the skin in force.
QString& current()
{
    static QString sheet;
    return sheet;
}

// Whether the window is to carry the sheet: every window but a main window,
// which SkinStyle draws, and a tool tip, drawn by SkinStyle or by the sheet
// of the window it is about; a window inside one that carries a sheet (the
// list of a combo box, the menu of a text box) has it already.
bool dressed(const QWidget* window)
{
    if (qobject_cast<const QMainWindow*>(window) || window->windowType() == Qt::ToolTip ||
        window->windowType() == Qt::Desktop)
        return false;
    for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return false;
    return true;
}

// The colour of a field's example text ("Group or PC"), which a style sheet
// cannot give: the text's colour taken towards the field's background, as
// far as it still reads at 4.5:1 (with a margin for rounding), so that an
// example looks unlike a value and yet reads; as opaque as the text.
QColor exampleColour(const QColor& text, const QColor& base)
{
    for (int step = 10; step > 0; --step) {
        const double t = step * 0.05;
        QColor mixed = QColor::fromRgbF(float(text.redF() * (1 - t) + base.redF() * t),
                                        float(text.greenF() * (1 - t) + base.greenF() * t),
                                        float(text.blueF() * (1 - t) + base.blueF() * t));
        mixed.setAlpha(text.alpha());
        if (contrast(mixed, base) >= 4.6)
            return mixed;
    }
    return text;
}

// A sheet gives a field's example half the text's opacity, which no colour
// scheme can make read: the field's palette gets exampleColour() whenever
// the sheet sets it.
void keepExampleReadable(QWidget* widget)
{
    if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QPlainTextEdit*>(widget) &&
        !qobject_cast<QTextEdit*>(widget) && !qobject_cast<QComboBox*>(widget))
        return;
    QPalette palette = widget->palette();
    const QColor example = exampleColour(palette.color(QPalette::Active, QPalette::Text).toRgb(),
                                         palette.color(QPalette::Active, QPalette::Base).toRgb());
    if (palette.color(QPalette::Active, QPalette::PlaceholderText) == example)
        return;
    palette.setColor(QPalette::PlaceholderText, example);
    widget->setPalette(palette);
}

// Dresses every window when the system first makes it, before it is laid out,
// sized and drawn: the program's dialogs, Qt's own (file dialogs, input
// boxes) and every window added later, whoever opens it, as well as menus.
class Dresser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface && object->isWidgetType() &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            auto* window = static_cast<QWidget*>(object);
            if (window->isWindow() && dressed(window))
                dress(window);
        } else if (event->type() == QEvent::PaletteChange && object->isWidgetType() &&
                   !current().isEmpty()) {
            keepExampleReadable(static_cast<QWidget*>(object));
        }
        return false;
    }
};

} // namespace

void apply(const QString& name)
{
    static QPointer<Dresser> dresser;
    if (!dresser) {
        dresser = new Dresser(qApp);
        qApp->installEventFilter(dresser);
    }
    current() = styleSheet(name);
    // A new style resets the fonts of the kinds of widget: the fonts follow.
    QApplication::setStyle(new SkinStyle(current()));
    QApplication::setFont(font());
    // The sheet sets a larger font for the menus and tool tips.
    QFont larger = font();
    larger.setPixelSize(11);
    QApplication::setFont(larger, "QMenuBar");
    QToolTip::setFont(larger);
}

void change(const QString& name)
{
    const QString before = current();
    apply(name);
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!before.isEmpty() && widget->styleSheet() == before)
            widget->setStyleSheet(current());
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        window->update();
}

void dress(QWidget* window)
{
    if (!window || current().isEmpty() || !window->styleSheet().isEmpty())
        return;
    // The sheets give the kinds of window their background; a plain widget
    // shown as a window (the help) is marked to get it too.
    if (!qobject_cast<QDialog*>(window) && !qobject_cast<QMainWindow*>(window) &&
        !qobject_cast<QMenu*>(window))
        window->setProperty("skinnedWindow", true);
    window->setStyleSheet(current());
}

double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        const QColor rgb = colour.toRgb();
        return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
               0.0722 * linear(rgb.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& colour, const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor alternate = palette.color(QPalette::AlternateBase);
    const bool darkBase = base.lightnessF() < 0.5;
    const QColor hsl = colour.toHsl();
    QColor result = colour;
    for (int step = 0; step <= 100; ++step) {
        if (std::min(contrast(result, base), contrast(result, alternate)) >= 4.6)
            break;
        const float lightness =
            std::clamp(hsl.lightnessF() + (darkBase ? 0.01f : -0.01f) * float(step), 0.f, 1.f);
        result = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness);
    }
    return result;
}

QPalette listPalette()
{
    QPalette palette = QApplication::palette();
    if (current().isEmpty())
        return palette;
    const SkinSheet sheet(current());
    const QString table = QStringLiteral("QTableView");
    if (const QColor base = sheet.colour(table, QStringLiteral("background")); base.isValid())
        palette.setColor(QPalette::Base, base);
    if (const QColor alternate = sheet.colour(table, QStringLiteral("alternate-background-color"));
        alternate.isValid())
        palette.setColor(QPalette::AlternateBase, alternate);
    return palette;
}

void dressOnFirstShow(QMenu* menu)
{
    // Set on the first opening: a sheet set now would be read at once.
    QObject::connect(
        menu, &QMenu::aboutToShow, menu, [menu] { dress(menu); }, Qt::SingleShotConnection);
}

} // namespace Skins
