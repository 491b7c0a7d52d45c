// What every command line and every settings text must give, checked on
// the tool's own functions; a broken rule aborts with its name.
#include "FuzzEntries.h"

#include "Arguments.h"
#include "DesktopNotices.h"
#include "MacLearning.h"
#include "SudoListing.h"
#include "Transports.h"
#include "UserSessions.h"
#include "WakeWays.h"
#include "poweroff/InputChecks.h"
#include "poweroff/Ipv4Net.h"
#include "poweroff/MacsFile.h"
#include "poweroff/ResultsLog.h"
#include "poweroff/Settings.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace poweroff::fuzz {

namespace {

// A function and not assert(), so the rules hold in builds with NDEBUG as well. The abort is what
// a fuzzer records as a crash, and the rule's text on stderr tells which one broke.
void require(bool holds, const char* rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

// The search goes by length, so it finds a NUL too, which the settings' checks rely on.
bool contains(std::string_view text, char c)
{
    return text.find(c) != std::string_view::npos;
}

// True when line has no control character, separator or broken UTF-8 left.
bool clean(std::string_view line)
{
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t length = utf8Length(line.substr(i));
        if (length == 0)
            return false;
        // Taken as unsigned: where char is signed, 0xC2 would be negative and the comparison below
        // could not match.
        const unsigned char c = line[i];
        if (length == 1 && ((c < 0x20 && c != '\t') || c == 0x7F))
            return false;
        // U+0080 to U+009F, the second range of control characters, are written C2 80 to C2 9F. C2
        // A0, the no-break space, passes.
        if (length == 2 && c == 0xC2 && static_cast<unsigned char>(line[i + 1]) < 0xA0)
            return false;
        const std::string_view piece = line.substr(i, length);
        if (piece == "\xe2\x80\xa8" || piece == "\xe2\x80\xa9")
            return false;
        i += length;
    }
    return true;
}

// Four rules for cleanLine(): the result is clean, is bounded, does not change when cleaned again,
// and equals the input where that was clean and short enough. The last is written so that a long
// or unclean input passes it.
void checkLine(std::string_view raw)
{
    const std::string line = cleanLine(raw);
    require(clean(line), "a cleaned line holds a control, a separator or broken UTF-8");
    require(line.size() <= kMaxLineBytes, "a cleaned line is longer than 4 KiB");
    require(cleanLine(line) == line, "cleaning a clean line changes it");
    require(raw.size() > kMaxLineBytes || !clean(raw) || line == raw, "clean text was changed");
}

// The words a POSIX shell makes of a command built only of single-quoted
// words ('\'' for a quote) separated by one blank; false for anything else.
bool unquote(std::string_view command, std::vector<std::string>& words)
{
    // inWord, and not word.empty(), tells whether a word is open, because '' is a word too: the
    // remote command passes empty arguments this way.
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < command.size();) {
        const char c = command[i];
        // A blank is accepted just after a word, so a leading or doubled one falls through to the
        // refusal.
        if (c == ' ' && inWord) {
            words.push_back(word);
            word.clear();
            inWord = false;
            ++i;
        } else if (c == '\'') {
            const std::size_t end = command.find('\'', i + 1);
            if (end == std::string_view::npos)
                return false;
            word += command.substr(i + 1, end - i - 1);
            inWord = true;
            i = end + 1;
        } else if (c == '\\' && i + 1 < command.size() && command[i + 1] == '\'') {
            // 'it'\''s' gives it, then the quote, then s: one word, it's, as the three pieces
            // touch.
            word += '\'';
            inWord = true;
            i += 2;
        } else {
            return false;
        }
    }
    if (inWord)
        words.push_back(word);
    return true;
}

