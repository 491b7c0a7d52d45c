// The tool written on a thread while the window is made: the controller of
// the window's runs awaits the write before a check or a run touches the
// tool, and before its end gives the lease up.
#include "run/CarriedTool.h"
#include "run/RunController.h"
#include "run/ToolWrite.h"
#include "support/DataFolder.h"
#include "support/TestWorld.h"
#include "targets/PlainCheckList.h"

#include <QTest>

#include <atomic>
#include <chrono>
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

QTEST_GUILESS_MAIN(TestToolWrite)
#include "TestToolWrite.moc"
