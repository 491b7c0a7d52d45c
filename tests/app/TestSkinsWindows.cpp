// The program's windows as the user opens them, in every skin: each wears
// the skin in force, every text on it reads at 4.5:1 where it stands (its
// pixels measured in the window itself), and every caption, title and
// example fits its room in the language the test runs in. ctest runs it in
// German and in English.
#include "app/BoxWidth.h"
#include "app/HelpWindow.h"
#include "app/ImportWindow.h"
#include "app/ReportWindow.h"
#include "app/ResultsWindow.h"
#include "app/ScheduleWindow.h"
#include "app/StartUp.h"
#include "app/skins/Skins.h"
#include "run/ResultsModel.h"
#include "store/ResultsFile.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"
#include "support/TextContrast.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using Visit = std::function<void(QWidget* window)>;
// Opens one window of the program from the main window as the user does,
// hands it to visit and closes it again.
using Open = std::function<void(ProgramWindows& windows, const Visit& visit)>;
Q_DECLARE_METATYPE(Open)

class TestSkinsWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyWindowWearsTheSkin_data() { windows(); }
    void everyWindowWearsTheSkin();
    void everyTextReads_data() { windows(); }
    void everyTextReads();
    void everyTextFits_data() { windows(); }
    void everyTextFits();
    void resultsShowEveryDetail_data();
    void resultsShowEveryDetail();

private:
    static void windows();
    // Opens the row's window in the row's skin and hands it to visit.
    void visitWindow(const Visit& visit);

    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ProgramWindows> m_windows;
};

namespace {

// A refusal as long as the tool's reasons get: it wraps in the Detail column.
const char* const kLongReason =
    "lab-b02: settings refused: ssh-config /etc/halvern/labs/second-floor/ssh_config: No such "
    "file or directory";

// A modal window of the kind T, which the answerer hands to visit and closes.
template <typename T> std::unique_ptr<ModalAnswerer> answerModal(const Visit& visit)
{
    return std::make_unique<ModalAnswerer>([visit](QWidget* modal) {
        if (!qobject_cast<T*>(modal) || !modal->isVisible())
            return false;
        visit(modal);
        static_cast<QDialog*>(modal)->reject();
        return true;
    });
}

// The row highlighted as a click on it does.
void highlight(TForm1& form, int row)
{
    auto* list = form.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    const QRect place = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      place.center() + QPoint(place.width() / 4, 0));
}

// A window that shows, then visit, then it goes again.
void shown(QWidget* window, const Visit& visit)
{
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    visit(window);
    window->hide();
}

QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The place of a group box's title.
QRect titleRect(QGroupBox* box)
{
    // initStyleOption is protected; the title's option is what QGroupBox's
    // own drawing builds from its public properties.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                        box);
}

// The controls of a window whose text the user reads, shown; a spin box's
// field is the spin box's.
QList<QWidget*> textControls(QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->window() != window ||
            qobject_cast<QAbstractSpinBox*>(widget->parentWidget()))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
            found << label;
        else if (auto* button = qobject_cast<QAbstractButton*>(widget);
                 button && !button->text().trimmed().isEmpty())
            found << button;
        else if (auto* box = qobject_cast<QGroupBox*>(widget); box && !box->title().isEmpty())
            found << box;
        else if (auto* edit = qobject_cast<QLineEdit*>(widget);
                 edit && !(edit->text().isEmpty() && edit->placeholderText().isEmpty()))
            found << edit;
        else if (auto* combo = qobject_cast<QComboBox*>(widget);
                 combo && !combo->isEditable() && !combo->currentText().isEmpty())
            found << combo;
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget);
                 spin && !spin->text().isEmpty())
            found << spin;
    }
    return found;
}

bool underSheet(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return true;
    return false;
}