// The remote command of request reaches the remote shell as exactly its words:
// a script's text without a line break, then its parameters, the token first
// for a power-off or an abort.
void checkRemote(const Request& request, const PcSettings& settings)
{
    const std::string token = "0123456789abcdef0123456789abcdef";
    std::vector<std::string> words;
    // Undoes the quoting the way a shell would, so the comparison is of what the far end's
    // programs get and not of how it was written.
    require(unquote(sshRemoteCommand(request, settings, token), words),
            "the remote command is not made of quoted words alone");
    // The size is tested first because the indexes after it depend on it; the fifth word is the
    // first parameter.
    require(words.size() >= 5 && words[0] == "/bin/sh" && words[1] == "-c" && words[3] == "sh" &&
                !contains(words[2], '\n'),
            "the remote command is not /bin/sh -c SCRIPT sh ...");
    // Rounded up to whole minutes, the unit of shutdown's +N: 300 s give +5, 301 s give +6, and 0
    // gives "now".
    const long minutes = (request.countdown + 59) / 60;
    const std::string time = request.countdown == 0 ? "now" : "+" + std::to_string(minutes);
    std::vector<std::string> expected;
    if (request.action == Action::Check) {
        expected = {token};
        // The check's second parameter says how it is to treat the prefix: "sudo" comes with the
        // prefix's words after it, while "none" and "prefix" stand alone.
        if (sshCheckAsksSudo(settings)) {
            expected.push_back("sudo");
            expected.insert(expected.end(), settings.sshPrefix.begin(), settings.sshPrefix.end());
        } else {
            expected.push_back(settings.sshPrefix.empty() ? "none" : "prefix");
        }
    } else {
        expected = {token};
        // Sleep and log off get seconds, but of the rounded minutes: a countdown of 61 gives 2
        // minutes and so 120.
        if (request.action == Action::Sleep || request.action == Action::LogOff) {
            std::string remind;
            if (sshNotices(request, settings)) {
                for (const long seconds : warningSeconds(request.countdown))
                    remind += (remind.empty() ? "" : " ") + std::to_string(seconds);
            }
            // These three stay even when they are empty. The prefix has no fixed length and comes
            // last, so a parameter left out would make the script take a prefix word for it.
            expected.insert(expected.end(),
                            {std::to_string(minutes * 60), remind,
                             sshNotices(request, settings) ? request.message : std::string()});
            expected.insert(expected.end(), settings.sshPrefix.begin(), settings.sshPrefix.end());
        } else if (sshNotices(request, settings)) {
            // An abort with notices needs neither time nor message: the token and the prefix are
            // all it gets.
            if (request.action != Action::Abort) {
                std::string remind;
                for (const long seconds : warningSeconds(request.countdown))
                    remind += (remind.empty() ? "" : " ") + std::to_string(seconds);
                // postpone becomes 0 for a countdown of 0, since an action that happens now leaves
                // nothing to put off.
                expected.insert(expected.end(),
                                {time, remind, request.message,
                                 std::to_string(request.countdown == 0 ? 0 : settings.postpone),
                                 std::to_string(settings.postponeMax)});
            }
            expected.insert(expected.end(), settings.sshPrefix.begin(), settings.sshPrefix.end());
        } else {
            expected.insert(expected.end(), settings.sshPrefix.begin(), settings.sshPrefix.end());
            expected.push_back("shutdown");
            if (request.action == Action::Abort) {
                expected.push_back("-c");
            } else {
                // Restart gives -r and anything left gives -P, so a wake-up must not be passed to
                // checkRemote(). The "--" keeps a message that begins with a dash from being read
                // as an option.
                expected.push_back(request.action == Action::Restart ? "-r" : "-P");
                expected.push_back("--");
                expected.push_back(time);
                if (request.hasMessage)
                    expected.push_back(request.message);
            }
        }
    }
    // Neither the token nor the message is ever a part of the script.
    require(words[2].find(token) == std::string::npos, "the token is in the script's text");
    // Words 0 to 3 are /bin/sh, -c, the script and sh; everything from the fifth on must match
    // exactly, in number and in order.
    require(std::vector<std::string>(words.begin() + 4, words.end()) == expected,
            "the remote words are not the intended ones");
}

void checkRefusal(const std::string& problem)
{
    require(!problem.empty(), "a refusal without a reason");
    require(!contains(problem, '\n'), "a reason of more than one line");
    checkLine(problem);
}

} // namespace

