// The wake-up ways between two subnets that this test builds from network
// namespaces: this machine's side, a router, and the PC's side with a UDP
// listener where the PC would be. The limited broadcast stays on this side;
// the directed broadcast crosses a router that forwards it, and so does a
// packet to the PC's own address; a relay on the PC's side sends with python3.
#include "WakeOnLan.h"
#include "WakeWays.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

using namespace poweroff;

namespace {

const MacAddress kBroadcastMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
const MacAddress kDirectedMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
const MacAddress kUnicastMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x03};
const MacAddress kRelayMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x04};

bool run(const QStringList& words, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(words.first(), words.mid(1));
    const bool done = process.waitForFinished(20000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return done;
}

// Three namespaces joined by two veth pairs:
//   near (10.77.1.2/24) -- router (10.77.1.1/24 | 10.77.2.1/24) -- far (10.77.2.7/24)
// The router forwards, and forwards directed broadcasts into the far subnet.
class SubnetLab {
public:
    SubnetLab()
    {
        const QString tag = QString::number(getpid());
        m_near = "halvern-near-" + tag;
        m_router = "halvern-router-" + tag;
        m_far = "halvern-far-" + tag;
    }
    ~SubnetLab()
    {
        for (const QString& name : m_made)
            run({"ip", "netns", "del", name});
    }
    SubnetLab(const SubnetLab&) = delete;
    SubnetLab& operator=(const SubnetLab&) = delete;

    // Empty when the lab stands; else why it cannot be made here.
    QString build()
    {
        if (geteuid() != 0)
            return "network namespaces need root";
        for (const QString& name : {m_near, m_router, m_far}) {
            QString said;
            if (!run({"ip", "netns", "add", name}, &said))
                return "ip netns add failed: " + said.trimmed();
            m_made << name;
        }
        const QList<QStringList> steps{
            {"ip", "link", "add", "hn0", "netns", m_near, "type", "veth", "peer", "name", "hr0",
             "netns", m_router},
            {"ip", "link", "add", "hr1", "netns", m_router, "type", "veth", "peer", "name", "hf0",
             "netns", m_far},
            {"ip", "-n", m_near, "addr", "add", "10.77.1.2/24", "brd", "+", "dev", "hn0"},
            {"ip", "-n", m_router, "addr", "add", "10.77.1.1/24", "brd", "+", "dev", "hr0"},
            {"ip", "-n", m_router, "addr", "add", "10.77.2.1/24", "brd", "+", "dev", "hr1"},
            {"ip", "-n", m_far, "addr", "add", "10.77.2.7/24", "brd", "+", "dev", "hf0"},
            {"ip", "-n", m_near, "link", "set", "hn0", "up"},
            {"ip", "-n", m_near, "link", "set", "lo", "up"},
            {"ip", "-n", m_router, "link", "set", "hr0", "up"},
            {"ip", "-n", m_router, "link", "set", "hr1", "up"},
            {"ip", "-n", m_far, "link", "set", "hf0", "up"},
            {"ip", "-n", m_far, "link", "set", "lo", "up"},
            {"ip", "-n", m_near, "route", "add", "default", "via", "10.77.1.1"},
            {"ip", "-n", m_far, "route", "add", "default", "via", "10.77.2.1"},
            {"ip", "netns", "exec", m_router, "sysctl", "-qw", "net.ipv4.ip_forward=1"},
            {"ip", "netns", "exec", m_router, "sysctl", "-qw", "net.ipv4.conf.all.bc_forwarding=1"},
            {"ip", "netns", "exec", m_router, "sysctl", "-qw", "net.ipv4.conf.hr0.bc_forwarding=1"},
        };
        for (const QStringList& step : steps) {
            QString said;
            if (!run(step, &said))
                return step.join(' ') + ": " + said.trimmed();
        }
        return {};
    }

    QString nearName() const { return m_near; }
    QString farName() const { return m_far; }

    // Runs work with the thread inside namespace name, and back in the
    // test's own namespace after it; false when it could not enter.
    static bool inNamespace(const QString& name, const std::function<void()>& work)
    {
        const int own = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int target =
            open(("/var/run/netns/" + name).toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        const bool entered = own >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
        if (entered) {
            work();
            if (setns(own, CLONE_NEWNET) != 0)
                qFatal("cannot return to the test's own network namespace");
        }
        if (own >= 0)
            close(own);
        if (target >= 0)
            close(target);
        return entered;
    }

    // A socket made inside namespace name: the thread enters it for the
    // socket() call only.
    static int socketIn(const QString& name, int type)
    {
        int fd = -1;
        inNamespace(name, [&] { fd = socket(AF_INET, type | SOCK_CLOEXEC, 0); });
        return fd;
    }

private:
    QString m_near, m_router, m_far;
    QStringList m_made;
};

// A UDP socket in the far namespace on every address, port 9: where the PC's
// card would see the packets.
class FarListener {
public:
    explicit FarListener(const QString& far)
    {
        m_fd = SubnetLab::socketIn(far, SOCK_DGRAM);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(9);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~FarListener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool ready() const { return m_fd >= 0; }

    // The MAC that the next packet wakes (bytes 6 to 11), within timeoutMs.
    std::optional<MacAddress> next(int timeoutMs = 5000)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return std::nullopt;
        unsigned char bytes[256];
        const ssize_t n = recv(m_fd, bytes, sizeof bytes, 0);
        if (n != 102)
            return std::nullopt;
        MacAddress mac{};
        std::copy(bytes + 6, bytes + 12, mac.begin());
        return mac;
    }

private:
    int m_fd = -1;
};

// Sends from the near namespace, as the tool would there.
PacketsSent sendFromNear(const SubnetLab& lab, const std::string& address, const MacAddress& mac)
{
    PacketsSent sent;
    sent.problem = "cannot enter the near namespace";
    SubnetLab::inNamespace(lab.nearName(), [&] {
        PcSettings settings;
        settings.wolCount = 1;
        settings.wolGap = 0;
        sent = sendMagicPackets(settings, address, mac);
    });
    return sent;
}

QString text(const std::optional<MacAddress>& mac)
{
    return mac ? QString::fromStdString(macText(*mac)) : QString("nothing");
}

} // namespace

class TestWakeAcrossSubnets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void waysAcrossTheRouter();
    void toolSendsTheDirectedWay();
    void relayScriptSendsWithPython();
    void cleanupTestCase();

private:
    std::unique_ptr<SubnetLab> m_lab;
};

