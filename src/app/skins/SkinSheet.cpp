// A skin's style sheet read into its declarations, and its values as the
// main window's style draws them.
#include "app/skins/SkinSheet.h"

#include <QLinearGradient>

namespace {

QString withoutComments(const QString& sheet)
{
    QString result;
    result.reserve(sheet.size());
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        if (sheet.at(i) == u'/' && i + 1 < sheet.size() && sheet.at(i + 1) == u'*') {
            const qsizetype end = sheet.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        result += sheet.at(i);
    }
    return result;
}

// Text that is no finite number counts as 0, so callers need no check of their own.
double number(QStringView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && qIsFinite(value) ? value : 0;
}

} // namespace

int SkinSheet::pixels(QStringView text, int fallback)
{
    if (!text.endsWith(QLatin1String("px")))
        return fallback;
    // Bounded while still a double, because converting one too large for an int is undefined. The
    // fraction is cut: "2.7px" gives 2. The fallback is only for text without "px"; "px" alone
    // gives 0.
    return int(qBound(-10000.0, number(text.chopped(2)), 10000.0));
}

SkinSheet::SkinSheet(const QString& sheet)
{
    const QString text = withoutComments(sheet);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'{', at);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open);
        if (close < 0)
            break;
        const QStringView selectors = QStringView(text).mid(at, open - at);
        const QStringView body = QStringView(text).mid(open + 1, close - open - 1);
        QHash<QString, QString> declarations;
        for (const QStringView declaration : body.split(u';')) {
            // Only the first colon separates name from value, so a gradient keeps the colons in
            // "x1:0".
            const qsizetype colon = declaration.indexOf(u':');
            if (colon < 0)
                continue;
            // simplified() turns line breaks and runs of blanks into one space, which colour() and
            // length() rely on when they split at spaces. A repeated property keeps its last
            // value.
            declarations.insert(declaration.left(colon).trimmed().toString(),
                                declaration.mid(colon + 1).trimmed().toString().simplified());
        }
        for (const QStringView selector : selectors.split(u',')) {
            // Selectors in a list each get the declarations, and a later rule for the same
            // selector adds to the earlier one, replacing only the properties it names.
            QHash<QString, QString>& rule = m_rules[selector.trimmed().toString().simplified()];
            for (auto i = declarations.cbegin(); i != declarations.cend(); ++i)
                rule.insert(i.key(), i.value());
        }
        at = close + 1;
    }
}

QString SkinSheet::value(const QString& selector, const QString& property) const
{
    // An unknown selector or property gives an empty string, which becomes no brush, an invalid
    // colour or the fallback length.
    return m_rules.value(selector).value(property);
}

QBrush SkinSheet::parseBrush(const QString& value)
{
    if (value == QLatin1String("transparent"))
        return QBrush(Qt::transparent);
    if (value.startsWith(u'#'))
        return QBrush(QColor(value));
    if (!value.startsWith(QLatin1String("qlineargradient(")) || !value.endsWith(u')'))
        return QBrush(Qt::NoBrush);
    // 16 is the length of "qlineargradient("; chopped(1) takes off the closing bracket.
    const QStringView inside = QStringView(value).mid(16).chopped(1);
    QLinearGradient gradient(0, 0, 0, 0);
    // Coordinates are fractions of the shape being filled: from 0,0 to 0,1 runs from its top to
    // its bottom, whatever its size.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    QPointF start, end;
    for (const QStringView part : inside.split(u',')) {
        const QStringView item = part.trimmed();
        if (item.startsWith(QLatin1String("stop:"))) {
            const QStringView stop = item.mid(5).trimmed();
            // "0.5 #ffffff" splits at the space into position and colour; a stop without one is
            // left out.
            const qsizetype space = stop.indexOf(u' ');
            if (space > 0)
                gradient.setColorAt(number(stop.left(space)),
                                    QColor(stop.mid(space + 1).trimmed().toString()));
            continue;
        }
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            continue;
        const QStringView key = item.left(colon);
        const double at = number(item.mid(colon + 1));
        if (key == QLatin1String("x1"))
            start.setX(at);
        else if (key == QLatin1String("y1"))
            start.setY(at);
        else if (key == QLatin1String("x2"))
            end.setX(at);
        else if (key == QLatin1String("y2"))
            end.setY(at);
    }
    // Set after the loop, since the four coordinates may come in any order; one not given stays 0.
    gradient.setStart(start);
    gradient.setFinalStop(end);
    return QBrush(gradient);
}

QBrush SkinSheet::brush(const QString& selector, const QString& property) const
{
    return parseBrush(value(selector, property));
}

QColor SkinSheet::colour(const QString& selector, const QString& property) const
{
    const QString text = value(selector, property);
    // Finds the colour inside a compound value: "1px solid #336699" gives #336699.
    for (const QStringView word : QStringView(text).split(u' ')) {
        if (word.startsWith(u'#'))
            return QColor(word.toString());
    }
    return text == QLatin1String("transparent") ? QColor(Qt::transparent) : QColor();
}

int SkinSheet::length(const QString& selector, const QString& property, int fallback) const
{
    const QString text = value(selector, property);
    // Only the first word counts: "4px 8px" gives 4.
    return pixels(QStringView(text).split(u' ').value(0), fallback);
}
