// The lease on data/poweroff taken on a thread of its own, so that the
// window is made and shown while the tool is written and synced to disk;
// whatever needs the tool awaits the write first.
#pragma once

#include "errors/Expected.h"
#include "run/ToolUse.h"

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class ToolWrite {
public:
    // How the lease is taken: ToolUse::take, or a test's slower one.
    using Take = std::function<Expected<Done>(ToolUse& tool)>;
    // Starts taking tool's lease at once.
    explicit ToolWrite(std::unique_ptr<ToolUse> tool, Take take = &ToolUse::take);
    // Awaits the write; the lease not handed on ends with it.
    ~ToolWrite();
    ToolWrite(const ToolWrite&) = delete;
    ToolWrite& operator=(const ToolWrite&) = delete;

    // Waits until the write has ended: done, or why the tool cannot be
    // written.
    const Expected<Done>& await();
    // The lease, once the write has ended (it awaits it); null once handed on.
    std::unique_ptr<ToolUse> lease();

private:
    std::unique_ptr<ToolUse> m_tool;
    std::optional<Expected<Done>> m_taken;
    std::thread m_thread;
};
