// The shutdown tool's argument lists for one PC, built only for a PC name and
// a message that pass the checks of store/ToolInput.
#pragma once

#include "errors/Expected.h"
#include "run/PowerAction.h"

#include <QString>
#include <QStringList>

namespace ToolCommandLine {

// What every start of one run shares.
struct Order {
    bool abort = false;      // the run was turned into an abort run
    qint64 delaySeconds = 0; // the countdown, 0 when the delay option is off
    bool messageOn = false;  // the message option is on
    QString message;         // shown on the remote screens when messageOn
    bool wakeUp = false;     // a Power On run: Wake-on-LAN packets, no power-off
    // What the countdown ends with.
    PowerAction action = PowerAction::PowerOff;
};

// The arguments for PC pc, each its own argument:
//   abort:                 -a \\P
//   power off:             -f -k -t D \\P
//   power off, message:    -f -k -t D -m M \\P
//   restart, sleep, log off: -r, -s or -l in place of -k
//   power on:              -w \\P
// Why not, when pc, the message (power off with the message option on) or
// the countdown is refused.
Expected<QStringList> build(const Order& order, const QString& pc);

// The check that a power-off of pc would be allowed, changing nothing:
//   -c \\P
// Why not, when pc is refused.
Expected<QStringList> check(const QString& pc);

} // namespace ToolCommandLine