// The input is the arguments joined by NULs, since no argument of a process can hold one.
Verdict commandLine(std::string_view data)
{
    std::vector<std::string> storage;
    std::size_t start = 0;
    // data itself does not shrink: start moves on and the break ends the loop. "a", NUL, "b" give
    // two arguments; a NUL at the end gives an empty last one; empty input gives none.
    while (!data.empty()) {
        const std::size_t nul = data.find('\0', start);
        if (nul == std::string_view::npos) {
            storage.emplace_back(data.substr(start));
            break;
        }
        storage.emplace_back(data.substr(start, nul - start));
        start = nul + 1;
    }
    // The views point into storage, so they are made once it has stopped growing: a reallocation
    // would leave views of short strings dangling.
    const std::vector<std::string_view> arguments(storage.begin(), storage.end());
    for (const std::string_view argument : arguments)
        checkLine(argument);

    const ParsedArguments parsed = parseArguments(arguments);
    switch (parsed.kind) {
    case ParsedArguments::Kind::Help:
        require(arguments.size() == 1 && arguments[0] == "-h", "help for another command line");
        return Verdict::Accepted;
    case ParsedArguments::Kind::Refused:
        checkRefusal(parsed.problem);
        return Verdict::Refused;
    case ParsedArguments::Kind::Run:
        break;
    }
    const Request& request = parsed.request;
    require(hostProblem(request.host).empty(), "an accepted PC name that the checks refuse");
    require(arguments.back() == "\\\\" + request.host, "the PC is not the last argument");
    require(!request.hasMessage || messageProblem(request.message).empty(),
            "an accepted message that the checks refuse");
    require(request.countdown >= 0 && request.countdown <= kMaxCountdown,
            "a countdown out of range");
    // A wake-up starts nothing on the PC: no remote command to check.
    if (request.action == Action::Wake) {
        require(!request.hasMessage && request.countdown == 0 && arguments.size() == 2,
                "a wake-up with more than the PC");
        return Verdict::Accepted;
    }
    // The settings change step by step and keep the earlier changes: first the defaults, then no
    // notices and a sudo prefix, then no learning of MACs as well.
    PcSettings settings;
    checkRemote(request, settings);
    settings.sshNotify = false;
    settings.sshPrefix = {"sudo", "-n"};
    checkRemote(request, settings);
    settings.wolLearn = false;
    checkRemote(request, settings);
    const std::vector<std::string> rpc = rpcCommand(request, settings);
    const auto named = std::find(rpc.begin(), rpc.end(), "-S");
    require(named != rpc.end() && named + 1 != rpc.end() && *(named + 1) == request.host,
            "net does not get the PC after -S");
    // One argument holds the switch and the whole message, so blanks in it need no quoting:
    // rpcCommand() gives a list of words, not a shell's line.
    if (request.action == Action::PowerOff || request.action == Action::Restart)
        require(rpc.back() == "--comment=" + request.message, "net does not get the message whole");
    return Verdict::Accepted;
}

