// Tests of Skins: the five sheets, the fallback rule, that the captions of
// the main window's fixed-size controls fit under every skin, and that the
// style drawing the main window draws it as the skin's sheet does.
#include "app/Artwork.h"
#include "app/skins/Skins.h"
#include "support/TextContrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimeEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// One text of one kind of control: the widget to take a picture of, the
// place of the text in it (the whole widget when empty), and a switch that
// shows the text or blanks it.
struct Sample {
    // Not owned by the sample: it is a child of the window, or a viewport, header, menu or tip
    // that Qt keeps. It is null when toolTip() finds no tip on the screen, and everyTextReads()
    // fails the row then.
    QWidget* shown = nullptr;
    // In the coordinates of shown, so the item views hand over their viewport together with a
    // rectangle measured in it.
    QRect area;
    // Called with false and then with true. After true the control must look exactly as it did at
    // first, since everyTextReads() compares the two pictures pixel for pixel.
    std::function<void(bool)> showText;
};
// Makes the sample in a window that is already on the screen.
using MakeSample = std::function<Sample(QWidget* window)>;
// QTest keeps the values of a row as meta types, so the function type must be declared to pass
// through addColumn() and QFETCH.
Q_DECLARE_METATYPE(MakeSample)
// Opens a window of some kind beside the main window given; returns it shown.
using OpenWindow = std::function<QWidget*(QMainWindow* main)>;
Q_DECLARE_METATYPE(OpenWindow)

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
    void everyTextReads_data();
    void everyTextReads();
    void everyWindowWearsTheSkin_data();
    void everyWindowWearsTheSkin();
    void aWindowIsSizedWithTheSkin();
    void aChangeOfSkinReachesEveryWindow();
    void aPlainWindowHasTheSkinsBackground();
};

// QTest runs this after each test function and each of its data rows, so a sheet set on the whole
// application does not colour the next row.
void TestSkins::cleanup()
{
    qApp->setStyleSheet(QString());
}

void TestSkins::names()
{
    // The order counts as well as the names: the first one is the fallback that resolve_data() and
    // fiveDistinctSheets() expect.
    QCOMPARE(Skins::names(),
             QStringList({"MacMetal (internal)", "LongHorn (internal)", "MacOS (internal)",
                          "NextAlpha (internal)", "XPSilver (internal)"}));
}

void TestSkins::resolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("skin");
    // The same string is given as input and as expected result: a known name must come back
    // unchanged.
    for (const QString& name : Skins::names())
        QTest::newRow(qPrintable(name + " is itself")) << name << name;
    // The rows from here on all end at the first skin. They fix that a name is matched whole and
    // exactly: not by case, not by its beginning, and with no trimming of blanks.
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

// Each sheet is compared with those gathered before it, so by the end every pair has been compared
// once.
void TestSkins::fiveDistinctSheets()
{
    QStringList sheets;
    for (const QString& name : Skins::names()) {
        const QString sheet = Skins::styleSheet(name);
        // This also fails an empty sheet, which the comparison below would let through once.
        QVERIFY2(sheet.contains(QLatin1String("QToolButton")), qPrintable(name));
        QVERIFY2(!sheets.contains(sheet), qPrintable(name + " repeats another skin"));
        sheets << sheet;
    }
    // An unknown name and an empty one must give the sheet of the first skin, so styleSheet()
    // follows the same fallback as resolve().
    QCOMPARE(Skins::styleSheet(QStringLiteral("Aqua")), sheets.first());
    QCOMPARE(Skins::styleSheet(QString()), sheets.first());
}

// Shared by the tests that run once for each skin. The column's name and type must match the
// QFETCH(QString, skin) in each of them, as QTest looks the column up by name at run time.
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
    // The warning pattern is set before this call, so a complaint made while the sheet is applied,
    // put on the window or used in polishing its children fails the row.
    Skins::apply(skin);
    QMainWindow window;
    auto* central = new QWidget;
    window.setCentralWidget(central);
    window.menuBar()->addMenu(QStringLiteral("&Main"))->addAction(QStringLiteral("E&xit"));
    window.statusBar()->showMessage(QStringLiteral("Ready."));
    // These children are neither placed nor kept in variables. They only have to exist when the
    // window is shown, so that the sheet's rules are worked out for their kinds too.
    new QListWidget(central);
    new QPlainTextEdit(central);
    new QGroupBox(QStringLiteral("Delay"), central);
    new QProgressBar(central);
    auto* frame = new QFrame(central);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Skins::dress(&window);
    // The window must carry the skin's sheet word for word, with nothing added or left out.
    QCOMPARE(window.styleSheet(), Skins::styleSheet(skin));
    // Showing polishes the window and its children, which makes Qt use the sheet; a warning that
    // comes only then is still caught.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// A caption with the blanks that pad it, the icon's name under "buttons/", and the size in pixels
