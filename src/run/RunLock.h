// The lock that a run holds while it writes a folder's log.txt, so that two
// runs (the window's and Halvern --run, two timers) never write one log at
// once: the file "log.txt.lock" beside log.txt in the working directory, a
// FileLock, which the end of its holder's process frees however it ends.
#pragma once

#include "errors/Expected.h"

#include <QString>

#include <memory>

class FileLock;

class RunLock {
public:
    RunLock();
    ~RunLock(); // releases the lock
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock in the working directory unless another run holds it;
    // the reason when it is held or cannot be made.
    Expected<Done> take();
    void release();
    bool held() const;
    // Whether a RunLock of this process holds the lock now.
    static bool heldHere();

    // "log.txt.lock".
    static QString fileName();
    // The window's status when another run holds the lock: "Another run is
    // writing log.txt."
    static Reason heldStatus();

private:
    std::unique_ptr<FileLock> m_file;
};
