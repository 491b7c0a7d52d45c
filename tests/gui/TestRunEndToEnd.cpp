// The program's main job end to end: the real main window, the real carried
// shutdown tool and a loopback sshd standing in for the remote PCs, which
// records the commands that reach them and runs no real shutdown.
#include "app/ResultsWindow.h"
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "peers/Loopback.h"
#include "peers/SshPeer.h"
#include "peers/StartPeer.h"
#include "run/RunResults.h"
#include "store/ResultsFile.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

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

// Posts an event from a thread of its own every 10 ms and keeps the longest
// time one waited to be handled: how long the event loop was held.
class EventProbe : public QObject {
public:
    void start(int count)
    {
        m_thread = std::thread([this, count] {
            for (int i = 0; i < count; ++i) {
                QCoreApplication::postEvent(this, new Stamp(std::chrono::steady_clock::now()));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void stop()
    {
        if (m_thread.joinable())
            m_thread.join();
        QCoreApplication::sendPostedEvents(this);
    }
    ~EventProbe() override { stop(); }
    int received() const { return m_received; }
    double longestMs() const { return m_longestMs; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        const auto waited = std::chrono::steady_clock::now() - static_cast<Stamp*>(e)->posted;
        m_longestMs =
            std::max(m_longestMs, std::chrono::duration<double, std::milli>(waited).count());
        ++m_received;
        return true;
    }

private:
    struct Stamp : QEvent {
        explicit Stamp(std::chrono::steady_clock::time_point t) : QEvent(QEvent::User), posted(t) {}
        std::chrono::steady_clock::time_point posted;
    };
    std::thread m_thread;
    int m_received = 0;
    double m_longestMs = 0;
};

} // namespace

class TestRunEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void powerDownTwoGroupsThenAbort();
    void resultsShowEachPcAndRetryTakesTheFailed();
    void powerOnShowsWhoWoke();
};

void TestRunEndToEnd::powerDownTwoGroupsThenAbort()
{
    SshPeer peer({QStringLiteral("lab01"), QStringLiteral("lab02"), QStringLiteral("lab03"),
                  QStringLiteral("lab04"), QStringLiteral("spare1")});
    START_PEER(peer)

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
    QVERIFY2(peer.waitForCalls(3), qPrintable(peer.callTexts().join(u'\n')));
    // A countdown of 90 s is two whole minutes on a POSIX PC.
    const QString powerOff = QStringLiteral("shutdown|-P|--|+2|") + message;
    QCOMPARE(peer.callTexts(),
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
    QVERIFY2(peer.waitForCalls(3), qPrintable(peer.callTexts().join(u'\n')));
    QCOMPARE(peer.callTexts(),
             texts({"lab01:shutdown|-c", "lab03:shutdown|-c", "lab04:shutdown|-c"}));
    QCOMPARE(errors.texts(), QStringList());
}

void TestRunEndToEnd::resultsShowEachPcAndRetryTakesTheFailed()
{
    SshPeer peer({QStringLiteral("lab01"), QStringLiteral("lab02"), QStringLiteral("lab03")});
    START_PEER(peer)
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), texts({"lab01", "lab02", "lab03"}), {true, true, true},
                  true);
    // lab02 is aimed at a loopback port where nothing listens; lab03's shutdown
    // goes through the remote sudo, which refuses it.
    const QString closed = data.path(QStringLiteral("data/closed_config"));
    peer.writeSshConfig(closed, freeLoopbackPort(), peer.clientKeyPath());
    peer.writePoweroffIni(data.path(QStringLiteral("data")),
                          "[lab02]\nssh-config = " + closed.toUtf8() +
                              "\n[lab03]\nssh-prefix = sudo -n\n");
    peer.setSudoRefusesShutdown(true);

    ErrorRecorder errors;
    const auto windows = StartUp::start(noApplicationError);
    QVERIFY(windows);
    TForm1& form = windows->form1();

    // Events that another thread posts every 10 ms while the run goes on are
    // handled at once, and a second request starts no second run.
    EventProbe probe;
    QTimer::singleShot(150, &form, [&] {
        QVERIFY(form.runInProgress());
        probe.start(30);
        form.Button1Click();
    });
    QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        form.status(), QStringLiteral("Complete. 1 of 3 accepted, 2 failed: see Results."), 30000);
    probe.stop();
    QCOMPARE(probe.received(), 30);
    QVERIFY2(probe.longestMs() < 100, qPrintable(QString::number(probe.longestMs())));

    RunResults* results = form.lastResults();
    QVERIFY(results);
    QCOMPARE(results->total(), 3); // one run, not two
    QStringList seen;
    for (const ResultRow& row : results->rows())
        seen << row.pc + u' ' + outcomeText(row.outcome);
    QCOMPARE(seen, texts({"lab01 Accepted", "lab02 Failed", "lab03 Failed"}));
    QVERIFY2(results->rows().at(1).detail.english().contains(QStringLiteral("not reachable")),
             qPrintable(results->rows().at(1).detail.english()));
    QVERIFY2(results->rows().at(2).detail.english().contains(QStringLiteral("refused")) &&
                 results->rows().at(2).detail.english().contains(QStringLiteral("not allowed")),
             qPrintable(results->rows().at(2).detail.english()));
    // lab03's sudo was asked and refused: its shutdown never ran.
    QCOMPARE(peer.callTexts(),
             texts({"lab01:shutdown|-P|--|now", "lab03:sudo|-n|shutdown|-P|--|now"}));

