// The host of a run started from the console: the group list read from the
// files, and no gauge, clock watch or trigger timers to look after. Its
// tools, pauses and clock are the real world's.
#pragma once

#include "run/RunHost.h"
#include "targets/PlainCheckList.h"

class ConsoleHost : public RunHost {
public:
    ConsoleHost() = default;
    explicit ConsoleHost(QList<Row> groups) : m_groups(std::move(groups)) {}
    // The group list, read once the run may start.
    void setGroups(QList<Row> groups) { m_groups = PlainCheckList(std::move(groups)); }

    const CheckList& checkList() const override { return m_groups; }
    void stopTriggers() override {}
    void startTrigger() override {}
    void setGauge(int) override {}
    // The status is not printed as it changes; the command prints the one the
    // run ends with.
    void setStatus(const QString& text) override { m_status = text; }
    QString statusText(const Reason& status) const override { return status.english(); }
    bool clockWatchRunning() const override { return false; }
    void setClockWatchRunning(bool) override {}

    const QString& status() const { return m_status; }

private:
    PlainCheckList m_groups;
    QString m_status;
};
