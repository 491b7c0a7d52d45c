// The tool's write on its own thread.
#include "run/ToolWrite.h"

ToolWrite::ToolWrite(std::unique_ptr<ToolUse> tool, Take take) : m_tool(std::move(tool))
{
    // The thread touches the lease and its own result only, until joined.
    m_thread = std::thread([this, take = std::move(take)] { m_taken.emplace(take(*m_tool)); });
}

ToolWrite::~ToolWrite()
{
    if (m_thread.joinable())
        m_thread.join();
}

const Expected<Done>& ToolWrite::await()
{
    if (m_thread.joinable())
        m_thread.join();
    return *m_taken;
}

std::unique_ptr<ToolUse> ToolWrite::lease()
{
    await();
    return std::move(m_tool);
}