    form.Results1Click();
    ResultsWindow* window = form.resultsWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->model()->rowCount(), 3);
    auto* retry = window->findChild<QPushButton*>(QStringLiteral("RetryFailed"));
    QVERIFY(retry->isEnabled());
    peer.clearRecords();
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        form.status(), QStringLiteral("Complete. 1 of 3 accepted, 2 failed: see Results."), 30000);
    // The retry updates the rows it retried; lab01's accepted row stays, in
    // the window and in results.csv.
    QStringList retried;
    for (const ResultRow& row : form.lastResults()->rows())
        retried << row.pc + u' ' + outcomeText(row.outcome) + u' ' + QString::number(row.tries);
    QCOMPARE(retried, texts({"lab01 Accepted 1", "lab02 Failed 2", "lab03 Failed 2"}));
    QTRY_COMPARE(ResultsFile::read().size(), 3);
    QCOMPARE(ResultsFile::read().at(0).outcome, QStringLiteral("Accepted"));
    QCOMPARE(ResultsFile::read().at(2).tries, 2);
    // lab01 accepted and is left alone; only lab03's remote side was reached.
    QCOMPARE(peer.callTexts(), texts({"lab03:sudo|-n|shutdown|-P|--|now"}));
    QCOMPARE(peer.originalCommands().size(), 1);
    QCOMPARE(peer.originalCommands().at(0).first, QStringLiteral("lab03"));
    QCOMPARE(errors.texts(), QStringList());
}

void TestRunEndToEnd::powerOnShowsWhoWoke()
{
    SshPeer peer({QStringLiteral("lab01"), QStringLiteral("lab02"), QStringLiteral("lab03")});
    START_PEER(peer)
    UdpListener listener;
    QVERIFY(listener.port() > 0);
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), texts({"lab01", "lab02", "lab03"}), {true, true, true},
                  true);
    // lab01 answers the check once its sudo rule is there; lab02 has no MAC
    // address; lab03 never answers (nothing listens on its port) and is
    // checked once (15 s).
    const QString closed = data.path(QStringLiteral("data/closed_config"));
    peer.writeSshConfig(closed, freeLoopbackPort(), peer.clientKeyPath());
    peer.writePoweroffIni(data.path(QStringLiteral("data")),
                          "ssh-prefix = sudo -n\nwol-broadcast = 127.0.0.1\nwol-port = " +
                              QByteArray::number(listener.port()) +
                              "\n[lab03]\nssh-config = " + closed.toUtf8() + "\nwol-wait = 15\n");
    data.writeBytes(QStringLiteral("data/macs.ini"),
                    "lab01 = 52:54:00:12:34:01\nlab03 = 52:54:00:12:34:03\n");
    peer.setSudoRefusesShutdown(true);
    // lab01 is off when the tool looks before its packets, and on after them.
    peer.setPoweredOff({QStringLiteral("lab01")}, 1);

    ErrorRecorder errors;
    const auto windows = StartUp::start(noApplicationError);
    QVERIFY(windows);
    TForm1& form = windows->form1();
    form.setWakeCheckInterval(300);
    form.PowerOn1Click();
    QCOMPARE(form.status(), QStringLiteral("Powering On.."));
    // lab01's sudo has no rule for shutdown: it would not power off now, but
    // it answers the check's login, and that is awake.
    QTRY_COMPARE_WITH_TIMEOUT(
        form.status(),
        QStringLiteral("Complete. 1 of 3 awake, 1 did not wake, 1 not started: see Results."),
        30000);
    QStringList seen;
    for (const ResultRow& row : form.lastResults()->rows())
        seen << row.pc + u' ' + row.action.english() + u' ' + outcomeText(row.outcome);
    QCOMPARE(seen, texts({"lab01 Power on Awake", "lab02 Power on Not started",
                          "lab03 Power on Did not wake"}));
    QCOMPARE(
        form.lastResults()->rows().at(1).detail.english(),
        QStringLiteral("no MAC address: set one with Set MAC, or power the PC off once over ssh"));
    // Its detail says which way woke it.
    QCOMPARE(form.lastResults()->rows().at(0).detail.english(),
             QStringLiteral("woke after broadcast to 127.0.0.1 (3 packets)"));
    // One check was enough for lab01: the first answer of its login.
    int lab01Checks = 0;
    for (const auto& [pc, command] : peer.originalCommands())
        lab01Checks += pc == u"lab01";
    QCOMPARE(lab01Checks, 1);

    // Three packets to each PC with a MAC: six times 0xFF, then its MAC 16 times.
    QList<QByteArray> packets;
    for (const UdpListener::Datagram& datagram : listener.receive(7, 100))
        packets.append(QByteArray::fromStdString(datagram.bytes));
    // The two PCs' tools run side by side, so their packets may interleave.
    QCOMPARE(packets.size(), 6);
    for (const char* mac : {"525400123401", "525400123403"}) {
        const QByteArray magic = QByteArray(6, char(0xFF)) + QByteArray::fromHex(mac).repeated(16);
        QCOMPARE(packets.count(magic), 3);
    }
    QCOMPARE(errors.texts(), QStringList());
}

QTEST_MAIN(TestRunEndToEnd)
#include "TestRunEndToEnd.moc"
