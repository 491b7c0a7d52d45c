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
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTranslator>

#include <csignal>
#include <unistd.h>

// Drives the import window, its subnet scan and the CSV export through real widgets. Lines come
// from the paste box, a chosen file or a scan, the preview table shows what would happen to each,
// and Import then writes the group's files. A modal window runs inside the call that opens it, so
// a test sets up its ModalAnswerer first, lets that act on the open window, and checks afterwards
// what it copied out. Tests that touch files make their DataFolder before the form or window that
// reads it. The scan program is a static setting, so the tests that change it end by putting nmap
// back.
class TestImportWindow : public QObject {
    Q_OBJECT
private slots:
    void pastedPcsReachThePcViewAndPowerOn();
    void placeholderExampleImportsAsShown_data();
    void placeholderExampleImportsAsShown();
    void fileStaysTheSourceUntilThePasteBoxIsEdited();
    void longGermanReasonIsNotCut();
    void closeWithoutImportWritesNothing();
    void listContextMenuOpensTheImport();
    void exportWritesTheGroupInView();
    void subnets_data();
    void subnets();
    void withoutNmapTheScanSaysSo();
    void scanInANetworkNamespace();
    void scanShowsProgressAndCancels();
};

namespace {

// Two network namespaces of the test's own, joined by a veth pair: this
// side 10.77.0.1, the peer 10.77.0.2 with a MAC address of its own. Each is
// held by a sleeping process, which the destructor ends by its PID; the
// namespaces and the pair go with them.
class VethPair {
public:
    // Builds the pair step by step and stops at the first failure, leaving the reason in m_problem
    // instead of failing a check. The caller must read problem() before using the pair, and can
    // then skip its test on a machine that allows no namespaces.
    VethPair()
    {
        // All three tools are looked up before a process starts, so a missing one leaves the
        // destructor nothing to end.
        if (QStandardPaths::findExecutable("unshare").isEmpty() ||
            QStandardPaths::findExecutable("nsenter").isEmpty() ||
            QStandardPaths::findExecutable("ip").isEmpty()) {
            m_problem = "needs unshare, nsenter and ip (util-linux, iproute2)";
            return;
        }
        // A network namespace lives as long as a process is in it. Without --fork, unshare turns
        // into the sleep itself, so the PID that QProcess reports is the one inside the namespace.
        // The 600 seconds bound how long a holder can outlive a test run that breaks off.
        for (QProcess* holder : {&m_here, &m_peer}) {
            holder->start("unshare", {"--net", "sleep", "600"});
            if (!holder->waitForStarted(5000)) {
                m_problem = "cannot start unshare --net";
                return;
            }
        }
        const QString here = QString::number(m_here.processId());
        const QString peer = QString::number(m_peer.processId());
        // Each step is the PID of the side to run in, then the command. The order matters: hv0 and
        // hv1 are made together on this side, and hv1 must have moved to the peer before the steps
        // there can find it by name. Its MAC address is set by hand so that the scan test can
        // expect a known value.
        const QList<QStringList> steps = {
            {here, "ip", "link", "set", "lo", "up"},
            {here, "ip", "link", "add", "hv0", "type", "veth", "peer", "name", "hv1"},
            {here, "ip", "link", "set", "hv1", "netns", peer},
            {here, "ip", "addr", "add", "10.77.0.1/24", "dev", "hv0"},
            {here, "ip", "link", "set", "hv0", "up"},
            {peer, "ip", "link", "set", "hv1", "address", "52:54:00:77:00:02"},
            {peer, "ip", "addr", "add", "10.77.0.2/24", "dev", "hv1"},
            {peer, "ip", "link", "set", "hv1", "up"},
        };
        // unshare has made its namespace once sleep runs in it.
        QThread::msleep(100);
        // Every step builds on those before it, so the first that fails or takes over ten seconds
        // ends the setup, with its error output as the reason.
        for (const QStringList& step : steps) {
            QProcess run;
            // The first step, for example, becomes "nsenter -t PID -n ip link set lo up", where -n
            // enters only the network namespace of that PID.
            run.start("nsenter", QStringList{"-t", step[0], "-n"} + step.mid(1));
            if (!run.waitForFinished(10000) || run.exitCode() != 0) {
                m_problem = "this machine gives no network namespaces here: " +
                            QString::fromLocal8Bit(run.readAllStandardError()).trimmed();
                return;
            }
        }
    }
    ~VethPair()
    {
        for (QProcess* holder : {&m_here, &m_peer}) {
            // A holder that never started has the process ID 0, and kill() with 0 would signal the
            // test's whole process group. The state check keeps such a holder out, also after a
            // constructor that returned early.
            if (holder->state() != QProcess::NotRunning) {
                ::kill(pid_t(holder->processId()), SIGKILL);
                // Waiting lets QProcess collect the ended child before its own destructor runs.
                holder->waitForFinished(5000);
            }
        }
    }
    const QString& problem() const { return m_problem; }
    // A program that runs nmap inside this side's namespace, without reverse
    // DNS, which has no server to ask there.
    QString writeScanner(const QString& folder) const
    {
        const QString path = folder + "/scan-in-namespace";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The first -n belongs to nsenter and picks the network namespace, the second is nmap's
        // switch for no DNS lookups. "$@" hands on the window's arguments unchanged, and exec
        // leaves no shell between the window and the scan.
        file.write("#!/bin/sh\nexec nsenter -t " + QByteArray::number(m_here.processId()) +
                   " -n nmap -n \"$@\"\n");
        // The owner's execute bit is what lets the script be started by its path. The file object
        // closes it on return, so its text is on disk before the caller can run it.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private:
    QProcess m_here;
    QProcess m_peer;
    // Empty once the pair is up, otherwise the reason it is not.
    QString m_problem;
};

// The preview's rows: "name|MAC|group|what happens".
QStringList previewRows(const ImportWindow& window)
{
    // Reads the cells' displayed text, so the tests compare what a user sees. An empty cell still
    // gets its separators: a PC without an address reads "lab12||Lab A|Add".
    const QAbstractItemModel* model = window.findChild<QTableView*>("PreviewTable")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells.join(u'|'));
    }
    return rows;
}

