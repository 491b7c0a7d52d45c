// Reads the tool's command line strictly: anything but its forms is refused.
#include "Arguments.h"

#include "poweroff/InputChecks.h"

namespace poweroff {

namespace {

// Every refusal is built here, so Kind::Refused never comes without a problem text. The host stays
// empty until the PC name has passed its check.
ParsedArguments refused(std::string problem, std::string host = {})
{
    ParsedArguments parsed;
    parsed.kind = ParsedArguments::Kind::Refused;
    parsed.problem = std::move(problem);
    parsed.host = std::move(host);
    return parsed;
}

// The switch named in a refusal, shown only when it is harmless to print.
std::string shown(std::string_view argument)
{
    // Only printable ASCII without blanks is quoted, at most 16 characters of it. Anything longer
    // or with other bytes becomes the bare word "argument", so a refusal stays one short line.
    if (argument.size() <= 16) {
        bool plain = true;
        for (const unsigned char c : argument)
            plain = plain && c > 0x20 && c < 0x7F;
        if (plain)
            return "'" + std::string(argument) + "'";
    }
    return "argument";
}

} // namespace

bool timedAction(Action action)
{
    return action == Action::PowerOff || action == Action::Restart || action == Action::Sleep ||
           action == Action::LogOff;
}

ParsedArguments parseArguments(const std::vector<std::string_view>& arguments)
{
    // Help counts only when it stands alone; "-h" before a PC name ends in the loop below as an
    // unknown switch.
    if (arguments.size() == 1 && arguments[0] == "-h") {
        ParsedArguments parsed;
        parsed.kind = ParsedArguments::Kind::Help;
        return parsed;
    }
    // Must come before arguments.back(), which is undefined on an empty vector.
    if (arguments.empty())
        return refused("no arguments");

    // The PC comes last, as \\NAME.
    const std::string_view target = arguments.back();
    // The C++ literal is two backslash characters, which substr(2) then takes off. A bare "\\\\"
    // passes here with an empty name, which is left to hostProblem().
    if (target.size() < 2 || target.substr(0, 2) != "\\\\")
        return refused("the last argument must name the PC as \\\\NAME");
    const std::string_view host = target.substr(2);
    // The name is checked before any switch, so every later refusal can carry request.host for the
    // results line.
    if (const InputProblem problem = hostProblem(host))
        return refused(problem.text());

    Request request;
    request.host = std::string(host);
    bool abort = false, check = false, wake = false, force = false, powerOff = false,
         countdown = false;
    // -k, -r, -s or -l: which timed action, one of them at most.
    std::string_view timedSwitch;
    // Stops before the last argument, which is the PC. The branches for -t and -m move i on past
    // their value, so a value is never read as a switch.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        // Each switch is taken only while its flag is unset. A repeat fails this condition and
        // falls through the chain to the "given twice" branch.
        if (a == "-a" && !abort) {
            abort = true;
        } else if (a == "-c" && !check) {
            check = true;
        } else if (a == "-w" && !wake) {
            wake = true;
        } else if (a == "-f" && !force) {
            force = true;
        } else if ((a == "-k" || a == "-r" || a == "-s" || a == "-l") && !powerOff) {
            // The one flag covers all four timed switches; timedSwitch keeps which one came, for
            // the conflict message and for the check of the order after the loop.
            powerOff = true;
            timedSwitch = a;
            request.action = a == "-k"   ? Action::PowerOff
                             : a == "-r" ? Action::Restart
                             : a == "-s" ? Action::Sleep
                                         : Action::LogOff;
        } else if (a == "-t" && !countdown) {
            // The value must lie before the PC name. In "-f -k -t \\PC" i is 2 and the size 4, so
            // 2 + 2 >= 4 refuses it instead of taking the PC as the count.
            if (i + 2 >= arguments.size())
                return refused("-t needs a count of seconds", request.host);
            // The upper limit is written out again in the message and in usageText(), so a change
            // to kMaxCountdown must be made in those places too.
            if (!readDecimal(arguments[++i], 0, kMaxCountdown, request.countdown))
                return refused("-t needs a count of seconds from 0 to 315360000", request.host);
            countdown = true;
        } else if (a == "-m" && !request.hasMessage) {
            if (i + 2 >= arguments.size())
                return refused("-m needs a message", request.host);
            // Taken whole whatever it starts with: after -m, the text "-a" is a message and not an
            // abort.
            const std::string_view message = arguments[++i];
            if (const InputProblem problem = messageProblem(message))
                return refused(problem.text(), request.host);
            request.hasMessage = true;
            request.message = std::string(message);
        } else if ((a == "-k" || a == "-r" || a == "-s" || a == "-l") && a != timedSwitch) {
            return refused(shown(a) + " with " + shown(timedSwitch) + ": one action at most",
                           request.host);
        } else if (a == "-a" || a == "-c" || a == "-w" || a == "-f" || a == "-k" || a == "-r" ||
                   a == "-s" || a == "-l" || a == "-t" || a == "-m") {
            // Every switch listed here was accepted once before, or its own branch above would
            // have taken it. A new switch has to be added to this list as well, or its repeat
            // would be called unknown.
            return refused(shown(a) + " given twice", request.host);
        } else if (!a.empty() && a.front() == '-') {
            return refused("unknown switch " + shown(a), request.host);
        } else {
            // Words without a dash end here, such as the 70 in "-f -k -t 60 70 \\PC".
            return refused("unexpected " + shown(a), request.host);
        }
    }

