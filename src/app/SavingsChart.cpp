// The chart of the Report window.
#include "app/SavingsChart.h"

#include "app/skins/SkinSheet.h"
#include "app/skins/SkinStyle.h"
#include "app/skins/Skins.h"
#include "store/LineFile.h"
#include "store/LocalText.h"

#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QEvent>
#include <QGraphicsLayout>
#include <QImage>
#include <QLegend>
#include <QPainter>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// A bar or a stack reads on the plot at 3:1, as a graphical object must.
constexpr double kBarContrast = 3.0;

// The style sheet the chart is drawn under: the nearest one up its windows.
QString sheetOver(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return w->styleSheet();
    return {};
}

// The colour, its hue kept, made darker on a light plot and lighter on a
// dark one until it stands out from it.
QColor standingOut(const QColor& colour, const QColor& plot)
{
    const bool darkPlot = plot.lightnessF() < 0.5;
    const QColor hsl = colour.toHsl();
    QColor result = colour;
    for (int step = 0; step <= 100 && Skins::contrast(result, plot) < kBarContrast; ++step)
        result = QColor::fromHslF(
            hsl.hslHueF(), hsl.hslSaturationF(),
            std::clamp(hsl.lightnessF() + (darkPlot ? 0.01f : -0.01f) * float(step), 0.f, 1.f));
    return result;
}

// The day's or the month's name under a bar, in the user's language.
QString dayText(const QDate& day, const char* format)
{
    return LocalText::shownLocale().toString(day, QString::fromLatin1(format));
}

// The x axis's labels: over bars 0 .. n-1, each label a range of bars
// [first, last]. Every label is a different text, as the axis needs.
void labelBars(QCategoryAxis* axis, const SavingsBars& bars)
{
    const qsizetype count = bars.starts.size();
    axis->setStartValue(-0.5);
    if (count == 0)
        return;
    const auto label = [axis](const QString& text, qsizetype last) {
        axis->append(text, double(last) + 0.5);
    };
    if (bars.step == SavingsBars::Step::Month) {
        // Each month, or each year over more than two of them.
        const bool years = count > 24;
        for (qsizetype b = 0; b < count; ++b) {
            const QDate& start = bars.starts[b];
            if (years) {
                if (b + 1 < count && bars.starts[b + 1].year() == start.year())
                    continue;
                label(QString::number(start.year()), b);
            } else {
                label(dayText(start, b == 0 || start.month() == 1 ? "MMM yyyy" : "MMM"), b);
            }
        }
        return;
    }
    if (count <= 31) {
        // Each day by its number, the months in the axis's title. A number
        // that stands twice (the 15th of two months) is made another text
        // by an invisible mark, as the axis keeps one label a text.
        QStringList taken;
        for (qsizetype b = 0; b < count; ++b) {
            QString text = QString::number(bars.starts[b].day());
            while (taken.contains(text))
                text += QChar(0x200B);
            taken.append(text);
            label(text, b);
        }
        const QDate& first = bars.starts.first();
        const QDate& last = bars.starts.last();
        if (first.month() == last.month() && first.year() == last.year())
            axis->setTitleText(dayText(first, "MMMM yyyy"));
        else
            axis->setTitleText(dayText(first, first.year() == last.year() ? "MMMM" : "MMMM yyyy") +
                               QStringLiteral(" \u2013 ") + dayText(last, "MMMM yyyy"));
        return;
    }
    if (count <= 92) {
        // Each week, by its first day shown.
        for (qsizetype b = 0; b < count; b += 7)
            label(dayText(bars.starts[b], "d MMM"), std::min(b + 6, count - 1));
        return;
    }
    // Each month, by its name; the first and each January with the year.
    for (qsizetype b = 0; b < count; ++b) {
        if (b + 1 < count && bars.starts[b + 1].month() == bars.starts[b].month())
            continue;
        qsizetype first = b;
        while (first > 0 && bars.starts[first - 1].month() == bars.starts[b].month())
            --first;
        const QDate& day = bars.starts[first];
        label(dayText(day, first == 0 || day.month() == 1 ? "MMM yyyy" : "MMM"), b);
    }
}

} // namespace

SavingsChart::SavingsChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("SavingsChart"));
    setAccessibleName(tr("Chart of the kWh saved"));
    setRenderHint(QPainter::Antialiasing);
    chart()->setLocalizeNumbers(true);
    chart()->setLocale(LocalText::shownLocale());
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->layout()->setContentsMargins(0, 0, 0, 0);
    setMinimumHeight(220);
    rebuild();
}

QString SavingsChart::titleText() const
{
    const QString total = LocalText::shownLocale().toString(m_bars.total, 'f', 2);
    return m_bars.step == SavingsBars::Step::Month
               ? tr("kWh saved per month: %1 kWh in all").arg(total)
               : tr("kWh saved per day: %1 kWh in all").arg(total);
}

void SavingsChart::setBars(const SavingsBars& bars)
{
    m_bars = bars;
    rebuild();
}

