// The rpc transport against a real Samba smbd on loopback: countdown, message
// and force flag arrive as sent, and failures read clearly.
#include "Loopback.h"
#include "SmbPeer.h"
#include "ToolRun.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What Samba's %z makes of a message: every character but ASCII letters and
// digits becomes '_'.
QString sambaSafe(const QString& message)
{
    // Works on a copy and swaps characters one for one, so the length stays the same: "it's
    // $(reboot)" becomes "it_s___reboot_".
    QString safe = message;
    for (QChar& c : safe) {
        // The check against 128 is needed because isLetterOrNumber() also accepts letters and
        // digits outside ASCII, such as an accented e, which must become '_' too.
        if (!(c.unicode() < 128 && c.isLetterOrNumber()))
            c = '_';
    }
    return safe;
}

} // namespace

// Qt Test runs the private slots in the order declared here, calls init() before each data row,
// and feeds a test from the slot of the same name ending in _data. All tests share one peer whose
// records keep growing, so they compare counts taken before and after a run, or look at the last
// entry, and never expect an absolute number.
class TestRpcTransport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void powerOffDelivers_data();
    void powerOffDelivers();
    void abortDelivers();
    void failures_data();
    void failures();
    void silentPeerIsStoppedAtTheLimit();
    void checkChangesNothing_data();
    void checkChangesNothing();
    void macAddressFromTheNeighbourTable();
    void restartDelivers();
    void whatOnlySshDoesIsRefused_data();
    void whatOnlySshDoesIsRefused();
    void cleanupTestCase();

private:
    // The extra text lands at the end of the [lab07] section, so it must consist of whole lines
    // that end in a newline.
    void writeIni(const QByteArray& extra = {});

    std::unique_ptr<SmbPeer> m_peer;
    QTemporaryDir m_dir;
    // The folder given to each tool run; poweroff.ini, poweroff.log, arp and macs.ini live in it.
    // It lies inside m_dir and goes away with it.
    QString m_data;
};

void TestRpcTransport::initTestCase()
{
    m_peer = std::make_unique<SmbPeer>();
    const SmbPeer::Start started = m_peer->start();
    // A machine that cannot run Samba skips the whole test class, because QSKIP in initTestCase()
    // stops all the tests. Any other result but Running is a failure.
    if (started == SmbPeer::Start::CannotRun)
        QSKIP(qPrintable("Samba peer cannot run here: " + m_peer->problem()));
    QVERIFY2(started == SmbPeer::Start::Running, qPrintable(m_peer->problem()));
    m_data = m_dir.filePath("data");
    QVERIFY(installTool(m_data));
}

void TestRpcTransport::cleanupTestCase()
{
    m_peer.reset();
}

void TestRpcTransport::init()
{
    // Restores the plain settings before every test and row, so a wrong password, dead port or
    // short limit written by one row does not carry over to the next.
    writeIni();
}

