// Reading sudo's long listing of rules (sudo -ll) for one command line.
#include "SudoListing.h"

#include <fnmatch.h>
#include <vector>

namespace poweroff {

namespace {

// Splits without copying: the views point into text, so the caller's string must outlive them.
// Blank lines in the middle are kept as empty views, while a final newline adds no extra line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> listingLines(std::string_view text)
{
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Output that came through a terminal or a CRLF source would otherwise fail the exact
        // comparisons made on whole lines and items.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        result.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return result;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The items of "a, b, c".
std::vector<std::string_view> items(std::string_view list)
{
    std::vector<std::string_view> result;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = trim(list.substr(0, comma));
        // Empty items are dropped, so "a,,b" gives two items and a blank list gives none.
        if (!item.empty())
            result.push_back(item);
        if (comma == std::string_view::npos)
            return result;
        list.remove_prefix(comma + 1);
    }
}

// Callers pass the untrimmed line, so an indented line with the same words does not open an entry.
bool isEntryStart(std::string_view line)
{
    return line.starts_with("Sudoers entry:") || line.starts_with("LDAP Role:");
}

// The user and host names vary, so only the fixed words around them are tested.
bool isRulesHeader(std::string_view line)
{
    return line.starts_with("User ") &&
           line.find(" may run the following commands on ") != std::string_view::npos;
}

// Maybe stands for what the listing alone cannot settle. It must not be folded into No:
// sudoPasswordFor() turns an unresolved Maybe into Unknown instead of giving an answer that might
// be wrong.
enum class Match { No, Yes, Maybe };

// fnmatch needs terminated strings, hence std::string and not views. An error return counts as no
// match, like a plain mismatch.
bool matches(const std::string& pattern, const std::string& text, int flags)
{
    return fnmatch(pattern.c_str(), text.c_str(), flags) == 0;
}

// One command of an entry against the listed path and arguments.
Match commandMatch(std::string_view pattern, const std::string& path, const std::string& args,
                   bool& negated)
{
    // Set before any return, so the caller can read it whatever the result. Each "!" flips it, so
    // "!!" cancels out.
    negated = false;
    while (pattern.starts_with("!")) {
        negated = !negated;
        pattern = trim(pattern.substr(1));
    }
    // A digest the listing names cannot be compared here.
    if (const std::size_t colon = pattern.find(':');
        colon != std::string_view::npos && !pattern.starts_with("/") && pattern.find(' ') > colon &&
        pattern.substr(0, 3) == "sha")
        return Match::Maybe;
    // ALL covers every path with any arguments, so neither needs a look.
    if (pattern == "ALL")
        return Match::Yes;
    if (!pattern.starts_with("/"))
        // sudoedit, a regular expression, an alias the listing kept: unread.
        return pattern.starts_with("sudoedit") ? Match::No : Match::Maybe;
    const std::size_t blank = pattern.find(' ');
    const std::string wantPath(pattern.substr(0, blank));
    const bool anyArguments = blank == std::string_view::npos;
    const std::string wantArgs =
        anyArguments ? std::string() : std::string(trim(pattern.substr(blank + 1)));
    bool pathFits = false;
    if (wantPath.ends_with("/")) {
        // Only files directly in the folder fit: "/usr/sbin/" takes /usr/sbin/shutdown but not
        // /usr/sbin/sub/shutdown. A folder pattern followed by arguments fits nothing.
        pathFits = anyArguments && path.starts_with(wantPath) &&
                   path.find('/', wantPath.size()) == std::string::npos;
    } else if (wantPath.find_first_of("*?[") != std::string::npos) {
        pathFits = matches(wantPath, path, FNM_PATHNAME);
    } else if (wantPath == path || "/usr" + wantPath == path || wantPath == "/usr" + path) {
        // /sbin/shutdown and /usr/sbin/shutdown are one file where /usr is
        // merged, as on every current Debian and Ubuntu; elsewhere only one
        // of them is there.
        pathFits = true;
    } else {
        // The same file by another name (/sbin beside /usr/sbin, a link):
        // sudo compares the files, which only the PC can.
        const std::size_t a = wantPath.rfind('/');
        const std::size_t b = path.rfind('/');
        // Compares the last component with its slash: /opt/bin/shutdown against /usr/sbin/shutdown
        // gives Maybe, /usr/bin/apt goes on to No. Both paths need a slash here; the pattern was
        // checked for one above, and the command is expected with its full path.
        if (wantPath.substr(a) == path.substr(b))
            return Match::Maybe;
    }
    if (!pathFits)
        return Match::No;
    if (anyArguments)
        return Match::Yes;
    if (wantArgs == "\"\"")
        return args.empty() ? Match::Yes : Match::No;
    // Arguments written as a regular expression are not evaluated here.
    if (wantArgs.starts_with("^"))
        return Match::Maybe;
    // Arguments are matched as one string without FNM_PATHNAME, so "*" also spans blanks and
    // slashes: "-P *" fits "-P -- +1".
    return matches(wantArgs, args, 0) ? Match::Yes : Match::No;
}

// Compares an entry's RunAsUsers list with the wanted user. An empty list gives No.
Match runAsMatch(std::string_view users, std::string_view runAs)
{
    bool maybe = false;
    for (const std::string_view user : items(users)) {
        if (user == "ALL" || user == runAs || (runAs == "root" && user == "#0"))
            return Match::Yes;
        // A group, a netgroup, a negation or an id: the PC's to decide.
        if (!user.empty() && (user.front() == '%' || user.front() == '+' || user.front() == '!' ||
                              user.front() == '#'))
            maybe = true;
    }
    return maybe ? Match::Maybe : Match::No;
}

} // namespace

// The order counts: an entry line seen before the "User ..." header does not make the output a
// listing.
bool sudoRulesListed(std::string_view output)
{
    bool header = false;
    for (const std::string_view line : listingLines(output)) {
        if (isRulesHeader(line))
            header = true;
        else if (header && isEntryStart(line))
            return true;
    }
    return false;
}

// Walks the listing once as a state machine: headings switch part, and the other lines are read by
// the part they fall in. Each certain match overwrites decided, so the last one wins. If the first
// entry lists ALL without !authenticate and a second lists /sbin/shutdown with it, decided goes
// from Asks to Free and the result is NotNeeded; with the entries swapped it is Needed.
SudoPassword sudoPasswordFor(std::string_view listing, std::string_view command,
                             std::string_view runAs)
{
    // Splits at the first blank: "/usr/sbin/shutdown -P -- +1" gives the path and the arguments
    // "-P -- +1".
    const std::size_t blank = command.find(' ');
    const std::string path(command.substr(0, blank));
    const std::string args =
        blank == std::string_view::npos ? std::string() : std::string(command.substr(blank + 1));

    // The order of the values matters: part >= Part::Rules below means that the rules header has
    // been seen.
    enum class Part { Before, Defaults, OtherDefaults, Rules, Entry, Commands };
    Part part = Part::Before;
    bool defaultsFree = false;     // !authenticate among the matching Defaults
    bool commandDefaults = false;  // a Defaults! line that changes authenticate
    bool entryFree = false;        // the entry's Options hold !authenticate
    bool entryAsks = false;        // ... or authenticate
    Match entryRunAs = Match::Yes; // RunAsUsers left out: root
    enum class Decided { No, Free, Asks };
    Decided decided = Decided::No; // by the last matching command
    bool unreadAfter = false;      // a command that may match after it
    for (const std::string_view raw : listingLines(listing)) {
        const std::string_view line = trim(raw);
        // Taken from the raw line, since trim() removes the indentation that tells a command from
        // a heading.
        const bool indented = !raw.empty() && (raw.front() == ' ' || raw.front() == '\t');
        if (line.starts_with("Matching Defaults entries for ")) {
            part = Part::Defaults;
            continue;
        }
        if (line.starts_with("Runas and Command-specific defaults for ")) {
            part = Part::OtherDefaults;
            continue;
        }
        if (isRulesHeader(raw)) {
            part = Part::Rules;
            continue;
        }
        if (part >= Part::Rules && isEntryStart(raw)) {
            part = Part::Entry;
            // Nothing may carry over from the entry before, or its NOPASSWD would apply to this
            // one.
            entryFree = entryAsks = false;
            entryRunAs = Match::Yes;
            continue;
        }
        if (line.empty())
            continue;
        switch (part) {
        case Part::Before:
        case Part::Rules:
            break;
        case Part::Defaults:
            // The list may run over several lines, as part stays Defaults until the next heading.
            // The later of two contrary settings wins.
            for (const std::string_view item : items(line)) {
                if (item == "!authenticate")
                    defaultsFree = true;
                else if (item == "authenticate")
                    defaultsFree = false;
            }
            break;
        case Part::OtherDefaults:
            if (line.find("authenticate") != std::string_view::npos)
                commandDefaults = true;
            break;
        case Part::Entry:
            if (line.starts_with("RunAsUsers:")) {
                entryRunAs = runAsMatch(line.substr(11), runAs);
            } else if (line.starts_with("Options:")) {
                for (const std::string_view item : items(line.substr(8))) {
                    entryFree = entryFree || item == "!authenticate";
                    entryAsks = entryAsks || item == "authenticate";
                }
            } else if (line == "Commands:") {
                part = Part::Commands;
            }
            break;
        case Part::Commands: {
            // An unindented line ends the command list; what follows is ignored until the next
            // entry starts.
            if (!indented) {
                part = Part::Rules;
                break;
            }
            bool negated = false;
            const Match commandMatched = commandMatch(line, path, args, negated);
            // A No on either side rules the command out, even beside a Maybe; Yes needs both sides
            // certain.
            const Match both = commandMatched == Match::No || entryRunAs == Match::No ? Match::No
                               : commandMatched == Match::Yes && entryRunAs == Match::Yes
                                   ? Match::Yes
                                   : Match::Maybe;
            if (both == Match::Yes && negated) {
                // Taken away again; only a later entry could give it back.
                decided = Decided::No;
                unreadAfter = false;
            } else if (both == Match::Yes) {
                // The entry's own option outranks the Defaults: with !authenticate in the
                // Defaults, an entry holding authenticate still gives Asks, and one with neither
                // gives Free.
                decided = entryFree || (!entryAsks && defaultsFree) ? Decided::Free : Decided::Asks;
                unreadAfter = false;
            } else if (both == Match::Maybe) {
                // Decided keeps its value, but stays in doubt until a later certain match clears
                // the flag. Negated commands count too, since they might take the permission away.
                unreadAfter = true;
            }
            break;
        }
        }
    }
    if (decided == Decided::No || unreadAfter)
        return SudoPassword::Unknown;
    // A command-specific default may have lifted the password this rule seems to ask for, so
    // Needed cannot be claimed.
    if (decided == Decided::Asks && commandDefaults)
        return SudoPassword::Unknown;
    return decided == Decided::Free ? SudoPassword::NotNeeded : SudoPassword::Needed;
}

// Uses the same headings as sudoPasswordFor() but reads only the two Defaults sections.
SudoTerminal sudoTerminalFor(std::string_view listing)
{
    enum class Part { Other, Defaults, OtherDefaults };
    Part part = Part::Other;
    bool required = false;
    bool unknown = false;
    for (const std::string_view raw : listingLines(listing)) {
        const std::string_view line = trim(raw);
        if (line.starts_with("Matching Defaults entries for ")) {
            part = Part::Defaults;
            continue;
        }
        if (line.starts_with("Runas and Command-specific defaults for ")) {
            part = Part::OtherDefaults;
            continue;
        }
        if (isRulesHeader(raw)) {
            // Stops reading settings, so that words in the rules are not taken for Defaults.
            part = Part::Other;
            continue;
        }
        if (part == Part::Defaults) {
            for (const std::string_view item : items(line)) {
                if (item == "requiretty")
                    required = true;
                else if (item == "!requiretty")
                    required = false;
            }
        } else if (part == Part::OtherDefaults) {
            // "Defaults!/usr/sbin/shutdown requiretty", "Defaults>root use_pty":
            // the settings after the first blank.
            const std::size_t blank = line.find_first_of(" \t");
            if (blank == std::string_view::npos)
                continue;
            // For "Defaults>root use_pty" this leaves the single item "use_pty". A "!requiretty"
            // here equals neither word and changes nothing.
            for (const std::string_view item : items(line.substr(blank + 1))) {
                if (item == "requiretty" || item == "use_pty")
                    unknown = true;
            }
        }
    }
    // Checked first, as a certain requirement outweighs one that only may apply.
    if (required)
        return SudoTerminal::Required;
    return unknown ? SudoTerminal::Unknown : SudoTerminal::NotNeeded;
}

} // namespace poweroff
