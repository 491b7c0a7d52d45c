// Tests of Skins: the five sheets, the fallback rule, that the captions of
// the main window's fixed-size controls fit under every skin, and that the
// style drawing the main window draws it as the skin's sheet does.
#include "app/Artwork.h"
#include "app/Skins.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestSkins : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void names();
    void resolve_data();
    void resolve();
    void fiveDistinctSheets();
    void sheetsParse_data();
    void sheetsParse();
    void captionsFit_data();
    void captionsFit();
    void checkBoxShowsItsTick_data();
    void checkBoxShowsItsTick();
    void styleDrawsTheMainWindowAsTheSheetDoes_data();
    void styleDrawsTheMainWindowAsTheSheetDoes();
};

void TestSkins::cleanup()
{
    qApp->setStyleSheet(QString());
}

void TestSkins::names()
{
    QCOMPARE(Skins::names(),
             QStringList({"MacMetal (internal)", "LongHorn (internal)", "MacOS (internal)",
                          "NextAlpha (internal)", "XPSilver (internal)"}));
}

void TestSkins::resolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("skin");
    for (const QString& name : Skins::names())
        QTest::newRow(qPrintable(name + " is itself")) << name << name;
    QTest::newRow("an empty name selects the first")
        << QString() << QStringLiteral("MacMetal (internal)");
    QTest::newRow("a name in other case is unknown")
        << QStringLiteral("xpsilver (internal)") << QStringLiteral("MacMetal (internal)");
    QTest::newRow("a name without its suffix is unknown")
        << QStringLiteral("LongHorn") << QStringLiteral("MacMetal (internal)");
    QTest::newRow("a trailing blank makes it unknown")
        << QStringLiteral("NextAlpha (internal) ") << QStringLiteral("MacMetal (internal)");
}

void TestSkins::resolve()
{
    QFETCH(QString, name);
    QFETCH(QString, skin);
    QCOMPARE(Skins::resolve(name), skin);
}

void TestSkins::fiveDistinctSheets()
{
    QStringList sheets;
    for (const QString& name : Skins::names()) {
        const QString sheet = Skins::styleSheet(name);
        QVERIFY2(sheet.contains(QLatin1String("QToolButton")), qPrintable(name));
        QVERIFY2(!sheets.contains(sheet), qPrintable(name + " repeats another skin"));
        sheets << sheet;
    }
    QCOMPARE(Skins::styleSheet(QStringLiteral("Aqua")), sheets.first());
    QCOMPARE(Skins::styleSheet(QString()), sheets.first());
}

