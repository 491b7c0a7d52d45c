// What sudo's own long listing of a user's rules (sudo -n -ll, in the C
// locale) says of one command line: whether the rule that decides it lets it
// run without a password. Reading the listing runs nothing on the PC.
#pragma once

#include <string>
#include <string_view>

namespace poweroff {

// Whether output is such a listing at all: "User NAME may run the following
// commands on HOST:" followed by at least one entry ("Sudoers entry:" or an
// "LDAP Role:").
bool sudoRulesListed(std::string_view output);

enum class SudoPassword {
    NotNeeded, // the last entry that matches lets it run without a password
    Needed,    // the last entry that matches asks for one
    Unknown,   // no entry matches as far as the listing can be read, or one
               // that cannot be read may match after the last that does
};

// The listed command line as sudo -l COMMAND printed it ("/usr/sbin/shutdown
// -P -- +1") run as runAs, against the entries of listing in order: sudo
// uses the last entry that matches. An entry matches when its RunAsUsers
// hold runAs (or ALL) and one of its commands is ALL, the command's path
// (also with or without /usr in front; a glob; a folder ending in "/") with
// no arguments given, with "" for
// none, or with an argument glob that fits. "!authenticate" among an entry's
// Options (NOPASSWD), or among the matching Defaults without "authenticate"
// in the entry, needs no password.
SudoPassword sudoPasswordFor(std::string_view listing, std::string_view command,
                             std::string_view runAs = "root");

// What sudo's Defaults in the listing say of a terminal, which the tool's
// ssh sessions never have (ssh -T).
enum class SudoTerminal {
    NotNeeded, // no Defaults want one
    Required,  // requiretty among the matching Defaults (global or the
               // user's), not taken back by a later !requiretty: sudo refuses
               // every command
    Unknown,   // a Defaults line for commands or run-as users sets requiretty
               // or use_pty, which may hold for the command line; the check
               // cannot tell
};

// use_pty among the matching Defaults is none of these: sudo runs the
// command in a pseudo-terminal only when it runs in a terminal itself, and
// Debian sets it for everyone.
SudoTerminal sudoTerminalFor(std::string_view listing);

} // namespace poweroff
