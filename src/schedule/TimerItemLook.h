// How the tray menu's timer item (TimerOn1) shows the timer's state.
#pragma once

#include <QString>

struct TimerItemLook {
    QString caption;
    bool checked = false;
    int image = 1; // in the tray menu's image list: 0 timer on, 1 timer off
    friend bool operator==(const TimerItemLook&, const TimerItemLook&) = default;
};

// Watch running: "Timer - " and the set time text, checked, image 0;
// stopped: "Timer", unchecked, image 1.
TimerItemLook timerItemLook(bool watchRunning, const QString& setTimeText);