void clickPreview(ImportWindow& window)
{
    QTest::mouseClick(window.findChild<QPushButton*>("PreviewButton"), Qt::LeftButton);
}

} // namespace

// Follows ten pasted PCs all the way: preview, import, the refreshed PC view, and the address
// lookup that a wake-up relies on.
void TestImportWindow::pastedPcsReachThePcViewAndPowerOn()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"ws-1"}, {true}, true);
    ErrorRecorder errors;
    TForm1 form;
    form.CheckListBox1Fill();
    // Opening the group needs a highlighted row. With Lab in view, the import window is then
    // expected to offer Lab by itself.
    form.list().setHighlighted(0);
    form.SpeedButton4Click();
    QCOMPARE(form.view(), View::Pcs);

    QString pasted;
    // The name counts in decimal and the last MAC byte in hex, both padded to two digits, so the
    // tenth line is "lab10 52:54:00:12:34:0a". That shows a mix-up of the two bases, which the
    // first nine lines would hide.
    for (int i = 1; i <= 10; ++i)
        pasted += QStringLiteral("lab%1 52:54:00:12:34:%2\n")
                      .arg(i, 2, 10, QChar(u'0'))
                      .arg(i, 2, 16, QChar(u'0'));
    QStringList shownActions;
    QString shownGroup;
    bool unchangedBeforeImport = false;
    // Taken once the form is filled, so that only changes made by the import window can differ
    // from it.
    const auto before = data.snapshot();
    // Returning false means that this is not the awaited window. The results go into variables
    // outside the handler, because the checks run after trigger() has returned.
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* window = qobject_cast<ImportWindow*>(modal);
        if (!window)
            return false;
        shownGroup = window->findChild<QComboBox*>("GroupBox")->currentText();
        auto* paste = window->findChild<QPlainTextEdit*>("PasteEdit");
        paste->setPlainText(pasted);
        auto* importButton = window->findChild<QPushButton*>("ImportButton");
        // Read after the paste and before Preview: text alone must not turn Import on.
        const bool offBeforePreview = !importButton->isEnabled();
        QTest::mouseClick(window->findChild<QPushButton*>("PreviewButton"), Qt::LeftButton);
        const QAbstractItemModel* model = window->findChild<QTableView*>("PreviewTable")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shownActions.append(model->index(row, 0).data().toString() + u' ' +
                                model->index(row, 1).data().toString() + u' ' +
                                model->index(row, 3).data().toString());
        // Compared between Preview and Import, which is the only moment that can show that a
        // preview writes nothing.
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
    // The ten new PCs are added behind ws-1, which stays in row 0 with its tick, while the last
    // new one arrives unticked.
    QCOMPARE(form.list().count(), 11);
    QCOMPARE(form.list().text(0), QStringLiteral("ws-1"));
    QVERIFY(form.list().ticked(0));
    QCOMPARE(form.list().text(10), QStringLiteral("lab10"));
    QVERIFY(!form.list().ticked(10));
    // The wake-up of each new PC finds its address.
    for (int row = 1; row <= 10; ++row) {
        // As ws-1 takes row 0, the row number equals the number used when the line was made: row
        // 10 is lab10 and must give the address ending in 0a.
        const QString pc = form.list().text(row);
        QVERIFY(ToolFiles::checkWakeable(pc));
        QCOMPARE(ToolFiles::knownMac(pc).value_or(QString()),
                 QStringLiteral("52:54:00:12:34:%1").arg(row, 2, 16, QChar(u'0')));
    }
    QCOMPARE(errors.texts(), QStringList());
}

