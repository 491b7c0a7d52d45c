// The carried tool as one console command uses it: written when it is
// missing, marked as in use while the command runs, and deleted at the end
// only when this command wrote it and no other console command still uses it.
#pragma once

#include <QString>

class ToolUse {
public:
    ToolUse() = default;
    ~ToolUse(); // end()
    ToolUse(const ToolUse&) = delete;
    ToolUse& operator=(const ToolUse&) = delete;

    // Writes data/poweroff when it is missing and marks it as in use; false,
    // with the reason, when it cannot be written.
    bool take(QString* reason);
    // Deletes the tool if this command wrote it and nobody else uses it.
    void end();

    bool wroteTool() const { return m_written; }

private:
    int m_fd = -1;
    bool m_written = false;
};
