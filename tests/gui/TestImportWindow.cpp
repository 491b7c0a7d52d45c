// The "Import PCs" window through the real main window: lines pasted, the
// preview, Import, and the PC view and the wake-up's addresses after it.
#include "app/ImportWindow.h"
#include "app/TForm1.h"
#include "store/ToolFiles.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ModalAnswerer.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

class TestImportWindow : public QObject {
    Q_OBJECT
private slots:
    void pastedPcsReachThePcViewAndPowerOn();
    void closeWithoutImportWritesNothing();
    void subnets_data();
    void subnets();
    void withoutNmapTheScanSaysSo();
};

void TestImportWindow::pastedPcsReachThePcViewAndPowerOn()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"ws-1"}, {true}, true);
    ErrorRecorder errors;
    TForm1 form;
    form.CheckListBox1Fill();
    form.list().setHighlighted(0);
    form.SpeedButton4Click();
    QCOMPARE(form.view(), View::Pcs);

    QString pasted;
    for (int i = 1; i <= 10; ++i)
        pasted += QStringLiteral("lab%1 52:54:00:12:34:%2\n")
                      .arg(i, 2, 10, QChar(u'0'))
                      .arg(i, 2, 16, QChar(u'0'));
    QStringList shownActions;
    QString shownGroup;
    bool unchangedBeforeImport = false;
    const auto before = data.snapshot();
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* window = qobject_cast<ImportWindow*>(modal);
        if (!window)
            return false;
        shownGroup = window->findChild<QComboBox*>("GroupBox")->currentText();
        auto* paste = window->findChild<QPlainTextEdit*>("PasteEdit");
        paste->setPlainText(pasted);
        auto* importButton = window->findChild<QPushButton*>("ImportButton");
        const bool offBeforePreview = !importButton->isEnabled();
        QTest::mouseClick(window->findChild<QPushButton*>("PreviewButton"), Qt::LeftButton);
        const QAbstractItemModel* model = window->findChild<QTableView*>("PreviewTable")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shownActions.append(model->index(row, 0).data().toString() + u' ' +
                                model->index(row, 1).data().toString() + u' ' +
                                model->index(row, 3).data().toString());
        unchangedBeforeImport = offBeforePreview && data.snapshot() == before;
        QTest::mouseClick(importButton, Qt::LeftButton);
        return true;
    });
    form.findChild<QAction*>("ImportPCs1")->trigger();
    QVERIFY(answerer.answered());
    QCOMPARE(shownGroup, QStringLiteral("Lab"));
    QCOMPARE(shownActions.size(), 10);
    QCOMPARE(shownActions.first(), QStringLiteral("lab01 52:54:00:12:34:01 Add"));
    QCOMPARE(shownActions.last(), QStringLiteral("lab10 52:54:00:12:34:0a Add"));
    QVERIFY(unchangedBeforeImport);

    QCOMPARE(form.status(), QStringLiteral("Imported 10 PCs into Lab, 10 MAC addresses."));
    QCOMPARE(form.list().count(), 11);
    QCOMPARE(form.list().text(0), QStringLiteral("ws-1"));
    QVERIFY(form.list().ticked(0));
    QCOMPARE(form.list().text(10), QStringLiteral("lab10"));
    QVERIFY(!form.list().ticked(10));
    // The wake-up of each new PC finds its address.
    for (int row = 1; row <= 10; ++row) {
        const QString pc = form.list().text(row);
        QCOMPARE(ToolFiles::noMacReason(pc), QString());
        QCOMPARE(ToolFiles::knownMac(pc).value_or(QString()),
                 QStringLiteral("52:54:00:12:34:%1").arg(row, 2, 16, QChar(u'0')));
    }
    QCOMPARE(errors.texts(), QStringList());
}

void TestImportWindow::closeWithoutImportWritesNothing()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"ws-1"}, {true}, true);
    TForm1 form;
    form.CheckListBox1Fill();
    const auto before = data.snapshot();
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* window = qobject_cast<ImportWindow*>(modal);
        if (!window)
            return false;
        window->findChild<QComboBox*>("GroupBox")->setCurrentText("New Lab");
        window->findChild<QPlainTextEdit*>("PasteEdit")->setPlainText("lab01\nlab02\n");
        QTest::mouseClick(window->findChild<QPushButton*>("PreviewButton"), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
        return true;
    });
    form.ImportPCs1Click();
    QVERIFY(answerer.answered());
    QCOMPARE(data.snapshot(), before);
    QCOMPARE(form.list().count(), 1);
}

void TestImportWindow::subnets_data()
{
    QTest::addColumn<QString>("subnet");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a /24") << "192.168.1.0/24" << true;
    QTest::newRow("a /20, the largest") << "10.0.16.0/20" << true;
    QTest::newRow("a single address") << "10.0.0.7/32" << true;
    QTest::newRow("a /19 is too large") << "10.0.0.0/19" << false;
    QTest::newRow("no length") << "10.0.0.0" << false;
    QTest::newRow("an octet over 255") << "10.0.256.0/24" << false;
    QTest::newRow("a length over 32") << "10.0.0.0/33" << false;
    QTest::newRow("an option for nmap") << "-iL/etc/passwd" << false;
    QTest::newRow("IPv6") << "fd00::/120" << false;
}

void TestImportWindow::subnets()
{
    QFETCH(QString, subnet);
    QFETCH(bool, taken);
    QCOMPARE(ImportWindow::subnetProblem(subnet).isEmpty(), taken);
}

void TestImportWindow::withoutNmapTheScanSaysSo()
{
    DataFolder data;
    ImportWindow::setScanProgram(QStringLiteral("halvern-no-such-scanner"));
    ImportWindow window(nullptr, QString());
    auto* scan = window.findChild<QPushButton*>("ScanButton");
    QCOMPARE(scan->text(), QStringLiteral("Install nmap to scan a subnet."));
    QVERIFY(!scan->isEnabled());
    ImportWindow::setScanProgram(QStringLiteral("nmap"));
}

QTEST_MAIN(TestImportWindow)
#include "TestImportWindow.moc"
