// The shared report of data/timer.ini.
#include "schedule/TimerFileReport.h"

#include "errors/UserError.h"
#include "store/TimerFile.h"

std::optional<QString> TimerFileReport::readSetTimeLine()
{
    try {
        const QString line = TimerFile::readSetTimeLine();
        m_failing = false;
        return line;
    } catch (const IoError&) {
        // The exchange sets the flag and gives its old value: the first failure is thrown on,
        // later ones give nothing.
        if (std::exchange(m_failing, true))
            return std::nullopt;
        throw;
    }
}
