// The tool written on a thread while the window is made: the controller of
// the window's runs awaits the write before a check or a run touches the
// tool, and before its end gives the lease up.
#include "run/CarriedTool.h"
#include "run/RunController.h"
#include "run/ToolWrite.h"
#include "support/DataFolder.h"
#include "support/SmallDisk.h"
#include "support/TestWorld.h"
#include "targets/PlainCheckList.h"

#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// A host that is never asked for more than the controller's start.
class QuietHost : public RunHost {
public:
    const CheckList& checkList() const override { return m_list; }
    void stopTriggers() override {}
    void startTrigger() override {}
    void setGauge(int) override {}
    void setStatus(const QString&) override {}
    bool clockWatchRunning() const override { return false; }
    void setClockWatchRunning(bool) override {}

private:
    PlainCheckList m_list;
};

// The window's lease, taken a while after the write began, as a slow disk
// takes it; written says when it has been taken.
std::shared_ptr<ToolWrite> slowWrite(std::atomic<bool>& written)
{
    return std::make_shared<ToolWrite>(
        std::make_unique<ToolUse>(ToolUse::Holder::Window), [&written](ToolUse& tool) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const Expected<Done> taken = tool.take();
            written = true;
            return taken;
        });
}

} // namespace

class TestToolWrite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { CarriedTool::registerResource(); }
    void checkAwaitsTheWrite();
    void endGivesUpTheLeaseStillBeingTaken();
    void fullDiskNamesTheSystemsReason_data();
    void fullDiskNamesTheSystemsReason();
};

void TestToolWrite::checkAwaitsTheWrite()
{
    DataFolder data;
    QuietHost host;
    TestWorld world;
    RunController runs(host, world, ToolUse::Holder::Window);
    std::atomic<bool> written = false;
    runs.holdTool(slowWrite(written));
    const Expected<PcCheck*> check = runs.prepareCheck();
    QVERIFY(written);
    QVERIFY(check);
    QVERIFY(data.exists(QStringLiteral("data/poweroff")));
    // The window's end: its lease was the only one, so the tool goes.
    runs.finish();
    QVERIFY(!data.exists(QStringLiteral("data/poweroff")));
}

void TestToolWrite::endGivesUpTheLeaseStillBeingTaken()
{
    DataFolder data;
    QuietHost host;
    TestWorld world;
    RunController runs(host, world, ToolUse::Holder::Window);
    std::atomic<bool> written = false;
    runs.holdTool(slowWrite(written));
    runs.finish();
    QVERIFY(written);
    QVERIFY(!data.exists(QStringLiteral("data/poweroff")));
}

void TestToolWrite::fullDiskNamesTheSystemsReason_data()
{
    QTest::addColumn<bool>("fill");
    QTest::newRow("a disk without a byte free") << true;
    QTest::newRow("a disk with room for part of the tool") << false;
}

void TestToolWrite::fullDiskNamesTheSystemsReason()
{
    QFETCH(bool, fill);
    DataFolder data;
    // Smaller than the tool.
    SmallDisk disk(data.folder(), 256);
    if (!disk.ready())
        QSKIP(qPrintable(disk.problem()));
    if (fill)
        QVERIFY(disk.fill());
    const Expected<bool> written = CarriedTool::writeIfMissing();
    QVERIFY(!written);
    QCOMPARE(written.reason().english(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    // Nothing is left behind that a later start would take for the tool.
    QCOMPARE(QDir(QStringLiteral("data"))
                 .entryList({QStringLiteral("poweroff*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

QTEST_GUILESS_MAIN(TestToolWrite)
#include "TestToolWrite.moc"