    // Tested first, so "-a -w" is reported as a fault of -w, whichever came first.
    if (wake) {
        if (abort || check || force || powerOff || countdown || request.hasMessage)
            return refused("-w takes no other switch", request.host);
        request.action = Action::Wake;
    } else if (check) {
        if (abort || force || powerOff || countdown || request.hasMessage)
            return refused("-c takes no other switch", request.host);
        request.action = Action::Check;
    } else if (abort) {
        if (force || powerOff || countdown || request.hasMessage)
            return refused("-a takes no other switch", request.host);
        request.action = Action::Abort;
    } else {
        // Once all three are present there are at least five arguments with the count and the PC,
        // so indexes 0 to 2 below exist. With a message there are seven: in "-f -k -t 60 -m Bye
        // \\PC" the count is at 3 and -m at 4.
        if (!force || !powerOff || !countdown)
            return refused("power off needs -f -k -t SECONDS", request.host);
        // Only the forms -f -k -t SECONDS [-m MESSAGE] \\PC, in this order
        // (-r, -s or -l in place of -k).
        if (arguments[0] != "-f" || arguments[1] != timedSwitch || arguments[2] != "-t" ||
            (request.hasMessage && arguments[4] != "-m"))
            return refused("the switches must come as -f -k -t SECONDS [-m MESSAGE]", request.host);
    }

    ParsedArguments parsed;
    parsed.kind = ParsedArguments::Kind::Run;
    // Copied before request is moved from on the next line; the other way round the name could be
    // lost.
    parsed.host = request.host;
    parsed.request = std::move(request);
    return parsed;
}

std::string usageText()
{
    // In this literal "\\\\" prints as two backslashes, the form in which parseArguments() expects
    // the PC.
    return "usage: poweroff -a \\\\PC                          abort the pending shutdown of PC\n"
           "       poweroff -c \\\\PC                          check, changing nothing, that PC\n"
           "                                                 may be powered off\n"
           "       poweroff -w \\\\PC                          wake PC up: Wake-on-LAN packets to\n"
           "                                                 its MAC address from macs.ini\n"
           "       poweroff -f -k -t SECONDS \\\\PC            power PC off after SECONDS\n"
           "       poweroff -f -k -t SECONDS -m MESSAGE \\\\PC  the same, showing MESSAGE\n"
           "       poweroff -f -r|-s|-l -t SECONDS [-m MESSAGE] \\\\PC\n"
           "                                                 restart, sleep (suspend) or log\n"
           "                                                 off every user session in its place\n"
           "       poweroff -h                               this text\n"
           "SECONDS is 0 to 315360000. The ssh transport rounds it up to whole minutes;\n"
           "the rpc transport sends 1 for 0, since Samba's net cannot send 0.\n"
           "PC: 1 to 255 letters, digits, '.', '-', '_' or ':', not starting with '-'.\n"
           "MESSAGE: at most 512 characters, no line break or other control\n"
           "character, no double quote.\n"
           "Settings: poweroff.ini beside this program; results: poweroff.log there;\n"
           "MAC addresses: macs.ini there, learned at each accepted power-off.\n"
           "Exit status: 0 the PC accepted (-c: a power-off would be accepted now),\n"
           "1 refused, not reachable, login refused or timed out, 2 input or settings\n"
           "refused (nothing contacted); -c also: 3 logged in, but a power-off would\n"
           "be refused, 4 logged in, but whether a power-off would be accepted cannot\n"
           "be proven; 5 the PC is in use and was left on (skip-in-use).\n";
}

} // namespace poweroff
