// The timer item's display rule.
#include "TimerItemLook.h"

TimerItemLook timerItemLook(bool watchRunning, const QString& setTimeText)
{
    if (watchRunning)
        return {QStringLiteral("Timer - ") + setTimeText, true, 0};
    return {QStringLiteral("Timer"), false, 1};
}