// Both rows expect the same group list but reach it differently: in the first, Lab A exists
// already, in the second, the import has to append it before the EOF line.
void TestImportWindow::placeholderExampleImportsAsShown_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("groupList");
    QTest::newRow("with Lab and Lab A listed, the PC goes to Lab A")
        << QStringList{"Lab", "Lab A"} << "lab01|00:11:22:33:44:55|Lab A|Add"
        << DataFolder::crlf({"Lab", "Lab A", "EOF"});
    QTest::newRow("with Lab alone listed, Lab A is made and said to be new")
        << QStringList{"Lab"} << "lab01|00:11:22:33:44:55|Lab A|Add, new group"
        << DataFolder::crlf({"Lab", "Lab A", "EOF"});
}

// The paste box's own example, pasted as it is shown, imports as it reads:
// lab01 with its address into the group Lab A, not Lab, the group chosen.
void TestImportWindow::placeholderExampleImportsAsShown()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, shown);
    QFETCH(QByteArray, groupList);
    DataFolder data;
    for (const QString& group : groups)
        data.addGroup(group, {"ws-1"}, {true}, true);
    // Lab is the chosen group on purpose. The example line names Lab A, and a group in the line
    // must win over the chosen one.
    ImportWindow window(nullptr, QStringLiteral("Lab"));
    window.show();
    auto* paste = window.findChild<QPlainTextEdit*>("PasteEdit");
    // Section -1 is the text after the last line break, so the example has to stay the last line
    // of the placeholder.
    const QString example = paste->placeholderText().section(u'\n', -1);
    QCOMPARE(example, QStringLiteral("lab01 00:11:22:33:44:55 Lab A"));
    paste->setPlainText(example);
    clickPreview(window);
    QCOMPARE(previewRows(window), QStringList{shown});
    QTest::mouseClick(window.findChild<QPushButton*>("ImportButton"), Qt::LeftButton);
    QCOMPARE(window.importedText(), QStringLiteral("Imported 1 PC into Lab A, 1 MAC address."));
    QCOMPARE(data.read("data/groups.ini"), groupList);
    // An existing Lab A keeps its ws-1 ahead of the new PC, and a new one holds lab01 alone. Lab's
    // own list must come out unchanged in both cases.
    QCOMPARE(
        data.read("data/Lab A.ini"),
        DataFolder::crlf({"lab01", "EOF"}).prepend(groups.contains("Lab A") ? "ws-1\r\n" : ""));
    QCOMPARE(data.read("data/Lab.ini"), DataFolder::crlf({"ws-1", "EOF"}));
}

