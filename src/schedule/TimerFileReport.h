// data/timer.ini as the readers that run unasked read it: window creation,
// the tray icon and the clock watch. A file that cannot be read shows its
// error box once, whichever of them meets it first, and again only after it
// has been read once more.
#pragma once

#include <QString>

#include <optional>

class TimerFileReport {
public:
    // Line 1 of data/timer.ini. When the file cannot be read: throws the
    // IoError if no failure has been reported since the last good read, and
    // gives nothing otherwise.
    std::optional<QString> readSetTimeLine();

    // Whether the last read failed.
    bool failing() const { return m_failing; }

private:
    bool m_failing = false;
};