static void skinRows()
{
    QTest::addColumn<QString>("skin");
    for (const QString& name : Skins::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestSkins::sheetsParse_data()
{
    skinRows();
}

void TestSkins::sheetsParse()
{
    QFETCH(QString, skin);
    // Qt drops a sheet it cannot parse with nothing but a warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Ss]tyle ?[Ss]heet")));
    Skins::apply(skin);
    QMainWindow window;
    auto* central = new QWidget;
    window.setCentralWidget(central);
    window.menuBar()->addMenu(QStringLiteral("&Main"))->addAction(QStringLiteral("E&xit"));
    window.statusBar()->showMessage(QStringLiteral("Ready."));
    new QListWidget(central);
    new QPlainTextEdit(central);
    new QGroupBox(QStringLiteral("Delay"), central);
    new QProgressBar(central);
    auto* frame = new QFrame(central);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Skins::dress(&window);
    QCOMPARE(window.styleSheet(), Skins::styleSheet(skin));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

struct Place {
    const char* caption;
    const char* icon;
    int width;
    int height;
};

void TestSkins::captionsFit_data()
{
    skinRows();
}

void TestSkins::captionsFit()
{
    QFETCH(QString, skin);
    Skins::apply(skin);
    QWidget window;
    // The right-hand column of the main window, each control in its place.
    const Place places[] = {
        {"Add Group", "add-group", 103, 23},   {" Del Group", "del-group", 103, 24},
        {"View Group", "view-group", 103, 24}, {"Add PC    ", "add-pc", 103, 25},
        {" Del PC    ", "del-pc", 103, 25},    {"  Done      ", "done", 103, 25},
        {"Abort!", "abort", 104, 31},
    };
    for (const Place& place : places) {
        auto* button = new QToolButton(&window);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(Artwork::icon(QStringLiteral("buttons/") + QLatin1String(place.icon)));
        button->setText(QString::fromLatin1(place.caption));
        button->ensurePolished();
        const QSize hint = button->sizeHint();
        QVERIFY2(hint.width() <= place.width && hint.height() <= place.height,
                 qPrintable(QStringLiteral("'%1' needs %2 x %3")
                                .arg(button->text())
                                .arg(hint.width())
                                .arg(hint.height())));
    }
    auto* big = new QToolButton(&window);
    big->setAutoRaise(true);
    big->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    big->setIconSize(QSize(48, 48));
    big->setIcon(Artwork::icon(QStringLiteral("buttons/halvern")));
    big->setText(QStringLiteral("Halvern!"));
    big->ensurePolished();
    QVERIFY2(big->sizeHint().width() <= 103 && big->sizeHint().height() <= 89,
             qPrintable(QStringLiteral("Halvern! needs %1 x %2")
                            .arg(big->sizeHint().width())
                            .arg(big->sizeHint().height())));
    auto* timer = new QCheckBox(QStringLiteral("Timer Shutdown"), &window);
    timer->ensurePolished();
    QVERIFY2(timer->sizeHint().width() <= 101 && timer->sizeHint().height() <= 19,
             qPrintable(QStringLiteral("Timer Shutdown needs %1 x %2")
                            .arg(timer->sizeHint().width())
                            .arg(timer->sizeHint().height())));
}

void TestSkins::checkBoxShowsItsTick_data()
{
    skinRows();
}

void TestSkins::checkBoxShowsItsTick()
{
    QFETCH(QString, skin);
    Skins::apply(skin);
    QWidget window;
    window.resize(120, 40);
    auto* box = new QCheckBox(QStringLiteral("Timer Shutdown"), &window);
    box->setGeometry(0, 0, 101, 19);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Only the indicator changes between the two states: it must show.
    const QRect indicator(0, 0, 18, 19);
    const QImage unticked = box->grab(indicator).toImage();
    box->setChecked(true);
    const QImage ticked = box->grab(indicator).toImage();
    QVERIFY(unticked != ticked);
}

void TestSkins::styleDrawsTheMainWindowAsTheSheetDoes_data()
{
    skinRows();
}

// The main window's kinds of control, in the places they have there.
static std::unique_ptr<QMainWindow> mainWindowLike()
{
    auto window = std::make_unique<QMainWindow>();
    auto* central = new QWidget;
    window->setCentralWidget(central);
    window->menuBar()->addMenu(QStringLiteral("&Main"));
    window->menuBar()->addMenu(QStringLiteral("&Edit"));
    window->statusBar()->setSizeGripEnabled(false);
    window->statusBar()->addWidget(new QLabel(QStringLiteral("Ready.")), 1);
    auto* frame = new QFrame(central);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(168, 1, 105, 91);
    auto* list = new QListWidget(central);
    list->setGeometry(7, 2, 147, 120);
    for (const char* name : {"Lab A", "Lab B"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(list->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    auto* button = new QToolButton(central);
    button->setAutoRaise(true);
    button->setText(QStringLiteral("Del Group"));
    button->setEnabled(false);
    button->setGeometry(169, 98, 103, 24);
    auto* box = new QCheckBox(QStringLiteral("Timer Shutdown"), central);
    box->setGeometry(171, 130, 101, 19);
    box->setChecked(true);
    auto* gauge = new QProgressBar(central);
    gauge->setTextVisible(false);
    gauge->setValue(60);
    gauge->setGeometry(6, 160, 269, 18);
    // Nothing shows a focus: the window that is active would differ.
    for (QWidget* control : central->findChildren<QWidget*>())
        control->setFocusPolicy(Qt::NoFocus);
    window->setFixedSize(280, 220);
    return window;
}

void TestSkins::styleDrawsTheMainWindowAsTheSheetDoes()
{
    QFETCH(QString, skin);
    Skins::apply(skin);
    const std::unique_ptr<QMainWindow> drawn = mainWindowLike();
    const std::unique_ptr<QMainWindow> sheet = mainWindowLike();
    Skins::dress(sheet.get());
    drawn->show();
    sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(drawn.get()));
    QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
    const QImage a = drawn->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage b = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(a.size(), b.size());
    // The same places and colours; only the smoothing of round corners may
    // differ a little (fewer pixels than half a missing bevel's outline).
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 40 || qAbs(qGreen(p) - qGreen(q)) > 40 ||
                qAbs(qBlue(p) - qBlue(q)) > 40)
                ++differing;
        }
    }
    QVERIFY2(
        differing * 200 < a.width() * a.height(),
        qPrintable(
            QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(a.width() * a.height())));
}

QTEST_MAIN(TestSkins)
#include "TestSkins.moc"
