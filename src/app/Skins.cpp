// The built-in skins and their style sheets under :/skins.
#include "app/Skins.h"

#include "app/Artwork.h"
#include "app/SkinStyle.h"

#include <QApplication>
#include <QComboBox>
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

double luminance(const QColor& colour)
{
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of a field's example text ("Group or PC"), which a style sheet
// cannot give: the text's colour taken towards the field's background, as
// far as it still reads at 4.5:1 (with a margin for rounding), so that an
// example looks unlike a value and yet reads.
QColor exampleColour(const QColor& text, const QColor& base)
{
    for (int step = 10; step > 0; --step) {
        const double t = step * 0.05;
        const QColor mixed = QColor::fromRgbF(float(text.redF() * (1 - t) + base.redF() * t),
                                              float(text.greenF() * (1 - t) + base.greenF() * t),
                                              float(text.blueF() * (1 - t) + base.blueF() * t));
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
    if (window && !current().isEmpty() && window->styleSheet().isEmpty())
        window->setStyleSheet(current());
}

void dressOnFirstShow(QMenu* menu)
{
    // Set on the first opening: a sheet set now would be read at once.
    QObject::connect(
        menu, &QMenu::aboutToShow, menu, [menu] { dress(menu); }, Qt::SingleShotConnection);
}

} // namespace Skins