// that the control must not outgrow.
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
    // This window is never shown. The test asks for size hints only, so the buttons may lie on top
    // of each other.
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
        // Showing would polish the button, but the window stays hidden. Polishing it here lets the
        // hint count the fonts and paddings in force under the skin.
        button->ensurePolished();
        const QSize hint = button->sizeHint();
        // A hint may equal the place but not exceed it: for "View Group" 103 x 24 passes and 104 x
        // 24 fails. The padding blanks count as text, so "  Done      " is measured as twelve
        // characters.
        QVERIFY2(hint.width() <= place.width && hint.height() <= place.height,
                 qPrintable(QStringLiteral("'%1' needs %2 x %3")
                                .arg(button->text())
                                .arg(hint.width())
                                .arg(hint.height())));
    }
    auto* big = new QToolButton(&window);
    big->setAutoRaise(true);
    big->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The icon takes 48 of the 89 pixels of height allowed below, which leaves 41 for the caption,
    // the spacing and the margins.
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
    // The same 101 x 19 that checkBoxShowsItsTick() and mainWindowLike() give this check box.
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
    // A plain widget shown as a window is given the skin's sheet on being shown, as
    // everyWindowWearsTheSkin() checks, so the box is drawn here with that sheet in force.
    QWidget window;
    window.resize(120, 40);
    auto* box = new QCheckBox(QStringLiteral("Timer Shutdown"), &window);
    box->setGeometry(0, 0, 101, 19);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Only the indicator changes between the two states: it must show.
    const QRect indicator(0, 0, 18, 19);
    // Both pictures are cut to the same 18 x 19 pixels, which keeps most of the caption out and
    // lets the tick be the one thing that can differ.
    const QImage unticked = box->grab(indicator).toImage();
    box->setChecked(true);
    const QImage ticked = box->grab(indicator).toImage();
    // Images compare by their pixels, so one changed pixel is enough. The test asks whether a tick
    // shows at all, not how well.
    QVERIFY(unticked != ticked);
}

void TestSkins::styleDrawsTheMainWindowAsTheSheetDoes_data()
{
    skinRows();
}

// The main window's kinds of control, in the places they have there.
static std::unique_ptr<QMainWindow> mainWindowLike()
{
    // Called twice for each skin, so it must build the same window each time. It returns the
    // window neither shown nor dressed, which leaves the caller free to dress one of the two
    // before they appear.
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
        // The item was made with the list as its parent and is already counted: the count is 1 for
        // "Lab A", which gets ticked, and 2 for "Lab B", which does not. Both states of the
        // indicator are drawn.
        item->setCheckState(list->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    auto* button = new QToolButton(central);
    button->setAutoRaise(true);
    button->setText(QStringLiteral("Del Group"));
    // A disabled button brings the greyed caption into the comparison as well.
    button->setEnabled(false);
    button->setGeometry(169, 98, 103, 24);
    auto* box = new QCheckBox(QStringLiteral("Timer Shutdown"), central);
    box->setGeometry(171, 130, 101, 19);
    box->setChecked(true);
    auto* gauge = new QProgressBar(central);
    // Without the percentage text only the groove and its filled part, at 60 of 100, are compared.
    gauge->setTextVisible(false);
    gauge->setValue(60);
    gauge->setGeometry(6, 160, 269, 18);
    // Nothing shows a focus: the window that is active would differ.
    for (QWidget* control : central->findChildren<QWidget*>())
        control->setFocusPolicy(Qt::NoFocus);
    // A fixed size gives both windows the same picture size, which the comparison pixel by pixel
    // relies on.
    window->setFixedSize(280, 220);
    return window;
}

void TestSkins::styleDrawsTheMainWindowAsTheSheetDoes()
{
    QFETCH(QString, skin);
    Skins::apply(skin);
    const std::unique_ptr<QMainWindow> drawn = mainWindowLike();
    const std::unique_ptr<QMainWindow> sheet = mainWindowLike();
    // A main window does not get the sheet by itself; everyWindowWearsTheSkin() expects it to have
    // none. This call therefore makes the second window the one drawn by the sheet, while the
    // first is left to the style.
    Skins::dress(sheet.get());
    drawn->show();
    sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(drawn.get()));
    QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
    // Both pictures are brought to one format without transparency, so that the channels read
    // below are plain colours.
    const QImage a = drawn->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage b = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The loop reads both pictures at the coordinates of the first, so their sizes must agree
    // before it starts.
    QCOMPARE(a.size(), b.size());
    // The same places and colours; only the smoothing of round corners may
    // differ a little (fewer pixels than half a missing bevel's outline).
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // One channel that is more than 40 off marks the pixel: 200 against 240 still passes,
            // 200 against 241 counts. A pixel counts once, however many of its channels differ.
            if (qAbs(qRed(p) - qRed(q)) > 40 || qAbs(qGreen(p) - qGreen(q)) > 40 ||
                qAbs(qBlue(p) - qBlue(q)) > 40)
                ++differing;
        }
    }
    // Fewer than one pixel in 200 may differ. With one picture pixel to each window pixel, 280 x
    // 220 gives 61600, so 307 differing pixels pass and 308 fail. Multiplying instead of dividing
    // avoids rounding.
    QVERIFY2(
        differing * 200 < a.width() * a.height(),
        qPrintable(
            QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(a.width() * a.height())));
}

