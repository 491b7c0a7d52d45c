// The tool's own files as the program reads them, through the tool's own
// rules: the PCs' MAC addresses in data/macs.ini and the settings of
// data/poweroff.ini that the program itself needs.
#pragma once

#include "errors/Expected.h"

#include <QString>

#include <optional>

namespace ToolFiles {

// The MAC address data/macs.ini names for pc (the last line written by hand,
// else the last learned one), or nothing: no such line, no file, or a file
// the tool would refuse (the tool then says why).
std::optional<QString> knownMac(const QString& pc);

// Whether pc can be woken, or why not: the file refused, in the tool's words
// ("macs.ini line 3: ..."), or no address for it ("no MAC address: set one
// with Set MAC, or power the PC off once over ssh").
Expected<Done> checkWakeable(const QString& pc);

// Whether text is a MAC address the tool takes, or why not.
Expected<Done> checkMac(const QString& text);

// What macs.ini says of pc, as Set MAC shows it: the MAC address, the
// PC's address and prefix ("10.1.2.7/24", empty when the line gives none)
// and whether the line was learned rather than written by hand.
struct MacLine {
    QString mac;
    QString net;
    bool learned = false;
};
std::optional<MacLine> knownMacLine(const QString& pc);

// Whether text is an ADDRESS/PREFIX the tool takes for a PC, or why not.
Expected<Done> checkNet(const QString& text);

// setMacByHand() with the PC's address and prefix too (net empty: none).
void setMacByHand(const QString& pc, const QString& text, const QString& net);

// Makes text pc's MAC address as written by hand, which a learned one never
// replaces. A text that is no MAC address throws FormatError; a file that
// cannot be written, IoError.
void setMacByHand(const QString& pc, const QString& text);

// How long, in seconds, a woken pc is checked before it did not wake: the
// setting wol-wait of data/poweroff.ini for it (180 when the file does not
// say, or cannot be used: the tool then refuses and says why). With a list
// of wol-method ways one check (15 s): the tool checked after each way.
int wakeWaitSeconds(const QString& pc);

// How long, in seconds, the tool gives each ssh or net call for pc before it
// kills it: the setting time-limit of data/poweroff.ini for it (30 when the
// file does not say, or cannot be used).
int timeLimitSeconds(const QString& pc);

// The results detail of a PC that answered after the tool's wake-up line:
// "woke after directed broadcast to 10.1.2.255 (3 packets)", "woke after
// relay lab-gw"; empty when the line is no wake-up line of the tool.
QString wokeDetail(const QString& wakeUpLine);

} // namespace ToolFiles