// The same text is read for two PCs. Whether it is accepted must not depend on the PC, or a
// mistake would stay hidden until the PC it concerns is used.
Verdict settingsFile(std::string_view data)
{
    const SettingsResult lab = settingsFor(data, "lab07", "/data");
    const SettingsResult win = settingsFor(data, "win-01", "/data");
    require(lab.problem.empty() == win.problem.empty(),
            "a text accepted for one PC and refused for another");
    if (!lab.problem.empty()) {
        checkRefusal(lab.problem);
        return Verdict::Refused;
    }
    for (const SettingsResult* result : {&lab, &win}) {
        const PcSettings& s = result->settings;
        require(s.timeLimit >= 1 && s.timeLimit <= 3600, "time-limit out of range");
        require(s.sshConnectTimeout >= 1 && s.sshConnectTimeout <= 3600,
                "ssh-connect-timeout out of range");
        require(s.rpcPort >= 0 && s.rpcPort <= 65535, "rpc-port out of range");
        require(!s.log.empty() && s.log.front() == '/', "a log that is not an absolute path");
        require(s.wolPort >= 1 && s.wolPort <= 65535, "wol-port out of range");
        require(s.wolCount >= 1 && s.wolCount <= 20, "wol-count out of range");
        require(s.wolGap >= 0 && s.wolGap <= 5000, "wol-gap out of range");
        in_addr broadcast{};
        require(inet_pton(AF_INET, s.wolBroadcast.c_str(), &broadcast) == 1 &&
                    broadcast.s_addr != 0,
                "a wol-broadcast that is not an IPv4 address");
        // Linux names an interface with at most 15 characters besides the ending NUL. An empty
        // name passes: it means that no interface was set.
        require(s.wolInterface.size() < 16 && !contains(s.wolInterface, '/') &&
                    !contains(s.wolInterface, ' ') && !contains(s.wolInterface, '\0'),
                "a wol-interface that is no interface name");
        require(!s.wolNeighbourTable.empty() && s.wolNeighbourTable.front() == '/',
                "a wol-neighbour-table that is not an absolute path");
        for (const std::string* path : {&s.sshConfig, &s.rpcAuth})
            require(path->empty() || path->front() == '/', "a path that is not absolute");
        for (const std::string* value :
             {&s.log, &s.sshConfig, &s.rpcAuth, &s.sshUser, &s.rpcAddress})
            require(!contains(*value, '\0') && !contains(*value, '\n'),
                    "a value with a NUL or a line break");
        require(s.sshUser.empty() || s.sshUser.front() != '-', "an ssh-user that is an option");
        require(s.rpcAddress.empty() || s.rpcAddress.front() != '-',
                "an rpc-address that is a switch");
        for (const std::string& word : s.sshPrefix)
            require(!word.empty() && !contains(word, ' ') && !contains(word, '\t') &&
                        !contains(word, '\n') && !contains(word, '\0'),
                    "a prefix word that is empty or holds a blank, a line break or a NUL");

        // The message holds a quote and a command substitution: it must come out of unquote() as
        // the same characters, which shows that the remote shell would neither end the word there
        // nor run anything.
        Request request;
        request.host = "lab07";
        request.countdown = 300;
        request.hasMessage = true;
        request.message = "it's $(reboot)";
        checkRemote(request, s);
        // The request is reused with another action; its message and countdown stay set, and
        // neither may appear among an abort's or a check's parameters.
        request.action = Action::Abort;
        checkRemote(request, s);
        request.action = Action::Check;
        checkRemote(request, s);
    }
    return Verdict::Accepted;
}

// A file with a problem can still have entries, so the checks below run in either case; the
// problem decides the verdict at the end.
Verdict macsFile(std::string_view data)
{
    const MacsText macs = readMacsText(data);
    if (!macs.problem.empty())
        checkRefusal(macs.problem);
    for (const MacEntry& entry : macs.entries) {
        require(hostProblem(entry.pc).empty(), "an accepted PC name that the checks refuse");
        // Written out and read again, the address must be the same, or a line the tool writes
        // would name another machine.
        MacAddress again{};
        require(macProblem(macText(entry.mac), &again).empty() && again == entry.mac,
                "an accepted MAC that does not read back from its written form");
        // The lowest bit of the first byte marks a group: 01:... and ff:... have it, 02:... does
        // not.
        require(!(entry.mac[0] & 0x01), "a group address accepted as a PC's");
        require(entry.mac != MacAddress{}, "an all-zero MAC accepted");
        require(entry.line >= 1, "an entry without its line");
    }
    // The output of one compaction is the input of the next: it must come back unchanged, with
    // nothing dropped.
    const CompactedMacs once = compactMacsText(data);
    require(compactMacsText(once.text).text == once.text, "compacting twice changes the text");
    require(compactMacsText(once.text).dropped == 0, "compacting twice drops lines");
    // A NUL or a text over 1 MiB refuses the whole file; the rest is the
    // reader's to compare.
    if (data.find('\0') == std::string_view::npos && data.size() <= kMaxMacsBytes) {
        const MacsText after = readMacsText(once.text);
        require(after.problem.empty() == macs.problem.empty(),
                "compaction made a refused file accepted or the reverse");
        // Five entries of which two were dropped must leave three, so a line can neither vanish
        // uncounted nor appear.
        require(after.entries.size() + once.dropped == macs.entries.size(),
                "compaction dropped another line than a replaced learned one");
        // For each PC named before, the entry that macFor() picks must have the same address and
        // the same learned mark after. The pointers are tested before they are read.
        for (const MacEntry& entry : macs.entries) {
            const MacEntry* a = macFor(macs, entry.pc);
            const MacEntry* b = macFor(after, entry.pc);
            require(a && b && a->mac == b->mac && a->learned == b->learned,
                    "compaction changed the address that counts for a PC");
        }
    }
    return macs.problem.empty() ? Verdict::Accepted : Verdict::Refused;
}

