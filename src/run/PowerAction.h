// What a run asks of its PCs beside the power-off and the abort: restart,
// sleep and log off, with the same walk, countdown and message.
#pragma once

#include <QString>

#include <optional>

enum class PowerAction { PowerOff, Restart, Sleep, LogOff };

// The tool's switch in place of -k: "-k", "-r", "-s", "-l".
QString toolSwitch(PowerAction action);

// The console's word for it: "poweroff", "restart", "sleep", "logoff".
QString actionWord(PowerAction action);
std::optional<PowerAction> actionFromWord(const QString& word);

// "Power off", "Restart", "Sleep", "Log off".
QString powerActionName(PowerAction action);

// The Results' Action column: "Restart now", "Sleep in 45 s", "Log off in 5
// min"; a power-off as RunResults::actionText() names it.
QString powerActionText(PowerAction action, qint64 countdownSeconds);

// The status text when the run is armed: "Powering Down..", "Restarting..",
// "Going to Sleep..", "Logging Off..".
QString powerActionRequestedText(PowerAction action);