// Takes the control's text away for a picture without it, and gives it back:
// the text is drawn in no colour at all, so that nothing moves (under a
// sheet, a sheet of the control's own, which wins over the window's; without
// one, the control's palette).
class TextHidden {
public:
    explicit TextHidden(QWidget* control) : m_control(control), m_palette(control->palette())
    {
        if (underSheet(control)) {
            m_sheet = true;
            control->setStyleSheet(QStringLiteral("* { color: transparent; }"));
            return;
        }
        QPalette none = m_palette;
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            none.setColor(role, Qt::transparent);
        control->setPalette(none);
    }
    ~TextHidden()
    {
        if (m_sheet)
            m_control->setStyleSheet(QString());
        else
            m_control->setPalette(m_palette);
    }

private:
    QWidget* m_control;
    QPalette m_palette;
    bool m_sheet = false;
};

// The control as it is measured: drawn with fully hinted glyphs, whose
// strokes cover whole pixels of the text's colour, and a field without its
// text cursor, which has the text's colour. Its size and place stay.
class Measured {
public:
    explicit Measured(QWidget* control) : m_control(control), m_font(control->font())
    {
        QFont hinted = m_font;
        hinted.setHintingPreference(QFont::PreferFullHinting);
        control->setFont(hinted);
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->isReadOnly()) {
            edit->setReadOnly(true);
            m_editable = true;
        }
    }
    ~Measured()
    {
        m_control->setFont(m_font);
        if (m_editable)
            static_cast<QLineEdit*>(m_control)->setReadOnly(false);
    }

private:
    QWidget* m_control;
    QFont m_font;
    bool m_editable = false;
};

// Where the control's text is, in its window.
QRect textPlace(QWidget* control)
{
    QRect area = control->rect();
    if (auto* box = qobject_cast<QGroupBox*>(control))
        area = titleRect(box);
    return QRect(control->mapTo(control->window(), area.topLeft()), area.size());
}

QString describe(QWidget* control)
{
    QString text;
    if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else if (auto* box = qobject_cast<QGroupBox*>(control))
        text = box->title();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        text = combo->currentText();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        text = spin->text();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QLatin1String(control->metaObject()->className()), control->objectName(),
             text.left(60));
}

// Why the control's text does not fit its room, or nothing.
QString cutText(QWidget* control)
{
    const QFontMetrics metrics = control->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (!label->pixmap().isNull() || label->textFormat() == Qt::RichText ||
            Qt::mightBeRichText(label->text()))
            return {};
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        if (label->wordWrap())
            return label->heightForWidth(label->width()) > label->height()
                       ? QStringLiteral("needs %1 px of height, has %2")
                             .arg(label->heightForWidth(label->width()))
                             .arg(label->height())
                       : QString();
        const QSize needed = metrics.size(
            Qt::TextShowMnemonic, label->buddy() ? label->text() : withoutMnemonic(label->text()));
        if (needed.width() > room.width() || needed.height() > room.height())
            return QStringLiteral("needs %1 x %2, has %3 x %4")
                .arg(needed.width())
                .arg(needed.height())
                .arg(room.width())
                .arg(room.height());
        return {};
    }
    if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control)) {
        const QSize needed = control->sizeHint();
        if (needed.width() > control->width() || needed.height() > control->height())
            return QStringLiteral("needs %1 x %2, has %3 x %4")
                .arg(needed.width())
                .arg(needed.height())
                .arg(control->width())
                .arg(control->height());
        return {};
    }
    if (auto* box = qobject_cast<QGroupBox*>(control)) {
        const int needed = metrics.horizontalAdvance(withoutMnemonic(box->title()));
        const QRect title = titleRect(box);
        if (title.width() < needed || title.right() > box->width())
            return QStringLiteral("title needs %1 px").arg(needed);
        return {};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A value may scroll; the example must show whole.
        if (!edit->text().isEmpty())
            return {};
        const int needed = metrics.horizontalAdvance(edit->placeholderText());
        const QMargins margins = edit->textMargins();
        const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
        if (needed > room)
            return QStringLiteral("example needs %1 px, has %2").arg(needed).arg(room);
    }
    return {};
}

} // namespace

