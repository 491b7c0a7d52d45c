// The lease on data/poweroff that every Halvern process of the folder holds
// while it may start the tool: the window from its start to its close, a
// console command while it runs. The tool is written when it is missing, and
// deleted by the last holder only, so that no program takes the tool from
// under another one's run.
#pragma once

#include "errors/Expected.h"

#include <QString>

class ToolUse {
public:
    // Who holds the lease: the window from its start to its close, a console
    // command while it runs. Either deletes only a tool that a program of
    // the folder wrote (one that it wrote itself, or the carried tool's
    // bytes): an administrator's own data/poweroff is used as it is and
    // stays.
    enum class Holder { Window, Console };

    explicit ToolUse(Holder holder = Holder::Console) : m_holder(holder) {}
    ~ToolUse(); // end()
    ToolUse(const ToolUse&) = delete;
    ToolUse& operator=(const ToolUse&) = delete;

    // Writes data/poweroff when it is missing and holds the lease on it; the
    // reason when it cannot be written. Taken again while
    // held, it checks that the file is still the one leased, and writes and
    // leases the tool anew when it is gone or replaced (the start of a run).
    Expected<Done> take();
    // Gives the lease up; the last holder deletes a tool that a program wrote.
    void end();

    bool wroteTool() const { return m_written; }

private:
    Expected<Done> lease();
    bool deletable() const;

    Holder m_holder;
    int m_fd = -1;
    bool m_written = false;
};