// The guide's order: From file..., then the group, then Preview: the file's
// lines stay the preview's until the paste box is edited, and then the
// pasted lines take over, for the preview and for Import.
void TestImportWindow::fileStaysTheSourceUntilThePasteBoxIsEdited()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {"ws-1"}, {true}, true);
    // Three kinds of line: a header, a PC with an address, and a PC whose address field is empty.
    data.writeBytes(QStringLiteral("lab.csv"), "pc,mac\nlab11,52:54:00:00:00:11\nlab12,\n");
    // No group is given to the window, so the first preview has none to fall back on.
    ImportWindow window(nullptr, QString());
    window.show();
    auto* summary = window.findChild<QLabel*>("SummaryLabel");
    const QString path = data.path(QStringLiteral("lab.csv"));
    // fileNameEdit is the name field of Qt's own file dialog. Typing the full path there and
    // pressing Return accepts the dialog without depending on the folder it shows.
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return false;
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    });
    QTest::mouseClick(window.findChild<QPushButton*>("FileButton"), Qt::LeftButton);
    QVERIFY(answerer.answered());
    // The preview is filled as soon as the file is chosen, without a click on Preview. The header
    // is skipped whatever the group, while both PCs are refused for want of one.
    QCOMPARE(previewRows(window),
             QStringList({"|||Skipped: column names", "lab11|52:54:00:00:00:11||Refused: no group",
                          "lab12|||Refused: no group"}));
    // Choosing a group and previewing again must read the same file lines anew, now with Lab A
    // filled in.
    window.findChild<QComboBox*>("GroupBox")->setCurrentText(QStringLiteral("Lab A"));
    clickPreview(window);
    QCOMPARE(previewRows(window),
             QStringList({"|||Skipped: column names", "lab11|52:54:00:00:00:11|Lab A|Add",
                          "lab12||Lab A|Add"}));
    // The line count includes the header, hence 3 lines but 2 PCs.
    QVERIFY2(summary->text().startsWith(QStringLiteral("lab.csv: 3 lines, 2 PCs to add")),
             qPrintable(summary->text()));

    // Editing the box makes the shown preview out of date, so Import has to go off until Preview
    // is clicked again.
    window.findChild<QPlainTextEdit*>("PasteEdit")->setPlainText(QStringLiteral("lab13"));
    auto* importButton = window.findChild<QPushButton*>("ImportButton");
    QVERIFY(!importButton->isEnabled());
    clickPreview(window);
    QCOMPARE(previewRows(window), QStringList{"lab13||Lab A|Add"});
    QVERIFY2(summary->text().startsWith(QStringLiteral("Pasted: 1 line, 1 PC to add")),
             qPrintable(summary->text()));
    QTest::mouseClick(importButton, Qt::LeftButton);
    // Only lab13 arrives. A lab11 or lab12 here would mean that Import still used the file.
    QCOMPARE(data.read("data/Lab A.ini"), DataFolder::crlf({"ws-1", "lab13", "EOF"}));
}