void TestWakeAcrossSubnets::initTestCase()
{
    m_lab = std::make_unique<SubnetLab>();
    if (const QString problem = m_lab->build(); !problem.isEmpty())
        QSKIP(qPrintable("two subnets cannot be built here: " + problem));
}

void TestWakeAcrossSubnets::waysAcrossTheRouter()
{
    FarListener listener(m_lab->farName());
    QVERIFY(listener.ready());
    // The limited broadcast first: had it crossed, it would arrive first.
    PacketsSent sent = sendFromNear(*m_lab, "255.255.255.255", kBroadcastMac);
    QCOMPARE(QString::fromStdString(sent.problem), QString());
    sent = sendFromNear(*m_lab, "10.77.1.255", kBroadcastMac);
    QCOMPARE(QString::fromStdString(sent.problem), QString());
    sent = sendFromNear(*m_lab, "10.77.2.255", kDirectedMac);
    QCOMPARE(QString::fromStdString(sent.problem), QString());
    QCOMPARE(text(listener.next()), text(kDirectedMac));
    sent = sendFromNear(*m_lab, "10.77.2.7", kUnicastMac);
    QCOMPARE(QString::fromStdString(sent.problem), QString());
    QCOMPARE(text(listener.next()), text(kUnicastMac));
    QCOMPARE(text(listener.next(300)), QString("nothing"));
}

void TestWakeAcrossSubnets::toolSendsTheDirectedWay()
{
    // The whole tool in the near namespace, its way from the learned line.
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QFile::copy(POWEROFF_BINARY, data + "/poweroff"));
    QFile ini(data + "/poweroff.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("wol-method = directed\nwol-gap = 0\n");
    ini.close();
    QFile macs(data + "/macs.ini");
    QVERIFY(macs.open(QIODevice::WriteOnly));
    macs.write("lab07 = 02:00:00:00:00:02 10.77.2.7/24  # learned 2026-12-18T21:00:04+00:00 from "
               "the PC\n");
    macs.close();
    FarListener listener(m_lab->farName());
    QVERIFY(listener.ready());
    QString said;
    QVERIFY2(run({"ip", "netns", "exec", m_lab->nearName(), data + "/poweroff", "-w", "\\\\lab07"},
                 &said),
             qPrintable(said));
    QCOMPARE(said, QString("lab07: wake-up sent (directed broadcast to 10.77.2.255: 3 packets to "
                           "10.77.2.255:9)\n"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(text(listener.next()), text(kDirectedMac));
}

void TestWakeAcrossSubnets::relayScriptSendsWithPython()
{
    // The relay's script on the PC's side, with python3 as its only way.
    const QString python = QStandardPaths::findExecutable("python3", {"/usr/bin", "/bin"});
    if (python.isEmpty())
        QSKIP("no /usr/bin/python3 here");
    QTemporaryDir bin;
    QVERIFY(QFile::link(python, bin.filePath("python3")));
    FarListener listener(m_lab->farName());
    QVERIFY(listener.ready());
    QString said;
    QVERIFY2(run({"ip", "netns", "exec", m_lab->farName(), "env", "PATH=" + bin.path(), "/bin/sh",
                  "-c", QString::fromStdString(relayScript()), "sh", QString(32, 'a'),
                  "02:00:00:00:00:04", "2", "0.0", "9"},
                 &said),
             qPrintable(said));
    // Each packet as it went, then the end.
    const QString report = "halvern-relay " + QString(32, 'a');
    QCOMPARE(said, report + " packet python3\n" + report + " packet python3\n" + report +
                       " sent python3\n");
    QCOMPARE(text(listener.next()), text(kRelayMac));
    QCOMPARE(text(listener.next()), text(kRelayMac));
}

void TestWakeAcrossSubnets::cleanupTestCase()
{
    m_lab.reset();
}

QTEST_GUILESS_MAIN(TestWakeAcrossSubnets)
#include "TestWakeAcrossSubnets.moc"