namespace {

// Whether text holds line as a line of its own (CR and blanks at its end aside).
bool hasLine(std::string_view text, std::string_view line)
{
    for (const std::string& said : reportLines(text)) {
        if (said == line)
            return true;
    }
    return false;
}

std::size_t lineCount(std::string_view text)
{
    return reportLines(text).size();
}

// A line the tool makes of an answer: one line, clean, bounded, the PC first.
void checkOutcomeLine(const std::string& line, const char* rule)
{
    require(line.starts_with("lab07: "), rule);
    require(!contains(line, '\n') && clean(line) && line.size() <= kMaxLineBytes, rule);
}

ChildResult answer(std::string_view output, int exitCode)
{
    ChildResult child;
    child.started = true;
    child.exitCode = exitCode;
    child.output = std::string(output);
    return child;
}

Request lab07(Action action)
{
    Request request;
    request.action = action;
    request.host = "lab07";
    request.countdown = 300;
    return request;
}

// checkAnswer(), inUseAnswer() and relayAnswer() ask again with this token: a good result is then
// allowed only if the answer holds it, which shows that the token itself is compared.
const std::string kOtherToken = "fedcba9876543210fedcba9876543210";

} // namespace

Verdict checkAnswer(std::string_view data)
{
    const std::string token(kToken);
    const Request request = lab07(Action::Check);
    bool ready = false;
    // No prefix, sudo in two forms, and doas, which may not end in ready.
    const std::vector<std::vector<std::string>> prefixes{
        {}, {"sudo", "-n"}, {"sudo", "-n", "-u", "root"}, {"doas", "-n"}};
    // ssh's success, and another end chosen by the answer's length, so that
    // every end meets every answer's shape without all the work each time.
    const int ends[] = {1, 137, 255};
    for (const std::vector<std::string>& prefix : prefixes) {
        PcSettings settings;
        settings.sshPrefix = prefix;
        // Status 0 and one of the three: an answer of 7 bytes takes ends[7 % 3], which is 137.
        for (const int exitCode : {0, ends[data.size() % 3]}) {
            const Outcome outcome =
                sshCheckOutcome(request, settings, answer(data, exitCode), token);
            checkOutcomeLine(outcome.line, "a check's line is no clean line of its PC");
            require(outcome.status == kDone || outcome.status == kFailed ||
                        outcome.status == kNotReady || outcome.status == kUnproven,
                    "a check ends with a status a check does not give");
            if (outcome.status != kDone)
                continue;
            require(data.find("halvern-check " + token + " ") != std::string_view::npos,
                    "a check is ready without the call's token");
            require(prefix.empty() || prefix.front() == "sudo",
                    "a check through another prefix is ready");
            require(exitCode != 255, "a check is ready although ssh failed");
            require(
                sshCheckOutcome(request, settings, answer(data, exitCode), kOtherToken).status !=
                        kDone ||
                    data.find("halvern-check " + kOtherToken + " ") != std::string_view::npos,
                "a check is ready with a token that its answer does not hold");
            ready = true;
        }
    }
    // sudo's listing alone, as the check reads it.
    sudoRulesListed(data);
    // Their results are dropped: the calls are there so that a crash or a hang in them shows up on
    // raw input, without the mark and token in front.
    sudoPasswordFor(data, "/usr/sbin/shutdown -P -- +1");
    sudoPasswordFor(data, "/usr/sbin/shutdown -P -- +1", "operator");
    return ready ? Verdict::Accepted : Verdict::Refused;
}