namespace {

using TextContrast::blank;

// A control in its place, shown.
template <typename Control> Control* placed(Control* control, const QRect& place)
{
    // The samples are made in a window already on the screen, and a child added to such a window
    // stays hidden until it is shown itself.
    control->setGeometry(place);
    // Without focus there is no focus frame and no blinking cursor to change the picture. The
    // makers that need the focus turn it on again after this.
    control->setFocusPolicy(Qt::NoFocus);
    control->show();
    return control;
}

// A sample whose text is set by one function, over the whole control.
template <typename Control>
Sample whole(Control* control, const QString& text,
             std::function<void(Control*, const QString&)> setText)
{
    // The text is set at once, so that a caller can measure the control with its text in place as
    // soon as this returns.
    setText(control, text);
    // The function copies the pointer, the text and the setter, so it stays valid after this call
    // returns. The font metrics are read anew each time, so the blanks follow the font the control
    // has by then.
    return {control, {}, [=](bool shown) {
                setText(control, shown ? text : blank(text, control->fontMetrics()));
            }};
}

Sample label(QWidget* window, bool enabled)
{
    auto* control = placed(new QLabel(window), {10, 10, 160, 20});
    control->setEnabled(enabled);
    // The control's type is spelled out because it cannot be deduced from a member function
    // pointer or a lambda; with it given, either one converts to the std::function that whole()
    // takes.
    return whole<QLabel>(control, QStringLiteral("Results of:"), &QLabel::setText);
}

Sample checkBox(QWidget* window, bool enabled)
{
    auto* control = placed(new QCheckBox(window), {10, 10, 200, 20});
    control->setEnabled(enabled);
    return whole<QCheckBox>(control, QStringLiteral("Display Shut Down Message"),
                            &QCheckBox::setText);
}

Sample button(QWidget* window, bool enabled, bool isDefault)
{
    auto* control = placed(new QPushButton(window), {10, 10, 110, 26});
    control->setEnabled(enabled);
    control->setDefault(isDefault);
    return whole<QPushButton>(control, QStringLiteral("Retry Failed"), &QPushButton::setText);
}

// Which text of a line edit is read: the text typed in, the placeholder, or the typed text while
// it is selected.
enum class Shown { Text, Example, Selection };

Sample lineEdit(QWidget* window, bool enabled, Shown shown)
{
    auto* control = placed(new QLineEdit(window), {10, 10, 200, 22});
    control->setEnabled(enabled);
    // The field itself stays empty here, since Qt draws the placeholder only while there is no
    // text.
    if (shown == Shown::Example)
        return whole<QLineEdit>(control, QStringLiteral("Group or PC"),
                                &QLineEdit::setPlaceholderText);
    if (shown == Shown::Text)
        return whole<QLineEdit>(control, QStringLiteral("lab-a01"), &QLineEdit::setText);
    // The text selected in the field that has the focus, up to the cursor
    // at its end: wider blanks would widen the selection.
    control->setFocusPolicy(Qt::StrongFocus);
    // The focus takes effect only in an active window, which is why everyTextReads() waits for
    // activation before it calls the maker.
    control->setFocus();
    Sample sample = whole<QLineEdit>(control, QStringLiteral("lab-a01"),
                                     [](QLineEdit* edit, const QString& text) {
                                         // Setting a text drops the selection, so it is made again
                                         // each time. The highlight then lies behind the blanks as
                                         // well, and the two pictures differ by the letters alone.
                                         edit->setText(text);
                                         edit->selectAll();
                                     });
    // After selectAll() the cursor stands behind the last letter. The area ends just before it:
    // with the cursor at x = 50 the columns 0 to 49 are read, and neither the cursor nor the empty
    // rest of the field counts.
    const QRect cursor = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    sample.area = QRect(0, 0, cursor.left(), control->height());
    return sample;
}

Sample textBox(QWidget* window, bool enabled, bool placeholder)
{
    auto* control = placed(new QPlainTextEdit(window), {10, 10, 240, 80});
    control->setEnabled(enabled);
    if (placeholder)
        return whole<QPlainTextEdit>(control, QStringLiteral("One PC a line"),
                                     &QPlainTextEdit::setPlaceholderText);
    // The text is put in as content and not as placeholder, so the two kinds of row check two
    // different colours of the same control.
    return whole<QPlainTextEdit>(control, QStringLiteral("lab-a01 lab-a02"),
                                 &QPlainTextEdit::setPlainText);
}

Sample timeEdit(QWidget* window)
{
    auto* control = placed(new QTimeEdit(QTime(22, 0), window), {10, 10, 80, 22});
    // The earliest time stands for blanks.
    control->setMinimumTime(QTime(0, 0));
    // Qt shows this text in place of the time whenever the value equals the minimum, so choosing
    // 00:00 draws five blanks. The field has no setter that would take blanks as a time.
    control->setSpecialValueText(QStringLiteral("     "));
    return {control, {}, [control](bool shown) {
                control->setTime(shown ? QTime(22, 0) : QTime(0, 0));
            }};
}

Sample comboBox(QWidget* window, bool enabled, bool editable)
{
    auto* control = placed(new QComboBox(window), {10, 10, 160, 22});
    control->setEditable(editable);
    control->addItems({QStringLiteral("Lab A"), QStringLiteral("Lab B")});
    control->setEnabled(enabled);
    const QString text = QStringLiteral("All outcomes");
    return whole<QComboBox>(control, text, [](QComboBox* box, const QString& shown) {
        // The first item added to an empty box becomes the current one, so changing item 0 changes
        // what the closed box shows.
        box->setItemText(0, shown);
        // An editable box draws its own line edit, so the edit text is set along with the item.
        if (box->isEditable())
            box->setEditText(shown);
    });
}

// The drop-down list of a combo box, open, its first item the current one.
Sample comboList(QWidget* window, int item)
{
    auto* control = placed(new QComboBox(window), {10, 10, 160, 22});
    const QStringList texts{QStringLiteral("All outcomes"), QStringLiteral("Failed only")};
    control->addItems(texts);
    // The list opens in a window of its own. everyTextReads() takes the picture of the window that
    // holds the sample's widget, so it gets the list and not the dialog under it.
    control->showPopup();
    QAbstractItemView* list = control->view();
    // The rectangle is measured in the viewport, hence the viewport and not the list is handed
    // over below.
    const QRect area = list->visualRect(list->model()->index(item, 0));
    return {list->viewport(), area, [=](bool shown) {
                control->setItemText(item,
                                     shown ? texts[item] : blank(texts[item], list->fontMetrics()));
            }};
}

// A list of three rows, the first selected; the list has the focus, as a
// list the user clicks in has.
Sample list(QWidget* window, int row, bool enabled)
{
    auto* control = placed(new QListWidget(window), {10, 10, 200, 90});
    const QStringList texts{QStringLiteral("Lab A = Mon-Fri 22:00 off"),
                            QStringLiteral("Lab B = Sat 14:00 off"),
                            QStringLiteral("Office = Sun 07:30 on")};
    control->addItems(texts);
    // This selects the first row whichever row is to be read, so row 0 gives the selected colours
    // and any other row the normal ones.
    control->setCurrentRow(0);
    control->setEnabled(enabled);
    control->setFocusPolicy(Qt::StrongFocus);
    control->setFocus();
    // Only the row asked for is measured and blanked; the other two keep their text in both
    // pictures.
    const QRect area = control->visualItemRect(control->item(row));
    return {control->viewport(), area, [=](bool shown) {
                control->item(row)->setText(shown ? texts[row]
                                                  : blank(texts[row], control->fontMetrics()));
            }};
}

// A table as the Results and Schedule windows have them: alternate rows,
// whole rows selected, the first one selected.
Sample table(QWidget* window, int row, bool enabled)
{
    auto* control = placed(new QTableWidget(3, 2, window), {10, 10, 260, 120});
    control->setAlternatingRowColors(true);
    control->setSelectionBehavior(QAbstractItemView::SelectRows);
    control->verticalHeader()->hide();
    control->setHorizontalHeaderLabels({QStringLiteral("Group"), QStringLiteral("Outcome")});
    const QString text = QStringLiteral("lab-a01");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            control->setItem(r, c, new QTableWidgetItem(text));
    // Of the three rows the first is now selected, the second has the alternate background and the
    // third the plain one. The data rows ask for 0, 2 and 1 to reach each of them.
    control->selectRow(0);
    control->setEnabled(enabled);
    control->setFocusPolicy(Qt::StrongFocus);
    control->setFocus();
    // A negative row stands for the header. Its first section is read, in the coordinates of the
    // header's own viewport.
    if (row < 0) {
        QHeaderView* header = control->horizontalHeader();
        const QRect area(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                         header->height());
        return {header->viewport(), area, [=](bool shown) {
                    // The header item exists because setHorizontalHeaderLabels() has made one for
                    // each label.
                    control->horizontalHeaderItem(0)->setText(
                        shown ? QStringLiteral("Group")
                              : blank(QStringLiteral("Group"), header->fontMetrics()));
                }};
    }
    // The selection spans the row, but the cell in the first column is enough, as that is the only
    // one blanked.
    const QRect area = control->visualItemRect(control->item(row, 0));
    return {control->viewport(), area, [=](bool shown) {
                control->item(row, 0)->setText(shown ? text : blank(text, control->fontMetrics()));
            }};
}

// A group box whose title's place is known: the frame's line passes beside
// the title, where blanks of another width would move it.
class TitledBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    // Asks the style where it puts the title, with the same option the box is painted from.
    // initStyleOption() is protected in QGroupBox, which is why this needs a subclass.
    QRect titleRect() const
    {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                       this);
    }
};

