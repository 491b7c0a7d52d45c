// The program's main job end to end: the real main window, the real carried
// shutdown tool and a loopback sshd standing in for the remote PCs, which
// records the commands that reach them and runs no real shutdown.
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "peers/SshPeer.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QAbstractButton>
#include <QTest>

#include <algorithm>

namespace {

void noApplicationError(const QString& text)
{
    QFAIL(qPrintable(text));
}

QStringList texts(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// The recorded calls as "pc: words", sorted: the tools run side by side.
QStringList callsOf(const SshPeer& peer)
{
    QStringList result;
    for (const SshPeer::Call& call : peer.calls())
        result.append(call.pc + u':' + call.words.join(u'|'));
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

class TestRunEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void powerDownTwoGroupsThenAbort();
};

void TestRunEndToEnd::powerDownTwoGroupsThenAbort()
{
    SshPeer peer({QStringLiteral("lab01"), QStringLiteral("lab02"), QStringLiteral("lab03"),
                  QStringLiteral("lab04"), QStringLiteral("spare1")});
    if (const SshPeer::Start started = peer.start(); started != SshPeer::Start::Running) {
        if (started == SshPeer::Start::CannotRun)
            QSKIP(
                qPrintable(QStringLiteral("no loopback sshd on this machine: ") + peer.problem()));
        QFAIL(qPrintable(peer.problem()));
    }

    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), texts({"lab01", "lab02"}), {true, false}, true);
    data.addGroup(QStringLiteral("Lab B"), texts({"lab03", "lab04"}), {true, true}, true);
    data.addGroup(QStringLiteral("Spare"), texts({"spare1"}), {true}, false);
    const QString message = QStringLiteral("Save your work; it's $(date) \\ `id` now");
    data.write(
        QStringLiteral("data/options.ini"),
        {QStringLiteral("checked"), QStringLiteral("checked"), QStringLiteral("90 sec"), message});
    peer.writePoweroffIni(data.path(QStringLiteral("data")));

    ErrorRecorder errors;
    // The tool is written from the program's own carried copy.
    const auto windows = StartUp::start(noApplicationError);
    QVERIFY(windows);
    TForm1& form = windows->form1();
    QVERIFY(data.exists(QStringLiteral("data/poweroff")));

    QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")),
                      Qt::LeftButton);
    QCOMPARE(form.status(), QStringLiteral("Powering Down.."));
    QTRY_COMPARE_WITH_TIMEOUT(form.status(), QStringLiteral("Complete. 3 of 3 accepted."), 20000);
    QVERIFY2(peer.waitForCalls(3), qPrintable(callsOf(peer).join(u'\n')));
    // A countdown of 90 s is two whole minutes on a POSIX PC.
    const QString powerOff = QStringLiteral("shutdown|-P|--|+2|") + message;
    QCOMPARE(callsOf(peer),
             (QStringList{QStringLiteral("lab01:") + powerOff, QStringLiteral("lab03:") + powerOff,
                          QStringLiteral("lab04:") + powerOff}));
    const QList<QByteArray> log = data.read(QStringLiteral("log.txt")).split('\n');
    QCOMPARE(log.size(), 10); // nine lines and the end after the last CR LF
    QCOMPARE(log[3], QByteArray("Powering Down : lab01\r"));
    QCOMPARE(log[7], QByteArray("Powering Down : lab03\r"));
    QCOMPARE(log[8], QByteArray("Powering Down : lab04\r"));

    peer.clearRecords();
    QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton10")),
                      Qt::LeftButton);
    QVERIFY(form.abortRequested());
    // The abort run ends by clearing the request.
    QTRY_VERIFY_WITH_TIMEOUT(!form.abortRequested(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(form.status(), QStringLiteral("Complete. 3 of 3 accepted."), 20000);
    QVERIFY2(peer.waitForCalls(3), qPrintable(callsOf(peer).join(u'\n')));
    QCOMPARE(callsOf(peer), texts({"lab01:shutdown|-c", "lab03:shutdown|-c", "lab04:shutdown|-c"}));
    QCOMPARE(errors.texts(), QStringList());
}

QTEST_MAIN(TestRunEndToEnd)
#include "TestRunEndToEnd.moc"