Verdict inUseAnswer(std::string_view data)
{
    const std::string token(kToken);
    const bool ok = hasLine(data, "halvern-ok " + token);
    const bool skip = hasLine(data, "halvern-skip " + token);
    bool skipped = false;
    // The statuses stand for ssh ending well, a command that failed, and ssh itself failing.
    for (const int exitCode : {0, 1, 255}) {
        const Outcome outcome =
            sshOutcome(lab07(Action::PowerOff), answer(data, exitCode), 30, false, token, true);
        checkOutcomeLine(outcome.line, "a guarded power-off's line is no clean line of its PC");
        require(outcome.status == kDone || outcome.status == kFailed || outcome.status == kSkipped,
                "a guarded power-off ends with another status");
        require(outcome.status != kDone || ok, "accepted without the PC's acceptance");
        require(outcome.status != kSkipped || skip, "skipped without the guard's skip");
        // With a skip and no acceptance the result must be skipped for all three statuses, 255
        // included. An answer with both lines is left open.
        require(!skip || ok || outcome.status == kSkipped, "a skip turned into another outcome");
        skipped = skipped || outcome.status == kSkipped;
    }
    std::string who;
    require(!skippedInUse(data, kOtherToken, who) || hasLine(data, "halvern-skip " + kOtherToken),
            "a skip of a token that the answer does not hold");
    require(!inUseUnread(data, kOtherToken) || hasLine(data, "halvern-unread " + kOtherToken),
            "an unread report of a token that the answer does not hold");
    return skipped ? Verdict::Accepted : Verdict::Refused;
}