Sample groupBox(QWidget* window)
{
    auto* control = placed(new TitledBox(window), {10, 10, 200, 60});
    Sample sample =
        whole<QGroupBox>(control, QStringLiteral("Days without runs"), &QGroupBox::setTitle);
    // Measured after whole() has set the title. The rectangle is kept as it is when the title is
    // blanked, so both pictures are read at the same place.
    sample.area = control->titleRect();
    return sample;
}

Sample textBrowser(QWidget* window, bool link)
{
    auto* control = placed(new QTextBrowser(window), {10, 10, 260, 60});
    const QString text = QStringLiteral("Power On");
    // Without the text, a link is no link: its underline is the text's too.
    const auto set = [=](bool shown) {
        // HTML folds a run of blanks into one, so they are turned into non-breaking ones that keep
        // their width.
        if (!shown)
            control->setHtml(QStringLiteral("<p>%1</p>")
                                 .arg(blank(text, control->fontMetrics())
                                          .replace(u' ', QStringLiteral("&nbsp;"))));
        else if (link)
            control->setHtml(QStringLiteral("<p><a href=\"#power-on\">%1</a></p>").arg(text));
        else
            control->setHtml(QStringLiteral("<p>%1</p>").arg(text));
    };
    set(true);
    // The text is painted on the viewport, and the empty area means all of it is read.
    return {control->viewport(), {}, set};
}