void TestSkinsWindows::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Halvern"));
    StartUp::loadTranslations();
    StartUp::installErrorBox();
    // A text cursor that blinks would differ between two pictures.
    QApplication::setCursorFlashTime(0);
}

void TestSkinsWindows::init()
{
    m_data = std::make_unique<DataFolder>();
    m_data->addGroup(QStringLiteral("Lab A"),
                     {QStringLiteral("lab-a01"), QStringLiteral("lab-a02")}, {true, false}, true);
    m_data->addGroup(QStringLiteral("Lab B"),
                     {QStringLiteral("lab-b01"), QStringLiteral("lab-b02")});
    // A group whose list is gone: View Group on it shows the error box.
    m_data->addGroup(QStringLiteral("Office"), {QStringLiteral("office1")});
    m_data->remove(QStringLiteral("data/Office.ini"));
    const QString at = QDateTime::currentDateTime().toString(Qt::ISODate);
    ResultsFile::write({
        {"Lab A", "lab-a01", "Power off in 45 s", "Accepted",
         "lab-a01: power-off in 0 s recorded (dry run, nothing contacted)", at, 1},
        {"Lab A", "lab-a02", "Power off in 45 s", "Failed",
         "lab-a02: not reachable: Connection refused", at, 2},
        {"Lab B", "lab-b01", "Power off in 45 s", "Not started", "No MAC address known", at, 1},
        {"Lab B", "lab-b02", "Power off in 45 s", "Refused", QString::fromLatin1(kLongReason), at,
         1},
    });
    m_data->write(QStringLiteral("data/schedule.ini"), {QStringLiteral("Lab A = Mon-Fri 22:00 off"),
                                                        QStringLiteral("Lab B = Sat 14:00 off")});
    // Last month's power history for the Report window, with a line of
    // energy.ini it cannot use.
    m_data->write(QStringLiteral("data/power-history.csv"),
                  {QStringLiteral("Time,Group,PC,State,Seen"),
                   QStringLiteral("2027-02-20T08:00:00Z,Lab A,lab-a01,on,look"),
                   QStringLiteral("2027-02-20T08:00:00Z,Lab B,lab-b01,on,check"),
                   QStringLiteral("2027-02-20T21:00:00Z,Lab A,lab-a01,off,confirmed"),
                   QStringLiteral("2027-02-22T06:00:00Z,Lab A,lab-a01,on,power-on")});
    m_data->write(QStringLiteral("data/energy.ini"),
                  {QStringLiteral("price = 0.30 EUR"), QStringLiteral("Lab Media = 120")});
    m_windows = std::make_unique<ProgramWindows>();
}

void TestSkinsWindows::cleanup()
{
    m_windows.reset();
    m_data.reset();
}