Verdict postponeAnswer(std::string_view data)
{
    const std::string report = postponedReport(data);
    if (!report.empty()) {
        constexpr std::string_view mark = "; Postponed by ";
        require(report.starts_with(mark), "a postponement that reads otherwise");
        // A view into report, which outlives it; the name is counted from its start, so until is
        // also the name's length.
        const std::string_view rest = std::string_view(report).substr(mark.size());
        const std::size_t until = rest.find(" until ");
        require(until != std::string_view::npos && until >= 1 && until <= 64,
                "a postponement without its name");
        // No blank is among these characters, so the first " until " found above is the end of the
        // name.
        for (const char c : rest.substr(0, until))
            require((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-',
                    "a postponement's name with another character");
        // 7 is the length of " until "; what is left must read like 22:15, five characters with
        // the colon in third place.
        const std::string_view time = rest.substr(until + 7);
        require(time.size() == 5 && time[2] == ':', "a postponement without its time");
    }
    // With a postponement of 15 and a message set, postponeReport() has an offer to report, and
    // one of three endings must come out for whatever text arrives.
    PcSettings settings;
    settings.postpone = 15;
    Request request = lab07(Action::PowerOff);
    request.hasMessage = true;
    request.message = "bye";
    const std::string offer = postponeReport(request, settings, data);
    require(offer == "; postponing offered" ||
                offer == "; postponing not offered: systemd-run missing on the PC" ||
                offer == "; postponing not offered: systemd-run failed on the PC",
            "an offer's end that reads otherwise");
    // Checks and power-offs add the postponement to their lines.
    const Outcome check =
        sshCheckOutcome(lab07(Action::Check), PcSettings(), answer(data, 0), std::string(kToken));
    checkOutcomeLine(check.line, "a check's line with a postponement is no clean line");
    return report.empty() ? Verdict::Refused : Verdict::Accepted;
}

Verdict noticeAnswer(std::string_view data)
{
    const std::size_t lines = lineCount(data);
    bool ended = false;
    // The same answer is read as a notice of a power-off and as one of a cancellation; one that
    // has a report in either reading counts as accepted.
    for (const bool abort : {false, true}) {
        const std::string report = noticeReport(data, abort);
        const std::string what = abort ? "; cancellation " : "; message ";
        require(report == "; no desktop session" || report.starts_with(what),
                "a notice's report that reads otherwise");
        if (report.find("no report from the PC") == std::string::npos)
            ended = true;
        // "shown in N desktop sessions, not in M": neither count beyond the lines.
        const std::size_t in = report.find(" in ");
        if (in != std::string::npos) {
            // in + 4 steps over " in ". "shown in 3 desktop sessions" gives 3, which needs at
            // least 3 lines in the answer; where no digits follow, strtoul() gives 0 and the rule
            // holds.
            const std::size_t shown = std::strtoul(report.c_str() + in + 4, nullptr, 10);
            require(shown <= lines, "more sessions than lines");
        }
        require(clean(report) && report.size() < 200, "a notice's report is no clean text");
    }
    // The bound is made of 2 for "; ", 15 for " sessions ended" and 6 for the digits of the count.
    const std::string logOff = logOffReport(data);
    require(logOff.empty() || logOff == "; no user session" ||
                (logOff.starts_with("; ") &&
                 (logOff.ends_with(" session ended") || logOff.ends_with(" sessions ended")) &&
                 logOff.size() <= 2 + 6 + 15),
            "a log off's report that reads otherwise");
    for (const char c : logOff)
        require(c != '\x1b' && c >= ' ', "a log off's report with a control");
    // The notices' report in a power-off's line.
    const Outcome outcome =
        sshOutcome(lab07(Action::LogOff), answer(data, 0), 30, true, std::string(kToken));
    checkOutcomeLine(outcome.line, "a log off's line is no clean line of its PC");
    return ended ? Verdict::Accepted : Verdict::Refused;
}

Verdict relayAnswer(std::string_view data)
{
    const std::string token(kToken);
    bool sent = false;
    for (const int exitCode : {0, 1, 255}) {
        const WayResult result = relayResult("lab-gw", answer(data, exitCode), 3, 30, token);
        require(result.sent == (result.status == 0), "a relay's result disagrees with itself");
        require(!result.sent || exitCode == 0, "sent although ssh failed");
        require(!result.sent ||
                    data.find("halvern-relay " + token + " sent ") != std::string_view::npos,
                "sent without the call's report");
        require(!contains(result.what, '\n') && clean(result.what) && result.what.size() <= 512,
                "a relay's words are no clean text");
        require(!relayResult("lab-gw", answer(data, exitCode), 3, 30, kOtherToken).sent ||
                    data.find("halvern-relay " + kOtherToken + " sent ") != std::string_view::npos,
                "sent with a token that the answer does not hold");
        sent = sent || result.sent;
        // The result goes on through sentOutcome(), so the words of the relay are checked in the
        // finished line as well.
        Request request = lab07(Action::Wake);
        PlannedWay way;
        way.way = WakeWay::Relay;
        way.address = "lab-gw";
        way.text = "relay lab-gw";
        const Outcome outcome = sentOutcome(request, PcSettings(), way, result);
        checkOutcomeLine(outcome.line, "a relay's line is no clean line of its PC");
    }
    return sent ? Verdict::Accepted : Verdict::Refused;
}

// Each reader expects another form of text, yet all get the same bytes, and what one makes of them
// by chance must still be a usable value. The verdict follows reportedMac() alone.
Verdict macAnswer(std::string_view data)
{
    const auto accepted = [](const MacAddress& mac) {
        MacAddress again{};
        require(macProblem(macText(mac), &again).empty() && again == mac,
                "a MAC read that the checks refuse");
        require(!(mac[0] & 0x01) && mac != MacAddress{}, "a MAC read that no PC has");
    };
    const auto net = [](const Ipv4Net& read) {
        require(ipv4NetProblem(ipv4NetText(read)).empty(),
                "an address read that the checks refuse");
    };
    const std::optional<MacAddress> mac = reportedMac(data);
    if (mac)
        accepted(*mac);
    if (const std::optional<Ipv4Net> reported = reportedNet(data))
        net(*reported);
    if (const std::optional<Ipv4Net> listed = interfaceNet(data, "eth0"))
        net(*listed);
    // A fixed address from the range kept for documentation, given to neighbourMac() as the one to
    // look up.
    in_addr address{};
    inet_pton(AF_INET, "192.0.2.17", &address);
    if (const std::optional<MacAddress> neighbour = neighbourMac(data, address))
        accepted(*neighbour);
    const SshTarget target = sshTarget(data);
    require(!contains(target.hostName, '\n') && !contains(target.hostName, ' '),
            "a host name of ssh -G with a blank or a line break");
    return mac ? Verdict::Accepted : Verdict::Refused;
}

} // namespace poweroff::fuzz
