// The three dialogs build their controls when they are first shown; shown
// the way the program shows them, with nothing built before, every control
// is on the screen.
#include "app/TForm5.h"
#include "app/TForm6.h"
#include "app/TForm7.h"
#include "app/skins/Skins.h"
#include "support/DataFolder.h"

#include <QDialog>
#include <QTest>

#include <functional>
#include <memory>

class TestDialogFirstShow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Skins::apply(QStringLiteral("MacMetal (internal)")); }
    void everyControlShows_data();
    void everyControlShows();
};

using MakeAndShow = std::function<QDialog*(QWidget* owner)>;
Q_DECLARE_METATYPE(MakeAndShow)

void TestDialogFirstShow::everyControlShows_data()
{
    QTest::addColumn<MakeAndShow>("makeAndShow");
    QTest::addColumn<QStringList>("controls");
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
        auto* control = dialog->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(control->isVisible(), qPrintable(name + QStringLiteral(" is not shown")));
    }
}

QTEST_MAIN(TestDialogFirstShow)
#include "TestDialogFirstShow.moc"