// A menu open under the window, the second item active.
Sample menu(QWidget* window, int item)
{
    auto* control = new QMenu(window);
    const QStringList texts{QStringLiteral("Import PCs..."), QStringLiteral("Export PCs..."),
                            QStringLiteral("Set MAC")};
    QList<QAction*> actions;
    for (const QString& text : texts)
        actions << control->addAction(text);
    // The three items now stand for three states: the first normal, the second active and the
    // third disabled. The number passed in chooses which one is read.
    actions[2]->setEnabled(false);
    // Wide enough for the blanks too, so that no item moves without its text.
    control->ensurePolished();
    control->setFixedWidth(control->sizeHint().width() + 40);
    // popup() returns at once, whereas exec() would hold the test until the menu was closed.
    control->popup(window->mapToGlobal(QPoint(20, 20)));
    control->setActiveAction(actions[1]);
    // The place is taken after the width is fixed and the menu is open, so it is where the item is
    // really drawn.
    return {control, control->actionGeometry(actions[item]), [=](bool shown) {
                actions[item]->setText(shown ? texts[item]
                                             : blank(texts[item], control->fontMetrics()));
            }};
}

// The tool tip of a control of the window.
Sample toolTip(QWidget* window)
{
    auto* control = placed(new QLabel(QStringLiteral("Halvern!"), window), {10, 10, 80, 20});
    const QString text = QStringLiteral("Powers down the PCs of the ticked rows");
    const QPoint at = control->mapToGlobal(QPoint(5, 5));
    QToolTip::showText(at, text, control);
    // Qt hands out no pointer to its tool tip, so the tip is looked for among the top-level
    // windows by its class name. The pointer stays null when none is visible.
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    // Qt hides a tip whose text is empty, so the text is exchanged for blanks at the same spot
    // instead of being removed.
    return {tip, {}, [=](bool shown) {
                QToolTip::showText(at, shown ? text : blank(text, tip->fontMetrics()), control);
            }};
}

// The main window's own kinds of control, drawn by the skin's style.
Sample toolButton(QWidget* window, bool enabled)
{
    // The place "View Group" has in captionsFit(), 103 x 24, and raised only under the mouse, as
    // there.
    auto* control = placed(new QToolButton(window), {10, 10, 103, 24});
    control->setAutoRaise(true);
    control->setEnabled(enabled);
    return whole<QToolButton>(control, QStringLiteral("View Group"), &QToolButton::setText);
}

Sample statusText(QWidget* window)
{
    // The cast is unchecked: this maker may be used only in rows whose mainWindow column is true,
    // for which everyTextReads() builds a QMainWindow.
    auto* main = static_cast<QMainWindow*>(window);
    auto* control = new QLabel(main->statusBar());
    main->statusBar()->addWidget(control, 1);
    control->show();
    return whole<QLabel>(control, QStringLiteral("Ready."), &QLabel::setText);
}

// An item of the menu bar, its menu open or not.
Sample menuBarItem(QWidget* window, bool open)
{
    // Needs a real QMainWindow too, for the same unchecked cast.
    auto* main = static_cast<QMainWindow*>(window);
    QMenuBar* bar = main->menuBar();
    QMenu* menu = bar->addMenu(QStringLiteral("Tools"));
    menu->addAction(QStringLiteral("Set Timer"));
    QAction* item = menu->menuAction();
    // The first call of menuBar() creates the bar, here in a window that is already shown, so the
    // bar must be shown on its own.
    bar->show();
    // Making the item active opens its menu. The menu is a window of its own and does not appear
    // in the picture, which is taken of the main window.
    if (open)
        bar->setActiveAction(item);
    // The bar draws the title of the menu's action, so changing the menu's title changes the item
    // that is read.
    return {bar, bar->actionGeometry(item), [=](bool shown) {
                menu->setTitle(shown ? QStringLiteral("Tools")
                                     : blank(QStringLiteral("Tools"), bar->fontMetrics()));
                // A new title closes the menu.
                if (open)
                    bar->setActiveAction(item);
            }};
}

} // namespace

