// The built-in skins and their style sheets under :/skins.
#include "app/Skins.h"

#include "app/Artwork.h"
#include "app/SkinStyle.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QToolTip>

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

} // namespace

void apply(const QString& name)
{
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
