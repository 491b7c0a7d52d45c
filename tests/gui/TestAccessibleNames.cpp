// What a screen reader finds: the accessible names of the main window's and
// the dialogs' controls, read through Qt's accessibility interfaces (the
// tree that Qt hands to AT-SPI), and no hidden switch in that tree.
#include "app/HelpWindow.h"
#include "app/ImportWindow.h"
#include "app/ReportWindow.h"
#include "app/ResultsWindow.h"
#include "app/ScheduleWindow.h"
#include "app/SetMacDialog.h"
#include "app/TForm1.h"
#include "app/TForm5.h"
#include "app/TForm6.h"
#include "app/TForm7.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QAccessible>
#include <QComboBox>
#include <QTest>

// Builds the main window on a fresh data folder for each row, opens the dialog the row asks for,
// and reads names, descriptions, roles and values from Qt's accessibility interfaces. One table
// fixes the wording control by control, while a walk over the whole tree catches input fields that
// no table lists. The walk also shows that two check boxes of the main window stay out of the
// tree. The window, the folder and the error recorder are shared through members that init() fills
// and cleanup() empties, so a test must delete its own dialogs before it returns.
class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void everyFieldHasAName_data();
    void everyFieldHasAName();
    void timerFieldsSpeakTheirValues_data();
    void timerFieldsSpeakTheirValues();
    void hiddenSwitchesAreNotInTheTree();

private:
    // Declared in the order of creation: members are destroyed in reverse, so the window goes
    // before the recorder and the folder it was built on.
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<TForm1> m_window;
};

namespace {

// Every interface under root, depth first.
void collect(QAccessibleInterface* root, QList<QAccessibleInterface*>& all)
{
    // The root goes in before its children, and it must not be null because it is used at once;
    // null children are skipped below. The list borrows the interfaces, which Qt owns, so it may
    // be used only while the widgets behind them live.
    all.append(root);
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i))
            collect(child, all);
}

} // namespace

void TestAccessibleNames::init()
{
    // The folder and the recorder come first so that they are in place while the window is built
    // and filled.
    m_data = std::make_unique<DataFolder>();
    m_errors = std::make_unique<ErrorRecorder>();
    m_window = std::make_unique<TForm1>();
    m_window->CheckListBox1Fill();
}

void TestAccessibleNames::cleanup()
{
    // The window goes first, and the recorder is read after that, so an error reported while the
    // window is destroyed fails the test too.
    m_window.reset();
    QCOMPARE(m_errors->texts(), QStringList());
    m_errors.reset();
    m_data.reset();
}

