// The tray icon's decisions and the tray menu's image list.
#include "app/TrayLogic.h"

#include <QCoreApplication>

#include <iterator>

namespace TrayLogic {

TrayEvent trayEventOf(QSystemTrayIcon::ActivationReason reason)
{
    // Reasons without a case of their own, such as a single or middle click, fall to Other, which
    // neither shows the window nor opens the menu.
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return TrayEvent::DoubleClick;
    case QSystemTrayIcon::Context:
        return TrayEvent::ContextMenu;
    default:
        return TrayEvent::Other;
    }
}

QString imageListName(int index)
{
    // In image list order; only 0, 1 and 6 have a fixed meaning.
    static const char* const names[] = {
        "icons/timer-on",  "icons/timer-off", "icons/show",    "icons/set-timer",
        "buttons/halvern", "icons/exit",      "icons/options",
    };
    // The list holds seven names, so 0 to 6 pass. Their order must match the Image enum.
    if (index < 0 || index >= int(std::size(names)))
        return {};
    return QString::fromLatin1(names[index]);
}

TimerItem timerItem(const std::optional<QString>& setTime, bool watchRunning)
{
    // Tested first: a stopped watch shows plain "Timer" even when a set time is known.
    if (!watchRunning)
        return {QCoreApplication::translate("TrayLogic", "Timer"), false, TimerOffImage};
    if (!setTime)
        return {QCoreApplication::translate("TrayLogic", "Timer"), true, TimerOnImage};
    return {QCoreApplication::translate("TrayLogic", "Timer - ") + *setTime, true, TimerOnImage};
}

TrayDecision decide(TrayEvent event, const std::optional<QString>& setTime, bool watchRunning)
{
    TrayDecision decision;
    // Independent of the event: a mere click of kind Other also asks for the check, provided the
    // watch runs and the time could be read.
    decision.checkTime = watchRunning && setTime.has_value();
    decision.showWindow = event == TrayEvent::DoubleClick;
    decision.openMenu = event == TrayEvent::ContextMenu;
    decision.timerItem = timerItem(setTime, watchRunning);
    return decision;
}

} // namespace TrayLogic