void TestRpcTransport::writeIni(const QByteArray& extra)
{
    // Truncate makes each call replace the whole file, so the extra lines of an earlier call are
    // gone. The file is closed when this function returns, and the tool run that follows reads the
    // full text.
    QFile ini(m_data + "/poweroff.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The general transport is ssh and the section sets rpc, so the tests also show that the
    // section's value wins. Extra lines come last and may repeat a key from above, such as
    // rpc-port or time-limit; the tests rely on the later one counting.
    ini.write("# lab07 is the loopback smbd\n"
              "transport = ssh\n"
              "[lab07]\n"
              "transport = rpc\n"
              "rpc-address = 127.0.0.1\n"
              "rpc-port = " +
              QByteArray::number(m_peer->port()) +
              "\n"
              "rpc-auth = " +
              m_peer->rootAuthFile().toUtf8() +
              "\n"
              "time-limit = 60\n" +
              extra);
}

void TestRpcTransport::powerOffDelivers_data()
{
    // "seconds" is the text given to -t, "countdown" the number that must reach the peer and
    // appear in the tool's output. They differ only in the row for 0.
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("countdown");
    QTest::newRow("quotes, $() and ; are text, a dash is no switch")
        << "45"
        << "-r it's $(reboot); `halt` & C:\\tmp" << 45;
    QTest::newRow("countdown 0 is sent as 1") << "0"
                                              << "now" << 1;
    // A null QString, unlike an empty one, makes the test leave out -m altogether.
    QTest::newRow("no message sends an empty one, not net's own text") << "600" << QString() << 600;
}

void TestRpcTransport::powerOffDelivers()
{
    QFETCH(QString, seconds);
    QFETCH(QString, message);
    QFETCH(int, countdown);
    const int before = m_peer->shutdownRequests().size();
    QStringList arguments{"-f", "-k", "-t", seconds};
    if (!message.isNull())
        arguments << "-m" << message;
    const ToolRun run = runTool(m_data, arguments << "\\\\lab07");
    // Compared before the status, so that a failing run shows its error text in the test report.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), "lab07: power-off in " + QString::number(countdown) + " s requested");

    const QList<SmbPeer::Request> requests = m_peer->shutdownRequests();
    QCOMPARE(requests.size(), before + 1);
    QCOMPARE(requests.last().countdown, countdown);
    QCOMPARE(requests.last().message, message.isNull() ? QString() : message);
    QVERIFY(requests.last().force);
    QVERIFY(!requests.last().reboot);
    // The request holds the message exactly as sent, while the script sees it after Samba's
    // substitution. A power-off leaves the reboot field empty.
    QCOMPARE(m_peer->scriptCalls().last(),
             "uid=0 shutdown msg=" + sambaSafe(message) + " reboot= force=-f");
}

void TestRpcTransport::restartDelivers()
{
    const int before = m_peer->shutdownRequests().size();
    const ToolRun run = runTool(m_data, {"-f", "-r", "-t", "90", "-m", "Updates", "\\\\lab07"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), QString("lab07: restart in 90 s requested"));
    const QList<SmbPeer::Request> requests = m_peer->shutdownRequests();
    QCOMPARE(requests.size(), before + 1);
    QCOMPARE(requests.last().countdown, 90);
    QCOMPARE(requests.last().message, QString("Updates"));
    QVERIFY(requests.last().reboot);
    QVERIFY(requests.last().force);
    // Abort! cancels a pending restart as it cancels a power-off.
    const int aborts = m_peer->abortRequests();
    // Run right after the restart was accepted, whose countdown of 90 s leaves it pending.
    QCOMPARE(runTool(m_data, {"-a", "\\\\lab07"}).status, 0);
    QCOMPARE(m_peer->abortRequests(), aborts + 1);
}

void TestRpcTransport::whatOnlySshDoesIsRefused_data()
{
    // "extra" goes to writeIni(): some refusals come from the arguments alone, others from a
    // setting in the ini file.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("line");
    QTest::newRow("sleep") << QStringList{"-f", "-s", "-t", "0", "\\\\lab07"} << QByteArray()
                           << "lab07: refused: sleep needs the ssh transport";
    QTest::newRow("log off") << QStringList{"-f", "-l", "-t", "60", "-m", "Bye", "\\\\lab07"}
                             << QByteArray() << "lab07: refused: log off needs the ssh transport";
    // Without the extra setting these arguments would be delivered over rpc, as powerOffDelivers()
    // shows; the ini line alone causes the refusal.
    QTest::newRow("a power-off with skip-in-use")
        << QStringList{"-f", "-k", "-t", "60", "\\\\lab07"} << QByteArray("skip-in-use = yes\n")
        << "lab07: refused: skip-in-use needs the ssh transport";
    QTest::newRow("a restart with skip-in-use")
        << QStringList{"-f", "-r", "-t", "60", "\\\\lab07"} << QByteArray("skip-in-use = yes\n")
        << "lab07: refused: skip-in-use needs the ssh transport";
    QTest::newRow("a power-off with postpone")
        << QStringList{"-f", "-k", "-t", "600", "-m", "Bye", "\\\\lab07"}
        << QByteArray("postpone = 15\n") << "lab07: refused: postpone needs the ssh transport";
}

void TestRpcTransport::whatOnlySshDoesIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, extra);
    QFETCH(QString, line);
    writeIni(extra);
    const int before = m_peer->shutdownRequests().size();
    const int scripts = m_peer->scriptCalls().size();
    const ToolRun run = runTool(m_data, arguments);
    // A refusal by the tool itself exits with 2, while a failure at the peer or on the way to it
    // exits with 1, as in failures().
    QCOMPARE(run.status, 2);
    QCOMPARE(run.line(), line);
    // Nothing reached the PC.
    QCOMPARE(m_peer->shutdownRequests().size(), before);
    QCOMPARE(m_peer->scriptCalls().size(), scripts);
}

