// The three dialogs are made when they are first opened, and build their
// controls when they are first shown; shown the way the program shows them,
// with nothing built before, every control is on the screen.
#include "app/TForm5.h"
#include "app/TForm6.h"
#include "app/TForm7.h"
#include "app/skins/Skins.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramWindows.h"

#include <QDialog>
#include <QTest>

#include <functional>
#include <memory>

// Checks dialogs in two ways, each slot running once per row of its _data table under the skin
// that initTestCase() applies first. One test gives each row a function that makes and shows a
// dialog on a bare owner window, then looks up the expected controls by object name. The other
// starts the program's windows, triggers a menu item twice and compares which dialogs exist under
// the main window before and after.
class TestDialogFirstShow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Skins::apply(QStringLiteral("MacMetal (internal)")); }
    void everyControlShows_data();
    void everyControlShows();
    void eachIsMadeWhenFirstOpened_data();
    void eachIsMadeWhenFirstOpened();
};

using MakeAndShow = std::function<QDialog*(QWidget* owner)>;
// Lets QTest keep the function in a table column and QFETCH read it back by type.
Q_DECLARE_METATYPE(MakeAndShow)

void TestDialogFirstShow::everyControlShows_data()
{
    QTest::addColumn<MakeAndShow>("makeAndShow");
    QTest::addColumn<QStringList>("controls");
    // showBox() has to return with the box still open, because the test examines the dialog it
    // gets back.
    QTest::newRow("About from the Help menu") << MakeAndShow([](QWidget* owner) {
        auto* box = new TForm5(owner);
        box->showBox();
        return box;
    }) << QStringList{"Image1", "Label1", "SpeedButton1"};
    QTest::newRow("About shown plainly") << MakeAndShow([](QWidget* owner) {
        auto* box = new TForm5(owner);
        box->show();
        return box;
    }) << QStringList{"Image1", "Label1", "SpeedButton1"};
    QTest::newRow("Set Timer shown plainly") << MakeAndShow([](QWidget* owner) {
        auto* form = new TForm6(owner);
        form->show();
        return form;
    }) << QStringList{"Image1", "Label1", "SpeedButton1", "SpeedButton2"};
    QTest::newRow("Options shown plainly") << MakeAndShow([](QWidget* owner) {
        auto* form = new TForm7(owner);
        form->show();
        return form;
    }) << QStringList{"GroupBox1", "CheckBox1", "GroupBox2", "Memo1", "SpeedButton1"};
}

void TestDialogFirstShow::everyControlShows()
{
    QFETCH(MakeAndShow, makeAndShow);
    QFETCH(QStringList, controls);
    DataFolder data;
    QWidget owner;
    owner.setGeometry(100, 100, 280, 377);
    owner.show();
    QDialog* dialog = makeAndShow(&owner);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    for (const QString& name : controls) {
        // The search goes through all levels, so a check box inside a group box is found too.
        auto* control = dialog->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        // A child made after its parent is already on screen stays hidden until it is shown
        // itself, so existing is not enough.
        QVERIFY2(control->isVisible(), qPrintable(name + QStringLiteral(" is not shown")));
    }
}

void TestDialogFirstShow::eachIsMadeWhenFirstOpened_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("About from the Help menu") << "About2"
                                              << "TForm5";
    QTest::newRow("Set Timer from the menu") << "SetTimer1"
                                             << "TForm6";
    QTest::newRow("Set Timer from the tray") << "SetTimer2"
                                             << "TForm6";
    QTest::newRow("Options from the menu") << "Options1"
                                           << "TForm7";
}

// The window's start makes none of them; the first opening makes the one
// opened, and a second opening shows that same dialog again.
void TestDialogFirstShow::eachIsMadeWhenFirstOpened()
{
    QFETCH(QString, item);
    QFETCH(QString, dialog);
    DataFolder data;
    ErrorRecorder errors;
    ProgramWindows program;
    // Lists one name per dialog object, not per class: a second opening that made another TForm6
    // would give TForm6 twice and fail the comparison with the single name.
    const auto made = [&program] {
        QStringList names;
        for (QDialog* child : program.form().findChildren<QDialog*>())
            if (qobject_cast<TForm5*>(child) || qobject_cast<TForm6*>(child) ||
                qobject_cast<TForm7*>(child))
                names << QString::fromLatin1(child->metaObject()->className());
        return names;
    };
    QCOMPARE(made(), QStringList());
    program.item(qPrintable(item))->trigger();
    QCOMPARE(made(), QStringList{dialog});
    auto* opened = program.form().findChild<QDialog*>();
    QTRY_VERIFY(opened->isVisible());
    // Hiding leaves the object in place, so the next trigger has something to show again.
    opened->hide();
    program.item(qPrintable(item))->trigger();
    QCOMPARE(made(), QStringList{dialog});
    // Checked without waiting, unlike the first opening: the second trigger must have shown the
    // dialog by the time it returns.
    QVERIFY(opened->isVisible());
    QCOMPARE(errors.texts(), QStringList());
}

QTEST_MAIN(TestDialogFirstShow)
#include "TestDialogFirstShow.moc"