void TestSkins::everyTextReads_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<MakeSample>("make");
    // One kind of control in one state. The flag chooses the window it is made in: a QMainWindow
    // when true, a QDialog when false.
    struct Kind {
        const char* name;
        bool mainWindow;
        MakeSample make;
    };
    // Each small function fixes the arguments that put a control in its state, so all the makers
    // end up with the one signature that the column takes.
    const Kind kinds[] = {
        {"label", false, [](QWidget* w) { return label(w, true); }},
        {"label, disabled", false, [](QWidget* w) { return label(w, false); }},
        {"check box", false, [](QWidget* w) { return checkBox(w, true); }},
        {"check box, disabled", false, [](QWidget* w) { return checkBox(w, false); }},
        {"group box title", false, groupBox},
        {"button", false, [](QWidget* w) { return button(w, true, false); }},
        {"button, disabled", false, [](QWidget* w) { return button(w, false, false); }},
        {"default button", false, [](QWidget* w) { return button(w, true, true); }},
        {"line edit", false, [](QWidget* w) { return lineEdit(w, true, Shown::Text); }},
        {"line edit, disabled", false, [](QWidget* w) { return lineEdit(w, false, Shown::Text); }},
        {"line edit's example", false,
         [](QWidget* w) { return lineEdit(w, true, Shown::Example); }},
        {"line edit, selected text", false,
         [](QWidget* w) { return lineEdit(w, true, Shown::Selection); }},
        {"text box", false, [](QWidget* w) { return textBox(w, true, false); }},
        {"text box, disabled", false, [](QWidget* w) { return textBox(w, false, false); }},
        {"text box's example", false, [](QWidget* w) { return textBox(w, true, true); }},
        {"time field", false, timeEdit},
        {"combo box", false, [](QWidget* w) { return comboBox(w, true, false); }},
        {"combo box, disabled", false, [](QWidget* w) { return comboBox(w, false, false); }},
        {"editable combo box", false, [](QWidget* w) { return comboBox(w, true, true); }},
        {"combo box list, current item", false, [](QWidget* w) { return comboList(w, 0); }},
        {"combo box list, other item", false, [](QWidget* w) { return comboList(w, 1); }},
        {"list, selected row", false, [](QWidget* w) { return list(w, 0, true); }},
        {"list, other row", false, [](QWidget* w) { return list(w, 1, true); }},
        {"list, disabled", false, [](QWidget* w) { return list(w, 1, false); }},
        {"table, selected row", false, [](QWidget* w) { return table(w, 0, true); }},
        {"table, other row", false, [](QWidget* w) { return table(w, 2, true); }},
        {"table, alternate row", false, [](QWidget* w) { return table(w, 1, true); }},
        {"table, disabled", false, [](QWidget* w) { return table(w, 1, false); }},
        {"table header", false, [](QWidget* w) { return table(w, -1, true); }},
        {"help text", false, [](QWidget* w) { return textBrowser(w, false); }},
        {"help link", false, [](QWidget* w) { return textBrowser(w, true); }},
        {"menu item", true, [](QWidget* w) { return menu(w, 0); }},
        {"menu, active item", true, [](QWidget* w) { return menu(w, 1); }},
        {"menu, disabled item", true, [](QWidget* w) { return menu(w, 2); }},
        {"tool tip", false, toolTip},
        {"main window tool button", true, [](QWidget* w) { return toolButton(w, true); }},
        {"main window tool button, disabled", true,
         [](QWidget* w) { return toolButton(w, false); }},
        {"main window check box", true, [](QWidget* w) { return checkBox(w, true); }},
        {"main window check box, disabled", true, [](QWidget* w) { return checkBox(w, false); }},
        {"main window list, selected row", true, [](QWidget* w) { return list(w, 0, true); }},
        {"main window list, other row", true, [](QWidget* w) { return list(w, 1, true); }},
        {"main window status", true, statusText},
        {"main window menu bar", true, [](QWidget* w) { return menuBarItem(w, false); }},
        {"main window menu bar, open item", true, [](QWidget* w) { return menuBarItem(w, true); }},
        {"main window tool tip", true, toolTip},
    };
    // Each kind is run under each skin. The row's name uses the skin's name up to its first blank,
    // as in "XPSilver: label".
    for (const QString& skin : Skins::names())
        for (const Kind& kind : kinds)
            QTest::addRow("%s: %s", qPrintable(skin.section(u' ', 0, 0)), kind.name)
                << skin << kind.mainWindow << kind.make;
}