void TestSkinsWindows::windows()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<Open>("open");
    struct Window {
        const char* name;
        Open open;
    };
    const Window windows[] = {
        {"main window",
         [](ProgramWindows& w, const Visit& visit) {
             w.form().show();
             shown(&w.form(), visit);
         }},
        {"About",
         [](ProgramWindows& w, const Visit& visit) {
             w.form().About2Click();
             shown(&w.about(), visit);
         }},
        {"Set Timer",
         [](ProgramWindows& w, const Visit& visit) {
             w.form().SetTimer1Click();
             shown(&w.setTimer(), visit);
         }},
        {"Options",
         [](ProgramWindows& w, const Visit& visit) {
             w.form().Options1Click();
             shown(&w.options(), visit);
         }},
        {"Results",
         [](ProgramWindows& w, const Visit& visit) {
             w.form().Results1Click();
             shown(w.form().resultsWindow(), visit);
         }},
        {"a row of Results",
         [](ProgramWindows& w, const Visit& visit) {
             w.form().Results1Click();
             const auto answer = answerModal<QDialog>(visit);
             w.form().resultsWindow()->showRow(3);
             QVERIFY(answer->answered());
         }},
        {"Schedule",
         [](ProgramWindows& w, const Visit& visit) {
             w.form().Schedule1Click();
             shown(w.form().findChild<ScheduleWindow*>(), visit);
         }},
        {"Report",
         [](ProgramWindows& w, const Visit& visit) {
             w.form().Report1Click();
             auto* report = w.form().findChild<ReportWindow*>();
             QVERIFY(report);
             auto* period = report->findChild<QComboBox*>(QStringLiteral("PeriodChoice"));
             period->setCurrentIndex(period->findText(ReportWindow::tr("Last month")));
             QTRY_VERIFY(!report->reading());
             QVERIFY(report->shownSavings());
             shown(report, visit);
         }},
        {"Help",
         [](ProgramWindows& w, const Visit& visit) {
             w.form().Help2Click();
             shown(w.form().findChild<HelpWindow*>(), visit);
         }},
        {"Import PCs",
         [](ProgramWindows& w, const Visit& visit) {
             // A preview with a PC that is refused.
             const auto answer = answerModal<ImportWindow>([&](QWidget* window) {
                 window->findChild<QPlainTextEdit*>(QStringLiteral("PasteEdit"))
                     ->setPlainText(QStringLiteral("lab-a03\npc\"8\n"));
                 window->findChild<QPushButton*>(QStringLiteral("PreviewButton"))->click();
                 QCoreApplication::sendPostedEvents();
                 QCoreApplication::processEvents();
                 visit(window);
             });
             w.form().ImportPCs1Click();
             QVERIFY(answer->answered());
         }},
        {"Set MAC",
         [](ProgramWindows& w, const Visit& visit) {
             highlight(w.form(), 0);
             w.form().findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
             highlight(w.form(), 0);
             const auto answer = answerModal<QDialog>(visit);
             w.form().SetMac1Click();
             QVERIFY(answer->answered());
         }},
        {"the Confirm box",
         [](ProgramWindows& w, const Visit& visit) {
             highlight(w.form(), 1);
             const auto answer = answerModal<QMessageBox>(visit);
             w.form().findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
             QVERIFY(answer->answered());
         }},
        {"the error box",
         [](ProgramWindows& w, const Visit& visit) {
             highlight(w.form(), 2);
             const auto answer = answerModal<QMessageBox>(visit);
             w.form().findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
             QVERIFY(answer->answered());
         }},
    };
    for (const QString& skin : Skins::names())
        for (const Window& window : windows)
            QTest::addRow("%s: %s", qPrintable(skin.section(u' ', 0, 0)), window.name)
                << skin << window.open;
}

void TestSkinsWindows::visitWindow(const Visit& visit)
{
    QFETCH(QString, skin);
    QFETCH(Open, open);
    // As Tools > Skin does, with the main window shown.
    m_windows->form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_windows->form()));
    Skins::change(skin);
    bool visited = false;
    open(*m_windows, [&](QWidget* window) {
        visited = true;
        visit(window);
    });
    QVERIFY(visited);
}

void TestSkinsWindows::everyWindowWearsTheSkin()
{
    QFETCH(QString, skin);
    QString worn;
    visitWindow([&](QWidget* window) {
        // The main window is drawn by the skin's style from the sheet's
        // values; a window opened from a dressed one has its sheet too.
        if (qobject_cast<TForm1*>(window))
            worn = Skins::styleSheet(skin);
        for (QWidget* w = window; w && worn.isEmpty(); w = w->parentWidget())
            worn = w->styleSheet();
    });
    QCOMPARE(worn, Skins::styleSheet(skin));
}

