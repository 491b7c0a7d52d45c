// A skin's style sheet as the main window's style reads it: the declarations
// by selector, and their values as brushes, colours and lengths.
#pragma once

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringView>

// The declarations of a style sheet by selector: "QToolButton:hover" ->
// "border-color" -> "#3c7fb1". A rule with several selectors is filed under
// each; a later declaration wins, as in the sheet.
class SkinSheet {
public:
    explicit SkinSheet(const QString& sheet);

    // The value as written, or an empty string.
    QString value(const QString& selector, const QString& property) const;
    // A colour ("#rrggbb", "transparent") or a linear gradient
    // ("qlineargradient(...)") over the painted rectangle; Qt::NoBrush when
    // the value is neither.
    QBrush brush(const QString& selector, const QString& property) const;
    // The colour of "1px solid #rrggbb" or of a plain colour.
    QColor colour(const QString& selector, const QString& property) const;
    // The first length ("4px" -> 4), or fallback when there is none.
    int length(const QString& selector, const QString& property, int fallback = 0) const;

    static QBrush parseBrush(const QString& value);
    // A length of the sheet in pixels ("4px" -> 4), or fallback when it is none.
    // Lengths are bounded so that the sums of a few of them stay far from the
    // limits of int.
    static int pixels(QStringView text, int fallback);

private:
    QHash<QString, QHash<QString, QString>> m_rules;
};
