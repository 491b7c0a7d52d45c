// What a mouse event over the tray icon does, decided apart from the
// widgets: the time check, showing the window, the menu and its timer item.
#pragma once

#include <QString>
#include <QSystemTrayIcon>

#include <optional>

namespace TrayLogic {

// The mouse events over the tray icon that the program tells apart.
enum class TrayEvent {
    DoubleClick, // shows the main window
    ContextMenu, // right button: opens the tray menu
    Other,       // single click, middle click, mouse move ...
};

TrayEvent trayEventOf(QSystemTrayIcon::ActivationReason reason);

// The pictures of the tray menu's image list ImageList1, by index; 0, 1 and
// 6 keep the meanings they have always had.
enum Image : int {
    TimerOnImage = 0,  // a clock with a green tick
    TimerOffImage = 1, // the same clock with a red cross
    ShowImage = 2,
    SetTimerImage = 3,
    HalvernImage = 4,
    ExitImage = 5,
    OptionsImage = 6,
};

// The name of picture index of ImageList1, for Artwork::icon(); empty for an
// index the list does not hold.
QString imageListName(int index);

// Caption, check mark and picture of the tray item TimerOn1.
struct TimerItem {
    QString caption;
    bool checked = false;
    int image = TimerOffImage;

    friend bool operator==(const TimerItem&, const TimerItem&) = default;
};

// The display rule of TimerOn1. setTime is line 1 of data/timer.ini, or
// nullopt when the file could not be read: the caption is then plain
// "Timer", while mark and picture still tell whether the watch runs.
TimerItem timerItem(const std::optional<QString>& setTime, bool watchRunning);

struct TrayDecision {
    // Ask the clock watch to compare the set time with the clock now. Only
    // while the watch runs: with the timer switch off, a mouse over the tray
    // icon never starts a power-down run, and the watch itself never starts
    // a second run for the same match.
    bool checkTime = false;
    bool showWindow = false;
    bool openMenu = false;
    TimerItem timerItem; // what TimerOn1 shows; applied only when openMenu

    friend bool operator==(const TrayDecision&, const TrayDecision&) = default;
};

// TrayIconMessage's decision for one event. An unreadable data/timer.ini
// (setTime nullopt) has been reported by the caller; the window can still be
// shown and the menu still opens.
TrayDecision decide(TrayEvent event, const std::optional<QString>& setTime, bool watchRunning);

} // namespace TrayLogic