// A reason longer than its column, as German ones are at the window's first
// size, wraps in a row high enough to show all of it.
void TestImportWindow::longGermanReasonIsNotCut()
{
    QTranslator german;
    // The translation is loaded and installed before the window is made, so that its texts are
    // German from the start.
    QVERIFY(german.load(QStringLiteral("halvern_de"), QStringLiteral(":/i18n")));
    QCoreApplication::installTranslator(&german);
    // Runs on an early return from a failed check too, so German texts do not leak into later
    // tests. It is declared after the translator and therefore runs while that still exists.
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&german); });
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"ws-1"}, {true}, true);
    ImportWindow window(nullptr, QStringLiteral("Lab"));
    window.show();
    // Column widths and row heights mean something only once the window is really laid out on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first line is accepted with a short text. The quote in the second name gets it refused,
    // which gives the long reason.
    window.findChild<QPlainTextEdit*>("PasteEdit")->setPlainText(QStringLiteral("lab01\nlab\"02"));
    clickPreview(window);
    auto* table = window.findChild<QTableView*>("PreviewTable");
    const QAbstractItemModel* model = table->model();
    QCOMPARE(model->rowCount(), 2);
    const QString text = model->index(1, 3).data().toString();
    QVERIFY2(text.startsWith(QStringLiteral("Abgelehnt: ")), qPrintable(text));
    // The reason is wider than its column: one line would cut it.
    QVERIFY2(table->fontMetrics().horizontalAdvance(text) > table->columnWidth(3),
             qPrintable(text));
    // sizeHintForRow is public in QAbstractItemView but protected in QTableView, so it is called
    // through the base class.
    const QAbstractItemView* view = table;
    // The hint is the height that the wrapped text needs, and the row must offer at least that.
    QVERIFY2(view->sizeHintForRow(1) <= table->rowHeight(1), qPrintable(text));
    // A short one keeps its single line.
    QCOMPARE(table->rowHeight(0), table->verticalHeader()->defaultSectionSize());
    QVERIFY(table->rowHeight(1) > table->rowHeight(0));
    // Where the column grows to hold the reason on one line, the row shrinks back.
    window.resize(window.width() + table->fontMetrics().horizontalAdvance(text), window.height());
    // Widening by the text's full width leaves room for one line. The row height may follow the
    // resize only after further events, so the check is repeated until it holds.
    QTRY_COMPARE(table->rowHeight(1), table->verticalHeader()->defaultSectionSize());
}

void TestImportWindow::closeWithoutImportWritesNothing()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"ws-1"}, {true}, true);
    TForm1 form;
    form.CheckListBox1Fill();
    // The form is already filled here, so anything it wrote while starting is part of the
    // snapshot.
    const auto before = data.snapshot();
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* window = qobject_cast<ImportWindow*>(modal);
        if (!window)
            return false;
        // A group that does not exist yet: a preview that created it early would show up as new
        // files.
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

// The list's context menu offers the import, for the highlighted group.
void TestImportWindow::listContextMenuOpensTheImport()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"ws-1"}, {true}, true);
    TForm1 form;
    form.CheckListBox1Fill();
    auto* list = form.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    // A real click sets the highlight as a user would, and the import window takes its group from
    // that.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    // The signal is emitted directly, which stands for the right-click and does not depend on how
    // the platform delivers one.
    emit list->customContextMenuRequested(QPoint(5, 5));
    auto* menu = form.findChild<QMenu*>(QStringLiteral("ListMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("&Import PCs..."));
    QString groupShown;
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* window = qobject_cast<ImportWindow*>(modal);
        if (!window)
            return false;
        groupShown = window->findChild<QComboBox*>("GroupBox")->currentText();
        QTest::mouseClick(window->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
        return true;
    });
    // An open popup menu holds the mouse and keyboard, so it is hidden before its action opens the
    // modal window.
    menu->hide();
    menu->actions().first()->trigger();
    QVERIFY(answerer.answered());
    QCOMPARE(groupShown, QStringLiteral("Lab"));
}

