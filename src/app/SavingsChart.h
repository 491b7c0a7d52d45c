// The Report window's chart: the kWh saved per day as stacked bars, a
// colour a group, the total in its title, drawn in the colours of the skin
// in force (the window's background, the tables' background for the plot,
// their text and lines, the selection's hue for the first group) and drawn
// again when the skin changes. Saved as PNG or SVG.
#pragma once

#include "report/SavingsBars.h"

#include <QChartView>
#include <QColor>
#include <QList>

class SavingsChart : public QChartView {
    Q_OBJECT
public:
    explicit SavingsChart(QWidget* parent = nullptr);

    void setBars(const SavingsBars& bars);
    const SavingsBars& bars() const { return m_bars; }

    // "kWh saved per day: 2.50 kWh in all" (per month over a long period).
    QString titleText() const;
    // The chart as PNG or, for a name ending in .svg, as SVG; the store's
    // whole-file write, so an IoError says why it could not be written.
    void saveTo(const QString& path);
    QByteArray png();
    QByteArray svg();

    // The colours in force, for the tests of the skins.
    struct Colours {
        QBrush background; // around the plot, the window's
        QColor plot;       // the plot area
        QColor text;       // the title's, the labels' and the legend's
        QColor lines;      // the axes and the grid
        QColor accent;     // the first group's hue
    };
    Colours colours() const;
    // The colour of each stack as drawn, the other groups' last.
    QList<QColor> stackColours() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void recolour();

    SavingsBars m_bars;
    bool m_recolourPosted = false;
};
