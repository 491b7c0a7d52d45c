// What every skin sheet must give, checked on the skin's own classes; a
// broken rule aborts with its name.
#include "FuzzEntries.h"

#include "app/skins/SkinSheet.h"
#include "app/skins/SkinStyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace AppFuzz {

namespace {

// Turns any bytes into a skin sheet, draws a main window with it and aborts on the first broken
// rule. skinSheet reads the expected background directly through SkinSheet, gives the same text to
// a SkinStyle and compares the window's palette with that expectation before it renders. Rules go
// through require, which prints the rule and aborts in every build, unlike assert, so that a
// fuzzer sees a crash.
void require(bool holds, const char* rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

void checkStops(const QBrush& brush)
{
    // A brush with a plain colour or a texture has no gradient and so no stops to check.
    if (!brush.gradient())
        return;
    for (const QGradientStop& stop : brush.gradient()->stops())
        require(std::isfinite(stop.first) && stop.first >= 0 && stop.first <= 1,
                "a gradient stop lies outside 0..1");
}

} // namespace

Verdict skinSheet(std::string_view data)
{
    // Bytes that are not valid UTF-8 become replacement characters, so every input gives a string.
    // The length is passed because a string_view need not end in a zero.
    const QString sheet = QString::fromUtf8(data.data(), qsizetype(data.size()));
    const QBrush background =
        SkinSheet(sheet).brush(QStringLiteral("QMainWindow"), QStringLiteral("background"));
    // Declared before the window so that it is destroyed after it: setStyle does not take
    // ownership, and the widgets use the style until they are gone.
    SkinStyle style(sheet);

    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* ticked = new QCheckBox(QStringLiteral("ticked"), central);
    ticked->setChecked(true);
    auto* disabled = new QCheckBox(QStringLiteral("disabled"), central);
    disabled->setEnabled(false);
    layout->addWidget(ticked);
    layout->addWidget(disabled);
    layout->addWidget(new QCheckBox(QStringLiteral("unticked"), central));
    auto* button = new QToolButton(central);
    button->setText(QStringLiteral("pressed"));
    button->setDown(true);
    layout->addWidget(button);
    auto* bar = new QProgressBar(central);
    layout->addWidget(bar);
    auto* panel = new QFrame(central);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumHeight(12);
    layout->addWidget(panel);
    window.setCentralWidget(central);
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.statusBar()->showMessage(QStringLiteral("ready"));
    window.setStyle(&style);
    // A style set on a widget does not reach its children, so each one gets it here. This comes
    // after the menu bar and status bar are made, so that they are found too.
    for (QWidget* child : window.findChildren<QWidget*>())
        child->setStyle(&style);
    window.resize(160, 200);
    // The window is never shown, so polishing has to be asked for before the palette is read.
    window.ensurePolished();

    const QBrush drawn = window.palette().brush(QPalette::Window);
    checkStops(drawn);
    // Two brushes without a style can still differ in colour and compare unequal, so that case is
    // accepted separately.
    require(drawn == background ||
                (background.style() == Qt::NoBrush && drawn.style() == Qt::NoBrush),
            "the main window's background is not the sheet's");
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    // Empty, part full and full in the bar's default range of 0 to 100. The pixels are not
    // examined; the drawing only has to end.
    for (const int value : {0, 37, 100}) {
        bar->setValue(value);
        window.render(&image);
    }
    return background.style() == Qt::NoBrush ? Verdict::Plain : Verdict::Styled;
}

} // namespace AppFuzz