void SavingsChart::rebuild()
{
    QChart* chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    chart->setTitle(titleText());
    setAccessibleDescription(titleText());

    auto* series = new QStackedBarSeries;
    series->setBarWidth(m_bars.starts.size() > 62 ? 1.0 : 0.8);
    for (const SavingsBars::Stack& stack : m_bars.stacks) {
        auto* set = new QBarSet(stack.groups > 1 ? tr("%n other group(s)", nullptr, stack.groups)
                                                 : stack.group);
        set->append(stack.kwh);
        series->append(set);
    }
    chart->addSeries(series);

    auto* days = new QCategoryAxis;
    days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    labelBars(days, m_bars);
    days->setRange(-0.5, double(m_bars.starts.size()) - 0.5);
    days->setGridLineVisible(false);
    chart->addAxis(days, Qt::AlignBottom);
    series->attachAxis(days);

    double highest = 0;
    for (qsizetype b = 0; b < m_bars.starts.size(); ++b) {
        double sum = 0;
        for (const SavingsBars::Stack& stack : m_bars.stacks)
            sum += stack.kwh.value(b);
        highest = std::max(highest, sum);
    }
    auto* kwh = new QValueAxis;
    kwh->setTitleText(tr("kWh"));
    kwh->setRange(0, highest > 0 ? highest : 1);
    kwh->applyNiceNumbers();
    // As many places as the steps of the scale need.
    const double step = (kwh->max() - kwh->min()) / std::max(kwh->tickCount() - 1, 1);
    kwh->setLabelFormat(step >= 1     ? QStringLiteral("%.0f")
                        : step >= 0.1 ? QStringLiteral("%.1f")
                                      : QStringLiteral("%.2f"));
    chart->addAxis(kwh, Qt::AlignLeft);
    series->attachAxis(kwh);
    chart->legend()->setVisible(!m_bars.stacks.isEmpty());
    recolour();
}

SavingsChart::Colours SavingsChart::colours() const
{
    const QPalette& palette = this->palette();
    Colours colours{palette.window(), palette.color(QPalette::Base),
                    palette.color(QPalette::WindowText), palette.color(QPalette::Mid),
                    palette.color(QPalette::Highlight)};
    const QString sheet = sheetOver(this);
    if (sheet.isEmpty())
        return colours;
    const SkinSheet skin(sheet);
    const QString table = QStringLiteral("QTableView");
    if (const QBrush window = skin.brush(QStringLiteral("QDialog"), QStringLiteral("background"));
        window.style() != Qt::NoBrush)
        colours.background = window;
    const auto take = [&skin](QColor& colour, const QString& selector, const char* property) {
        if (const QColor found = skin.colour(selector, QLatin1String(property)); found.isValid())
            colour = found;
    };
    take(colours.plot, table, "background");
    take(colours.text, QStringLiteral("QWidget"), "color");
    take(colours.lines, table, "border");
    take(colours.accent, table, "selection-background-color");
    return colours;
}

QList<QColor> SavingsChart::stackColours() const
{
    const Colours colours = this->colours();
    const QColor accent = colours.accent.toHsl();
    const float saturation = std::clamp(accent.hslSaturationF(), 0.45f, 0.85f);
    const float lightness = std::clamp(accent.lightnessF(), 0.35f, 0.65f);
    QList<QColor> result;
    for (qsizetype i = 0; i < m_bars.stacks.size(); ++i) {
        if (m_bars.stacks[i].groups > 1) {
            // The other groups together, in grey.
            result.append(standingOut(QColor::fromHslF(0, 0, 0.55f), colours.plot).toRgb());
            continue;
        }
        // Hues apart by the golden angle, the first the selection's.
        const float hue = std::fmod(std::max(accent.hslHueF(), 0.f) + float(i) * 0.381966f, 1.f);
        result.append(
            standingOut(QColor::fromHslF(hue, saturation, lightness), colours.plot).toRgb());
    }
    return result;
}

void SavingsChart::recolour()
{
    m_recolourPosted = false;
    QChart* chart = this->chart();
    const Colours colours = this->colours();
    setBackgroundBrush(colours.background);
    chart->setBackgroundBrush(colours.background);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setPlotAreaBackgroundBrush(colours.plot);
    chart->setPlotAreaBackgroundPen(QPen(colours.lines));
    chart->setPlotAreaBackgroundVisible(true);
    QFont title = Skins::font();
    title.setPixelSize(12);
    title.setBold(true);
    chart->setTitleFont(title);
    chart->setTitleBrush(colours.text);
    chart->legend()->setLabelColor(colours.text);
    chart->legend()->setFont(Skins::font());
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(colours.text);
        axis->setLabelsFont(Skins::font());
        axis->setTitleBrush(colours.text);
        axis->setTitleFont(Skins::font());
        axis->setLinePenColor(colours.lines);
        axis->setGridLineColor(colours.lines);
    }
    const QList<QColor> stacks = stackColours();
    for (QAbstractSeries* series : chart->series()) {
        const QList<QBarSet*> sets = static_cast<QStackedBarSeries*>(series)->barSets();
        for (qsizetype i = 0; i < sets.size() && i < stacks.size(); ++i) {
            sets[i]->setColor(stacks[i]);
            // Narrow bars without an edge, which would cover them.
            sets[i]->setPen(m_bars.starts.size() > 62 ? QPen(Qt::NoPen) : QPen(colours.plot, 1));
        }
    }
}

void SavingsChart::changeEvent(QEvent* event)
{
    QChartView::changeEvent(event);
    // A new skin reaches the window's controls one by one: the chart takes
    // its colours once they all have it.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) &&
        !m_recolourPosted) {
        m_recolourPosted = true;
        QTimer::singleShot(0, this, [this] { recolour(); });
    }
}

QByteArray SavingsChart::png()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    render(&painter);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray SavingsChart::svg()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size());
    generator.setViewBox(QRect(QPoint(0, 0), size()));
    generator.setTitle(titleText());
    QPainter painter(&generator);
    render(&painter);
    painter.end();
    return bytes;
}

void SavingsChart::saveTo(const QString& path)
{
    LineFile::writeBytes(path,
                         path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ? svg() : png());
}