void TestRpcTransport::abortDelivers()
{
    const int before = m_peer->abortRequests();
    const ToolRun run = runTool(m_data, {"-a", "\\\\lab07"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), QString("lab07: abort requested"));
    QCOMPARE(m_peer->abortRequests(), before + 1);
    // The last script call proves that smbd acted on the abort as root, beyond having received it.
    QCOMPARE(m_peer->scriptCalls().last(), QString("uid=0 abort"));
}

void TestRpcTransport::failures_data()
{
    // "kind" picks the settings that failures() writes to provoke the error; "line" is the full
    // text expected both on stderr and in the log.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("wrong password")
        << "password"
        << "lab07: refused: Logon failure: wrong user name or password (NT_STATUS_LOGON_FAILURE)";
    QTest::newRow("account without the remote-shutdown right")
        << "right"
        << "lab07: refused: Access denied: no remote-shutdown right (WERR_ACCESS_DENIED)";
    QTest::newRow("closed port")
        << "port"
        << "lab07: not reachable: Connection refused (NT_STATUS_CONNECTION_REFUSED)";
}

void TestRpcTransport::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    const int before = m_peer->shutdownRequests().size();
    const int calls = m_peer->scriptCalls().size();
    if (kind == "password") {
        writeIni("rpc-auth = " +
                 m_peer->writeAuthFile("wrong.auth", "root", "not-the-password").toUtf8() + "\n");
    } else if (kind == "right") {
        // The account is added to the shared peer and stays there. checkChangesNothing() adds it
        // again, so addAccount() has to succeed for an existing account.
        QVERIFY2(m_peer->addAccount("nobody", "nobody-pw"), qPrintable(m_peer->problem()));
        writeIni("rpc-auth = " +
                 m_peer->writeAuthFile("nobody.auth", "nobody", "nobody-pw").toUtf8() + "\n");
    } else {
        writeIni("rpc-port = " + QByteArray::number(freeLoopbackPort()) + "\n");
    }
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", "30", "-m", "bye", "\\\\lab07"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, line + "\n");
    if (kind == "right") {
        // The request arrived; the script did not run as root for it.
        QCOMPARE(m_peer->shutdownRequests().size(), before + 1);
        // mid(calls) leaves just the script calls made since this run began; with none, the loop
        // has nothing to check and passes.
        for (const QString& call : m_peer->scriptCalls().mid(calls))
            QVERIFY2(!call.startsWith("uid=0 "), qPrintable(call));
    } else {
        QCOMPARE(m_peer->shutdownRequests().size(), before);
        QCOMPARE(m_peer->scriptCalls().size(), calls);
    }
    QFile log(m_data + "/poweroff.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The log keeps the lines of earlier runs, so only its end is compared. The leading space
    // separates the line from what the tool writes in front of it.
    QVERIFY(text.endsWith(" " + line.toUtf8() + "\n"));
    // Looks for a piece of "nobody-pw" in the whole log, earlier runs included. A message or host
    // name containing "pw" in any test would trip this check.
    QVERIFY(!text.contains("pw"));
}

void TestRpcTransport::silentPeerIsStoppedAtTheLimit()
{
    // net holds a connection that is accepted and never answered for about
    // 40 s whatever its own time-outs say; the tool's limit ends it.
    const SilentListener silent;
    QVERIFY(silent.port() > 0);
    // Both lines override values from the base settings: the port now leads to the silent listener
    // and the limit drops from 60 s to 2 s.
    writeIni("rpc-port = " + QByteArray::number(silent.port()) + "\ntime-limit = 2\n");
    QElapsedTimer timer;
    timer.start();
    const ToolRun run = runTool(m_data, {"-a", "\\\\lab07"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QString("lab07: not reachable: no answer within 2 s, net stopped\n"));
    // The bound leaves a slow machine plenty of room above the 2 s limit, yet stays below the
    // roughly 40 s net would take unaided.
    QVERIFY2(timer.elapsed() < 30000, "the time limit was not kept");
}

void TestRpcTransport::checkChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    // The exit status tells the outcomes apart: 0 ready, 1 no login or no connection, 3 right
    // known to be missing, 4 logged in but right undecided.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("an account that holds the right") << "right" << 0 << "lab07: ready";
    QTest::newRow("an account that may log in, beside an alias that holds the right")
        << "nobody" << 4
        << "lab07: logged in; the shutdown right cannot be checked without using it";
    QTest::newRow("an account that may log in, and only another account holds the right")
        << "nobody alone" << 3 << "lab07: the account nobody lacks the remote-shutdown right";
    QTest::newRow("wrong password")
        << "password" << 1
        << "lab07: login refused: Logon failure: wrong user name or password "
           "(NT_STATUS_LOGON_FAILURE)";
    QTest::newRow("closed port")
        << "port" << 1 << "lab07: not reachable: Connection refused (NT_STATUS_CONNECTION_REFUSED)";
}

