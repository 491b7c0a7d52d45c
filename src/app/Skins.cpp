// The built-in skins and their style sheets under :/skins.
#include "app/Skins.h"

#include "app/Artwork.h"

#include <QApplication>
#include <QFile>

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

void apply(const QString& name)
{
    QApplication::setFont(font());
    qApp->setStyleSheet(styleSheet(name));
}

} // namespace Skins