// Takes one picture with the text and one with blanks in its place, and has the contrast measured
// from the two within the text's area. Nothing is assumed about the colours a skin uses.
void TestSkins::everyTextReads()
{
    QFETCH(QString, skin);
    QFETCH(bool, mainWindow);
    QFETCH(MakeSample, make);
    Skins::apply(skin);
    // Fully hinted glyphs: their strokes cover whole pixels of the text's
    // colour.
    const auto hinted = [](QFont font) {
        // Works on a copy, so the family and size of the font stay as they were.
        font.setHintingPreference(QFont::PreferFullHinting);
        return font;
    };
    // The fonts are read after the skin is applied, so the hinting is added to whatever fonts are
    // in force under it.
    QApplication::setFont(hinted(QApplication::font()));
    // A font set for a class wins over the general one, so the menu bar's is changed separately,
    // and so is the tool tip's, which Qt keeps apart.
    QApplication::setFont(hinted(QApplication::font("QMenuBar")), "QMenuBar");
    QToolTip::setFont(hinted(QToolTip::font()));
    std::unique_ptr<QWidget> window;
    if (mainWindow) {
        auto* main = new QMainWindow;
        main->setCentralWidget(new QWidget);
        window.reset(main);
    } else {
        window = std::make_unique<QDialog>();
    }
    window->resize(300, 200);
    window->show();
    window->activateWindow();
    // Must come before the sample is made: the makers set the focus and the selection, and Qt may
    // draw both in other colours while the window is inactive.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const Sample sample = make(window.get());
    QVERIFY(sample.shown);
    // A menu, list or tip opens as a window of its own and may need a moment to appear.
    QTRY_VERIFY(sample.shown->isVisible());
    // The picture of the place in its window, whose background shows
    // through the controls that draw none of their own.
    QWidget* top = sample.shown->window();
    const QRect area = sample.area.isEmpty() ? sample.shown->rect() : sample.area;
    // Moves the area into the window's coordinates and cuts off what would stick out. A label at
    // (10, 10) of 160 x 20 with an empty area gives exactly that rectangle of the window.
    const QRect place = QRect(sample.shown->mapTo(top, area.topLeft()), area.size()) & top->rect();
    const QImage with = top->grab().toImage();
    // A menu or a tool tip fits itself to its text: only what lies inside
    // its border in both pictures counts.
    QRect inside = top->rect().adjusted(2, 2, -2, -2);
    // The picture with the text is already taken; from here the pop-up may change its size.
    sample.showText(false);
    const QImage without = top->grab().toImage();
    // Keeps what both sizes have in common. For a tip 120 wide with its text and 100 without, the
    // columns 2 to 117 shrink to 2 to 97.
    inside &= top->rect().adjusted(2, 2, -2, -2);
    sample.showText(true);
    // With the text back, the place must look as it did at first. Otherwise something besides the
    // text, such as a cursor or an animation, has changed between the pictures and the measurement
    // would mean nothing.
    QCOMPARE(top->grab(place).toImage(), with.copy(place));
    // The second picture is cut or extended to the size of the first so that the two match pixel
    // by pixel. Whatever the copy had to fill in lies outside the inner rectangle and is not read.
    const TextContrast::Reading reading =
        TextContrast::measure(with, without.copy(with.rect()), place & inside);
    QVERIFY2(reading.contrast >= TextContrast::kLeast, qPrintable(reading.shown()));
}

void TestSkins::everyWindowWearsTheSkin_data()
{
    QTest::addColumn<OpenWindow>("open");
    // True when the window's own style sheet must be the skin's, false when it must be empty.
    QTest::addColumn<bool>("dressed");
    QTest::newRow("a dialog of the main window") << OpenWindow([](QMainWindow* main) {
        auto* dialog = new QDialog(main);
        dialog->show();
        return static_cast<QWidget*>(dialog);
    }) << true;
    QTest::newRow("a window of its own") << OpenWindow([](QMainWindow*) {
        auto* window = new QWidget;
        // This window has no parent to delete it, so the close() at the end of the test does.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return window;
    }) << true;
    QTest::newRow("a message box") << OpenWindow([](QMainWindow* main) {
        auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Halvern"),
                                    QStringLiteral("Delete Lab A?"),
                                    QMessageBox::Yes | QMessageBox::No, main);
        // Shown without exec(), which would wait for an answer; the same holds for the dialogs in
        // the other rows.
        box->show();
        return static_cast<QWidget*>(box);
    }) << true;
    QTest::newRow("Qt's own file dialog") << OpenWindow([](QMainWindow* main) {
        auto* dialog = new QFileDialog(main, QStringLiteral("Export PCs"));
        // A native dialog would be drawn by the platform and not by Qt's widgets, so no sheet
        // could reach it.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        return static_cast<QWidget*>(dialog);
    }) << true;
    QTest::newRow("a menu of the main window") << OpenWindow([](QMainWindow* main) {
        auto* menu = new QMenu(main);
        menu->addAction(QStringLiteral("Import PCs..."));
        menu->popup(main->mapToGlobal(QPoint(10, 10)));
        return static_cast<QWidget*>(menu);
    }) << true;
    // The style draws these from the sheet's values.
    QTest::newRow("the main window")
        << OpenWindow([](QMainWindow* main) { return static_cast<QWidget*>(main); }) << false;
    QTest::newRow("a tool tip of the main window") << OpenWindow([](QMainWindow* main) {
        QToolTip::showText(main->mapToGlobal(QPoint(10, 10)), QStringLiteral("Halvern!"), main);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                return widget;
        // The cast gives both return statements the same type, which a lambda without a stated
        // return type needs. The null makes the test fail at its first check.
        return static_cast<QWidget*>(nullptr);
    }) << false;
}