void TestAccessibleNames::everyControlHasAName_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    // An empty name leaves the exact wording unchecked; the general rules, such as no outer blanks
    // and no &, still hold for the row.
    QTest::addColumn<QString>("name");
    // True demands a description that is not empty; its wording is not compared. False demands
    // nothing, so a control with a description passes as well.
    QTest::addColumn<bool>("described");
    const auto row = [](const char* window, const char* control, const char* name, bool described) {
        // The window is part of the row's title because control names repeat: SpeedButton1 is
        // "Halvern!" in the main window and "OK" in Options.
        QTest::addRow("%s %s", window, control) << window << control << name << described;
    };
    row("main", "CheckListBox1", "Groups and PCs", true);
    row("main", "SpeedButton8", "Move Up", true);
    row("main", "SpeedButton9", "Move Down", true);
    row("main", "SpeedButton1", "Halvern!", true);
    row("main", "SpeedButton2", "Add Group", false);
    row("main", "SpeedButton3", "Del Group", false);
    row("main", "SpeedButton4", "View Group", true);
    row("main", "SpeedButton5", "Add PC", false);
    row("main", "SpeedButton6", "Del PC", false);
    row("main", "SpeedButton7", "Done", true);
    row("main", "SpeedButton10", "Abort!", true);
    row("main", "CheckBox3", "Timer Shutdown", true);
    row("main", "sGauge1", "Progress of the run", false);
    // Gives the rows Bevel1 to Bevel6. Their names are left open, but each needs some name and a
    // description.
    for (int frame = 1; frame <= 6; ++frame)
        QTest::addRow("main Bevel%d", frame)
            << "main" << QStringLiteral("Bevel%1").arg(frame) << QString() << true;
    row("Set Timer", "Label2", "Hour", true);
    row("Set Timer", "Label3", "Minute", true);
    row("Set Timer", "Label4", "AM or PM", true);
    row("Set Timer", "SpeedButton1", "OK", false);
    row("Set Timer", "SpeedButton2", "Cancel", false);
    row("Set Timer", "Label1", "Auto Halvern At", false);
    row("Set Timer", "Image1", "Picture", true);
    row("Set Timer", "SpinButton1", "Hour up and down", true);
    row("Set Timer", "SpinButton2", "Minute up and down", true);
    row("Set Timer", "SpinButton3", "AM or PM up and down", true);
    // A slash leads from a widget to one inside it. Both arrow pairs of this dialog's hour and
    // minute could hold an "Up", so the pair has to be named first.
    row("Set Timer", "SpinButton1/Up", "Up", true);
    row("Set Timer", "SpinButton1/Down", "Down", true);
    row("Options", "GroupBox1", "Delay", true);
    row("Options", "CheckBox1", "Delay Shut Down for", false);
    row("Options", "Label1", "Delay time", true);
    row("Options", "SpinButton1", "Delay up and down", true);
    row("Options", "SpinButton1/Up", "Up", true);
    row("Options", "SpinButton1/Down", "Down", true);
    row("Options", "GroupBox2", "Message", true);
    row("Options", "CheckBox2", "Display Shut Down Message", false);
    row("Options", "Memo1", "Message text", true);
    row("Options", "SpeedButton1", "OK", false);
    row("Options", "SpeedButton2", "Cancel", false);
    row("About", "Bevel3", "Picture frame", false);
    row("About", "Image1", "Picture", true);
    row("About", "Bevel1", "Line", true);
    row("About", "Bevel2", "Line", true);
    row("About", "Label5", "halvern.example.org", true);
    row("About", "SpeedButton1", "OK", false);
    row("Results", "History", "Results shown", true);
    row("Results", "Filter", "Outcome", true);
    row("Results", "Search", "Find group or PC", false);
    row("Results", "ResultsTable", "Results", true);
    row("Results", "Copy", "Copy", true);
    row("Results", "SaveAs", "Save As...", false);
    row("Schedule", "ScheduleGrid", "Week", false);
    row("Schedule", "RulesList", "Rules", false);
    row("Schedule", "RuleGroup", "Group", true);
    row("Schedule", "RuleDays", "Days", true);
    row("Schedule", "RuleTime", "Time", true);
    row("Schedule", "RuleAction", "Action", true);
    row("Schedule", "AddRule", "Add Rule", false);
    row("Schedule", "NoRunDates", "Dates", true);
    row("Schedule", "ImportCalendar", "Import calendar...", false);
    row("Import", "GroupBox", "Group", false);
    row("Import", "PasteEdit", "Paste", true);
    row("Import", "PreviewTable", "Preview", true);
    row("Import", "FileButton", "From file...", false);
    row("Import", "PreviewButton", "Preview", false);
    row("Report", "PeriodChoice", "Period", true);
    row("Report", "FromDate", "From", false);
    row("Report", "ToDate", "To", false);
    row("Report", "GroupChoice", "Group", true);
    row("Report", "SavingsTable", "Savings", true);
    row("Report", "LeftOnTable", "Most often left on", true);
    row("Report", "SavingsChart", "Chart of the kWh saved", true);
    row("Report", "EnergyProblems", "Lines of energy.ini not used", false);
    row("Report", "SaveAs", "Save As...", false);
    row("Report", "SaveChart", "Save Chart...", false);
    row("Help", "HelpText", "The guide", false);
    row("Help", "HelpContents", "Contents", false);
    row("Help", "HelpFind", "Find in the guide", true);
}