void TestSkinsWindows::everyTextReads()
{
    QStringList unreadable;
    int measured = 0;
    visitWindow([&](QWidget* window) {
        for (QWidget* control : textControls(window)) {
            const QRect place = textPlace(control) & window->rect();
            const QImage before = window->grab(place).toImage();
            QImage with, without;
            {
                const Measured measuring(control);
                with = window->grab(place).toImage();
                const TextHidden hidden(control);
                without = window->grab(place).toImage();
            }
            // A sheet of the control's own may move its children until the
            // layout has run again; the text comes back as it was.
            QCoreApplication::sendPostedEvents();
            QCOMPARE(window->grab(place).toImage(), before);
            const TextContrast::Reading reading = TextContrast::measure(with, without);
            ++measured;
            if (reading.contrast < TextContrast::kLeast)
                unreadable << describe(control) + QStringLiteral(": ") + reading.shown();
        }
        // A table's cells of a colour of their own (an outcome, a refusal),
        // against the rows' colours as the table's palette has them.
        for (QTableView* table : window->findChildren<QTableView*>()) {
            const QPalette palette = table->palette();
            const QAbstractItemModel* model = table->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                const QColor base = table->alternatingRowColors() && row % 2
                                        ? palette.color(QPalette::AlternateBase)
                                        : palette.color(QPalette::Base);
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QVariant colour = model->index(row, column).data(Qt::ForegroundRole);
                    if (!colour.isValid())
                        continue;
                    const QColor text = colour.value<QBrush>().color();
                    ++measured;
                    if (TextContrast::ratio(text.rgb(), base.rgb()) < TextContrast::kLeast)
                        unreadable << QStringLiteral("%1 cell %2,%3 \"%4\": %5 on %6")
                                          .arg(table->objectName())
                                          .arg(row)
                                          .arg(column)
                                          .arg(model->index(row, column).data().toString(),
                                               text.name(), base.name());
                }
            }
        }
    });
    QVERIFY(measured > 0);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u'\n')));
}

void TestSkinsWindows::everyTextFits()
{
    QStringList cut;
    visitWindow([&](QWidget* window) {
        for (QWidget* control : textControls(window))
            if (const QString why = cutText(control); !why.isEmpty())
                cut << describe(control) + QStringLiteral(": ") + why;
        // The title beside the title bar's icon and buttons.
        if (const int needed = BoxWidth::forTitle(*window); needed > window->width())
            cut << QStringLiteral("title \"%1\" needs a window of %2 px, it is %3 px")
                       .arg(window->windowTitle())
                       .arg(needed)
                       .arg(window->width());
    });
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

void TestSkinsWindows::resultsShowEveryDetail_data()
{
    QTest::addColumn<QString>("skin");
    for (const QString& skin : Skins::names())
        QTest::newRow(qPrintable(skin)) << skin;
}

// At the window's first size, every row's Detail shows whole: on its line or
// wrapped onto the lines its row has, as the table's own delegate lays it
// out in the cell it draws (the column's width without the grid line).
void TestSkinsWindows::resultsShowEveryDetail()
{
    QFETCH(QString, skin);
    m_windows->form().show();
    Skins::change(skin);
    m_windows->form().Results1Click();
    ResultsWindow* results = m_windows->form().resultsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(results));
    QCoreApplication::processEvents();
    QTableView* table = results->table();
    const int column = ResultsModel::DetailColumn;
    QCOMPARE(table->model()->rowCount(), 4);
    bool wrapped = false;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, column);
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.font = table->font();
        option.features |= QStyleOptionViewItem::WrapText;
        option.rect = QRect(0, 0, table->columnWidth(column) - (table->showGrid() ? 1 : 0),
                            table->rowHeight(row));
        const int needed = table->itemDelegateForIndex(index)->sizeHint(option, index).height();
        wrapped = wrapped || table->rowHeight(row) > table->verticalHeader()->defaultSectionSize();
        QVERIFY2(needed <= table->rowHeight(row),
                 qPrintable(QStringLiteral("\"%1\" needs %2 px, its row has %3")
                                .arg(index.data().toString())
                                .arg(needed)
                                .arg(table->rowHeight(row))));
    }
    // The long reason took more than a line: the window did not grow to it.
    QVERIFY(wrapped);
}

QTEST_MAIN(TestSkinsWindows)
#include "TestSkinsWindows.moc"