void TestImportWindow::exportWritesTheGroupInView()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"ws-1", "ws-2"}, {true, false}, true);
    data.addGroup(QStringLiteral("Office"), {"of-1"}, {true}, true);
    // Only ws-2 has a known address, so the export shows both a filled and an empty MAC column.
    data.writeBytes(QStringLiteral("data/macs.ini"), "ws-2 = 52:54:00:00:00:02\n");
    TForm1 form;
    form.CheckListBox1Fill();
    // Each call sets up a fresh answerer, types the target path into the file dialog and triggers
    // the export, so one form can export from both views.
    const auto exportTo = [&](const QString& name) {
        const QString path = data.path(name);
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit)
                return false;
            edit->setText(path);
            QTest::keyClick(edit, Qt::Key_Return);
            return true;
        });
        form.findChild<QAction*>("ExportPCs1")->trigger();
        QVERIFY(answerer.answered());
    };
    // The group view: the ticked groups.
    exportTo(QStringLiteral("all.csv"));
    // Both groups are ticked, so both are written. A PC's own tick decides only its last column:
    // ws-2 is exported with "no" and not left out.
    QCOMPARE(data.read(QStringLiteral("all.csv")),
             QByteArray("group,PC,MAC,ticked\r\nLab,ws-1,,yes\r\nLab,ws-2,52:54:00:00:00:02,no\r\n"
                        "Office,of-1,,yes\r\n"));
    QCOMPARE(form.status(), QStringLiteral("Exported 3 PCs of 2 groups to ") +
                                data.path(QStringLiteral("all.csv")));
    // The PC view: its group.
    form.list().setHighlighted(1);
    // Row 1 is Office. Once its PCs are in view, the export must hold that group alone, although
    // Lab is still ticked.
    form.SpeedButton4Click();
    exportTo(QStringLiteral("office.csv"));
    QCOMPARE(data.read(QStringLiteral("office.csv")),
             QByteArray("group,PC,MAC,ticked\r\nOffice,of-1,,yes\r\n"));
}

void TestImportWindow::subnets_data()
{
    QTest::addColumn<QString>("subnet");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a /24") << "192.168.1.0/24" << true;
    // A /20 has 4096 addresses and is still taken, a /19 with 8192 is not.
    QTest::newRow("a /20, the largest") << "10.0.16.0/20" << true;
    QTest::newRow("a single address") << "10.0.0.7/32" << true;
    QTest::newRow("a /19 is too large") << "10.0.0.0/19" << false;
    QTest::newRow("no length") << "10.0.0.0" << false;
    QTest::newRow("an octet over 255") << "10.0.256.0/24" << false;
    QTest::newRow("a length over 32") << "10.0.0.0/33" << false;
    // Begins with nmap's option for reading targets from a file. The text ends up as an argument
    // of the scanner, so only a plain IPv4 subnet may pass.
    QTest::newRow("an option for nmap") << "-iL/etc/passwd" << false;
    QTest::newRow("IPv6") << "fd00::/120" << false;
}

void TestImportWindow::subnets()
{
    QFETCH(QString, subnet);
    QFETCH(bool, taken);
    QCOMPARE(ImportWindow::checkSubnet(subnet).ok(), taken);
}

void TestImportWindow::withoutNmapTheScanSaysSo()
{
    DataFolder data;
    // Set before the window is made, because the button's text and state are checked straight
    // after construction.
    ImportWindow::setScanProgram(QStringLiteral("halvern-no-such-scanner"));
    ImportWindow window(nullptr, QString());
    auto* scan = window.findChild<QPushButton*>("ScanButton");
    QCOMPARE(scan->text(), QStringLiteral("Install nmap to scan a subnet."));
    QVERIFY(!scan->isEnabled());
    ImportWindow::setScanProgram(QStringLiteral("nmap"));
}