void TestAccessibleNames::everyControlHasAName()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(bool, described);
    QWidget* top = m_window.get();
    // Owns the dialog although the main window is its parent. As a local it is deleted when the
    // test returns, also after a failed check, and a deleted child leaves its parent's list, so
    // cleanup() does not delete it again.
    std::unique_ptr<QWidget> dialog;
    if (window == QLatin1String("Set Timer")) {
        auto* setTimer = new TForm6(m_window.get());
        // Called before the lookup below, which can find a control only once it exists. The plain
        // pointer is kept for this call because dialog knows the form just as a QWidget.
        setTimer->ensureContents();
        dialog.reset(setTimer);
    } else if (window == QLatin1String("Options")) {
        auto* options = new TForm7(m_window.get());
        options->ensureContents();
        dialog.reset(options);
    } else if (window == QLatin1String("About")) {
        auto* about = new TForm5(m_window.get());
        about->ensureContents();
        dialog.reset(about);
    } else if (window == QLatin1String("Schedule")) {
        dialog = std::make_unique<ScheduleWindow>([] { return QDateTime::currentDateTime(); },
                                                  m_window.get());
    } else if (window == QLatin1String("Import")) {
        dialog = std::make_unique<ImportWindow>(m_window.get(), QString());
    } else if (window == QLatin1String("Report")) {
        dialog = std::make_unique<ReportWindow>([] { return QDateTime::currentDateTime(); },
                                                m_window.get());
    } else if (window == QLatin1String("Help")) {
        dialog = std::make_unique<HelpWindow>(m_window.get());
    } else if (window == QLatin1String("Results")) {
        // The main window opens this one itself and hands out a pointer to it, so dialog stays
        // empty and must not take it over.
        m_window->Results1Click();
        top = m_window->resultsWindow();
    }
    if (dialog)
        top = dialog.get();
    // "SpinButton1/Up": the arrow Up of the pair SpinButton1.
    QWidget* widget = top;
    // findChild searches all levels below the widget reached so far. For "SpinButton1/Up" it finds
    // SpinButton1 first and then Up within it, so the Up of another pair cannot be taken. A step
    // that finds nothing gives null, which the later steps pass on to the check below.
    for (const QString& step : control.split(u'/'))
        widget = widget ? widget->findChild<QWidget*>(step) : nullptr;
    QVERIFY(widget);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face);
    // This is the name as the interface reports it, which may come from the caption when no
    // accessible name is set. That is why leftovers of a caption are looked for next.
    const QString spoken = face->text(QAccessible::Name);
    // No caption's padding, no mnemonic mark.
    QVERIFY2(!spoken.isEmpty() && spoken == spoken.trimmed() && !spoken.contains(u'&') &&
                 !spoken.contains(QStringLiteral("  ")),
             qPrintable(spoken));
    // On Linux Qt speaks a combo box's current text as its name and hands
    // its own name over beside it: the name set is the one to check.
    if (!name.isEmpty())
        QCOMPARE(qobject_cast<QComboBox*>(widget) ? widget->accessibleName() : spoken, name);
    // Read from the interface like the name, so a description counts only if it reaches the
    // accessibility tree.
    if (described)
        QVERIFY(!face->text(QAccessible::Description).isEmpty());
}

void TestAccessibleNames::everyFieldHasAName_data()
{
    QTest::addColumn<QString>("window");
    // "main" matches no branch of the test and so leaves the main window as the one examined.
    for (const char* window : {"main", "Set Timer", "Options", "About", "Results", "Schedule",
                               "Import", "Help", "Set MAC", "Report"})
        QTest::newRow(window) << window;
}

// Every field a screen reader can land on and type into or step, as the
// tree that reaches AT-SPI has it (the field inside an editable combo box
// too), has a name of its own.
void TestAccessibleNames::everyFieldHasAName()
{
    QFETCH(QString, window);
    std::unique_ptr<QWidget> dialog;
    QWidget* top = m_window.get();
    if (window == u"Set Timer") {
        auto* form = new TForm6(m_window.get());
        form->ensureContents();
        dialog.reset(form);
    } else if (window == u"Options") {
        auto* form = new TForm7(m_window.get());
        form->ensureContents();
        dialog.reset(form);
    } else if (window == u"About") {
        auto* form = new TForm5(m_window.get());
        form->ensureContents();
        dialog.reset(form);
    } else if (window == u"Results") {
        m_window->Results1Click();
        top = m_window->resultsWindow();
    } else if (window == u"Schedule") {
        dialog = std::make_unique<ScheduleWindow>([] { return QDateTime::currentDateTime(); },
                                                  m_window.get());
    } else if (window == u"Import") {
        // Opened with a group's name here, while the table test above passes an empty one, so both
        // ways of opening the window are covered.
        dialog = std::make_unique<ImportWindow>(m_window.get(), QStringLiteral("Lab A"));
    } else if (window == u"Report") {
        dialog = std::make_unique<ReportWindow>([] { return QDateTime::currentDateTime(); },
                                                m_window.get());
    } else if (window == u"Help") {
        dialog = std::make_unique<HelpWindow>(m_window.get());
    } else if (window == u"Set MAC") {
        dialog = std::make_unique<SetMacDialog>(m_window.get(), QStringLiteral("lab-a01"),
                                                SetMacDialog::Values{}, false);
    }
    if (dialog)
        top = dialog.get();
    // Has to come before the walk: fields of a window that is not shown are reported invisible and
    // would be skipped below, leaving nothing to check.
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top));
    QList<QAccessibleInterface*> all;
    collect(QAccessible::queryAccessibleInterface(top), all);
    QStringList unnamed;
    // Counts the fields examined, so that a walk that finds none cannot pass as a success.
    int fields = 0;
    for (QAccessibleInterface* face : std::as_const(all)) {
        const QAccessible::Role role = face->role();
        // The roles catch the ordinary fields. The editable state adds whatever can be typed into
        // under another role.
        const bool field = role == QAccessible::EditableText || role == QAccessible::SpinBox ||
                           role == QAccessible::ComboBox || face->state().editable;
        // Invisible fields are left out because a reader cannot land on them.
        if (!field || face->state().invisible)
            continue;
        ++fields;
        // A combo box speaks its current text as its name: its own is the
        // widget's.
        const auto* combo = qobject_cast<const QComboBox*>(face->object());
        const QString name = combo ? combo->accessibleName() : face->text(QAccessible::Name);
        // Gathers the failures instead of stopping at the first, so one run reports them all by
        // class and object name. A name of blanks counts as none.
        if (name.trimmed().isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(
                QLatin1String(face->object()->metaObject()->className()),
                face->object()->objectName());
    }
    // These two windows may have no input field at all. In the others a count of 0 means that the
    // walk or the window went wrong.
    if (window != u"main" && window != u"About")
        QVERIFY(fields > 0);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

void TestAccessibleNames::timerFieldsSpeakTheirValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("value");
    // -1 marks a field without a number: it must offer no value interface, and the checks of
    // number and range are skipped.
    QTest::addColumn<int>("number");
    QTest::newRow("the hour as typed") << "Label2"
                                       << "7"
                                       << "7" << 7;
    // The hour starts at 12, so one step up has to wrap round to 1 and not reach 13.
    QTest::newRow("the hour stepped up from 12") << "Label2"
                                                 << "+"
                                                 << "1" << 1;
    // The text and the number differ on purpose: the field speaks "05" while its value is 5.
    QTest::newRow("the minute with its zero") << "Label3"
                                              << "5"
                                              << "05" << 5;
    QTest::newRow("AM or PM as its words") << "Label4"
                                           << "a"
                                           << "AM" << -1;
}