void TestSkins::everyWindowWearsTheSkin()
{
    QFETCH(OpenWindow, open);
    QFETCH(bool, dressed);
    const QString skin = QStringLiteral("NextAlpha (internal)");
    // Applied before any window exists. The main window and those opened later get no further
    // call, so a sheet found on them was put there by the skin code itself.
    Skins::apply(skin);
    QMainWindow main;
    main.setCentralWidget(new QWidget);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QWidget* window = open(&main);
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    // An undressed window must have no sheet of its own at all, not merely a different one.
    QCOMPARE(window->styleSheet(), dressed ? Skins::styleSheet(skin) : QString());
    // The main window lives on the stack and goes at the end of the function; the others are
    // closed here so that none stays open for the next row.
    if (window != &main)
        window->close();
}

// The sheet is in force when the window is laid out: it opens at the size
// the sheet's paddings and fonts give it.
void TestSkins::aWindowIsSizedWithTheSkin()
{
    Skins::apply(QStringLiteral("MacOS (internal)"));
    // Two dialogs with the same contents, so that a difference in size can come only from when the
    // sheet was put on.
    const auto make = [] {
        auto dialog = std::make_unique<QDialog>();
        auto* column = new QVBoxLayout(dialog.get());
        column->addWidget(
            new QLabel(QStringLiteral("Nothing is written until Import is pressed.")));
        column->addWidget(new QPushButton(QStringLiteral("Scan a subnet...")));
        column->addWidget(new QComboBox);
        return dialog;
    };
    const std::unique_ptr<QDialog> dressedFirst = make();
    // Dressed by hand before it is shown: this one gives the size that is right under the sheet.
    Skins::dress(dressedFirst.get());
    dressedFirst->show();
    const std::unique_ptr<QDialog> dressedOnShow = make();
    dressedOnShow->show();
    QVERIFY(QTest::qWaitForWindowExposed(dressedOnShow.get()));
    // Checked first, as equal sizes would prove little if the second dialog had received no sheet.
    QCOMPARE(dressedOnShow->styleSheet(), dressedFirst->styleSheet());
    // A sheet that arrived after the layout had settled the size would leave this dialog at the
    // size of the undressed style.
    QCOMPARE(dressedOnShow->size(), dressedFirst->size());
}

void TestSkins::aChangeOfSkinReachesEveryWindow()
{
    Skins::apply(QStringLiteral("MacMetal (internal)"));
    QDialog before;
    auto* field = new QLineEdit(&before);
    field->setPlaceholderText(QStringLiteral("Group or PC"));
    before.show();
    QVERIFY(QTest::qWaitForWindowExposed(&before));
    const QString skin = QStringLiteral("NextAlpha (internal)");
    // The dialog is open already and was shown under the first skin, so change() has to reach
    // windows that exist and not only new ones.
    Skins::change(skin);
    QCOMPARE(before.styleSheet(), Skins::styleSheet(skin));
    // The example follows the new colours and still reads, as seen over the
    // field.
    const QPalette palette = field->palette();
    const QColor example = palette.color(QPalette::PlaceholderText);
    const QColor base = palette.color(QPalette::Base);
    // The field must have taken the new skin's background before the contrast against it means
    // anything.
    QCOMPARE(base, QColor(0x1b, 0x1d, 0x20));
    // Placeholder colours may be partly transparent, so the colour seen is mixed from the two. At
    // an opacity of one half, 200 over 20 gives 110.
    const auto over = [&](int top, int below) {
        return int(top * example.alphaF() + below * (1 - example.alphaF()));
    };
    const QRgb seen = qRgb(over(example.red(), base.red()), over(example.green(), base.green()),
                           over(example.blue(), base.blue()));
    // The same least contrast that everyTextReads() asks for, here worked out from the palette
    // instead of a picture.
    QVERIFY2(TextContrast::ratio(seen, base.rgb()) >= TextContrast::kLeast,
             qPrintable(QColor(seen).name()));
    // A window opened after the change gets the new sheet too, without another call.
    QDialog after;
    after.show();
    QVERIFY(QTest::qWaitForWindowExposed(&after));
    QCOMPARE(after.styleSheet(), Skins::styleSheet(skin));
}

// Makes the QApplication that widgets need and runs the test slots. A slot may be defined below
// this line, since the class above declares it.
QTEST_MAIN(TestSkins)
#include "TestSkins.moc"
// A plain widget shown as a window (the help window is one) has the
// background of the skin's dialogs.
void TestSkins::aPlainWindowHasTheSkinsBackground()
{
    Skins::apply(QStringLiteral("NextAlpha (internal)"));
    // The flag makes it a window in its own right, and its plain QWidget type is the point: no
    // dialog class brings a background along.
    QWidget plain(nullptr, Qt::Window);
    QDialog dialog;
    // Both are given the same size, so a point in one picture has its match in the other.
    for (QWidget* window : {&plain, static_cast<QWidget*>(&dialog)}) {
        window->resize(120, 60);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    const QImage a = plain.grab().toImage(), b = dialog.grab().toImage();
    // One point near the top left, the centre of the 120 x 60 window and one near the bottom
    // right, so a background that changes across the window is compared at more than one place.
    for (const QPoint at : {QPoint(5, 5), QPoint(60, 30), QPoint(110, 55)})
        QCOMPARE(a.pixelColor(at), b.pixelColor(at));
}