void TestRpcTransport::checkChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, line);
    if (kind == "password")
        writeIni("rpc-auth = " +
                 m_peer->writeAuthFile("wrong.auth", "root", "not-the-password").toUtf8() + "\n");
    else if (kind == "port")
        writeIni("rpc-port = " + QByteArray::number(freeLoopbackPort()) + "\n");
    // Covers both "nobody" and "nobody alone". The kind "right" matches no branch and keeps the
    // root account written by init().
    if (kind.startsWith("nobody")) {
        QVERIFY2(m_peer->addAccount("nobody", "nobody-pw"), qPrintable(m_peer->problem()));
        writeIni("rpc-auth = " +
                 m_peer->writeAuthFile("nobody.auth", "nobody", "nobody-pw").toUtf8() + "\n");
    }
    const QString alias = "BUILTIN\\Administrators";
    if (kind == "nobody alone")
        QVERIFY2(m_peer->setRight(alias, false), qPrintable(m_peer->problem()));
    // Counted after the accounts and rights are set up, so that only the check itself can change
    // the numbers.
    const int requests = m_peer->shutdownRequests().size();
    const int aborts = m_peer->abortRequests();
    const int calls = m_peer->scriptCalls().size();
    const ToolRun run = runTool(m_data, {"-c", "\\\\lab07"});
    // Gives the right back before anything is compared: a failing QCOMPARE returns at once and
    // would leave the shared peer without it for the following tests.
    if (kind == "nobody alone")
        QVERIFY2(m_peer->setRight(alias, true), qPrintable(m_peer->problem()));
    QCOMPARE(run.status, status);
    QCOMPARE(run.line(), line);
    QCOMPARE(m_peer->shutdownRequests().size(), requests);
    QCOMPARE(m_peer->abortRequests(), aborts);
    QCOMPARE(m_peer->scriptCalls().size(), calls);
    QFile log(m_data + "/poweroff.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().endsWith(" " + line.toUtf8() + "\n"));
}

void TestRpcTransport::macAddressFromTheNeighbourTable()
{
    // The table as /proc/net/arp would show the Windows PC at rpc-address.
    QFile table(m_data + "/arp");
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write("IP address       HW type     Flags       HW address            Mask     Device\n"
                "127.0.0.1        0x1         0x2         02:00:5e:10:00:7f     *        lo\n");
    // Closing writes the buffered text to disk; the object lives to the end of the test, so the
    // tool could otherwise find an empty table.
    table.close();
    // Clears what an earlier run may have left, so that the file's absence or presence below tells
    // about this test only. It is fine if there is none.
    QFile::remove(m_data + "/macs.ini");
    // A refused power-off learns nothing.
    writeIni("wol-neighbour-table = arp\nrpc-auth = " +
             m_peer->writeAuthFile("wrong.auth", "root", "not-the-password").toUtf8() + "\n");
    QCOMPARE(runTool(m_data, {"-f", "-k", "-t", "30", "\\\\lab07"}).status, 1);
    QVERIFY(!QFile::exists(m_data + "/macs.ini"));

    // Writing the file anew drops the wrong password but keeps the table, so a successful login is
    // all that differs from the refused run.
    writeIni("wol-neighbour-table = arp\n");
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", "30", "\\\\lab07"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), QString("lab07: power-off in 30 s requested"));
    QFile macs(m_data + "/macs.ini");
    QVERIFY(macs.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(macs.readAll());
    // The pattern is anchored at both ends, so the file must hold this one entry and nothing else;
    // \S+ stands for the part that changes from run to run.
    QVERIFY2(QRegularExpression("^lab07 = 02:00:5e:10:00:7f  # learned \\S+ from the neighbour "
                                "table\n$")
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRpcTransport)
#include "TestRpcTransport.moc"