// A screen reader finds each field of Set Timer as a spin box whose value is
// the field's text and, for the hour and the minute, their number and range;
// AtspiTree hears a value change over AT-SPI.
void TestAccessibleNames::timerFieldsSpeakTheirValues()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, value);
    QFETCH(int, number);
    TForm6 form(m_window.get());
    form.ensureContents();
    // Starting values that every row changes: 12 becomes 7 or 1, 30 becomes 05 and PM becomes AM.
    // A key that did nothing would therefore show.
    form.setFields({QStringLiteral("12"), QStringLiteral("30"), QStringLiteral("PM")});
    auto* widget = form.findChild<QWidget*>(field);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QCOMPARE(face->role(), QAccessible::SpinBox);
    QVERIFY(face->textInterface());
    // Holds in both directions: the hour and the minute must have a value interface, and the AM or
    // PM field must not have one.
    QCOMPARE(bool(face->valueInterface()), number >= 0);

    QTest::keyClicks(widget, keys);
    // The interface was fetched before the keys were sent, so this also shows that it follows the
    // field and does not keep the old text.
    QCOMPARE(face->text(QAccessible::Value), value);
    QAccessibleTextInterface* text = face->textInterface();
    // Reads from 0 to the reported length, so a wrong character count fails as well as a wrong
    // text.
    QCOMPARE(text->text(0, text->characterCount()), value);
    if (number >= 0) {
        QCOMPARE(face->valueInterface()->currentValue().toInt(), number);
        // The hour runs from 1 to 12 and the minute from 0 to 59, so the lower bound is 1 for
        // Label2 and 0 for Label3.
        QCOMPARE(face->valueInterface()->minimumValue().toInt(), field == u"Label2" ? 1 : 0);
        QCOMPARE(face->valueInterface()->maximumValue().toInt(), field == u"Label2" ? 12 : 59);
    }
}

void TestAccessibleNames::hiddenSwitchesAreNotInTheTree()
{
    QList<QAccessibleInterface*> all;
    collect(QAccessible::queryAccessibleInterface(m_window.get()), all);
    // Names are gathered instead of pointers, because a switch that is missing from the tree has
    // no interface to compare. Interfaces without an object behind them are passed over.
    QStringList objects;
    for (QAccessibleInterface* face : std::as_const(all))
        if (face->object())
            objects << face->object()->objectName();
    // These two must be found first: they prove that the walk reached the controls. Without them
    // an empty tree would satisfy the two checks that follow.
    QVERIFY(objects.contains(QStringLiteral("CheckBox3")));
    QVERIFY(objects.contains(QStringLiteral("SpeedButton8")));
    QVERIFY(!objects.contains(QStringLiteral("CheckBox1")));
    QVERIFY(!objects.contains(QStringLiteral("CheckBox2")));
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(TestAccessibleNames)
#include "TestAccessibleNames.moc"