void TestImportWindow::scanInANetworkNamespace()
{
    if (QStandardPaths::findExecutable("nmap").isEmpty())
        QSKIP("nmap is not installed (scripts/setup --test)");
    // Skipped rather than failed: without root, the machine can show nothing about the scan.
    if (::geteuid() != 0)
        QSKIP("making network namespaces and seeing MAC addresses with nmap need root");
    VethPair pair;
    if (!pair.problem().isEmpty())
        QSKIP(qPrintable(pair.problem()));
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {}, {}, true);
    // Declared before the window, so the script's folder outlives the window that runs it.
    QTemporaryDir bin;
    ImportWindow::setScanProgram(pair.writeScanner(bin.path()));
    ImportWindow window(nullptr, QStringLiteral("Lab"));
    window.show();
    auto* scan = window.findChild<QPushButton*>("ScanButton");
    QVERIFY(scan->isEnabled());
    ModalAnswerer answerer([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        if (!edit || modal->windowTitle() != QStringLiteral("Scan a subnet"))
            return false;
        edit->setText(QStringLiteral("10.77.0.0/29"));
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    });
    QTest::mouseClick(scan, Qt::LeftButton);
    QVERIFY(answerer.answered());
    // The same button starts and cancels a scan, so its changed text shows that the scan is
    // running.
    QCOMPARE(scan->text(), QStringLiteral("Cancel &scan"));
    const QAbstractItemModel* model = window.findChild<QTableView*>("PreviewTable")->model();
    // The scan is a separate process and fills the table later, so the test waits up to a minute
    // for the first row.
    QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() > 0, 60000);
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data().toString() + u' ' +
                    model->index(row, 1).data().toString() + u' ' +
                    model->index(row, 3).data().toString());
    // The peer answers ARP with its MAC address; this side's own address
    // is up, without one.
    QVERIFY2(rows.contains(QStringLiteral("10.77.0.2 52:54:00:77:00:02 Add")),
             qPrintable(rows.join(u'\n')));
    QCOMPARE(scan->text(), QStringLiteral("&Scan a subnet..."));
    QVERIFY(window.findChild<QPushButton*>("ImportButton")->isEnabled());
    ImportWindow::setScanProgram(QStringLiteral("nmap"));
}

void TestImportWindow::scanShowsProgressAndCancels()
{
    // A scanner that reports a third of its work, then takes its time.
    QTemporaryDir bin;
    const QString scanner = bin.filePath("slow-scan");
    QFile file(scanner);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // exec makes the sleep take over the script's process, so cancelling ends the sleeper itself
    // and leaves no child behind.
    file.write("#!/bin/sh\nprintf '<taskprogress task=\"Ping Scan\" percent=\"33.50\"/>\\n'\n"
               "exec sleep 60\n");
    // Closed before use: the text must be on disk, and Linux refuses to run a file that is still
    // open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DataFolder data;
    ImportWindow::setScanProgram(scanner);
    ImportWindow window(nullptr, QStringLiteral("Lab"));
    window.show();
    auto* scan = window.findChild<QPushButton*>("ScanButton");
    auto* summary = window.findChild<QLabel*>("SummaryLabel");
    ModalAnswerer answerer([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        if (!edit)
            return false;
        edit->setText(QStringLiteral("192.0.2.0/24"));
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    });
    QTest::mouseClick(scan, Qt::LeftButton);
    QVERIFY(answerer.answered());
    // The reported 33.50 is shown as 33, so the fraction is dropped.
    QTRY_COMPARE(summary->text(), QStringLiteral("Scanning 192.0.2.0/24: 33 %"));
    QTest::mouseClick(scan, Qt::LeftButton);
    // The process ends in its own time, so the message is waited for. After it the button offers a
    // new scan and the table is still empty.
    QTRY_COMPARE(summary->text(), QStringLiteral("Scan cancelled."));
    QCOMPARE(scan->text(), QStringLiteral("&Scan a subnet..."));
    QCOMPARE(window.findChild<QTableView*>("PreviewTable")->model()->rowCount(), 0);
    ImportWindow::setScanProgram(QStringLiteral("nmap"));
}

QTEST_MAIN(TestImportWindow)
#include "TestImportWindow.moc"
