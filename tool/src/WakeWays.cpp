// Where each way sends, the relay's script, and the ways in turn.
#include "WakeWays.h"

#include "MacLearning.h"
#include "WakeOnLan.h"
#include "poweroff/InputChecks.h"
#include "poweroff/Ipv4Net.h"
#include "poweroff/ResultsLog.h"

#include <algorithm>

namespace poweroff {

namespace {

// Runs on the relay with TOKEN MAC COUNT GAP PORT; it only sends, and
// always ends with one "halvern-relay TOKEN" line. Each tool sends one
// packet a call; the gap is best effort, as not every sleep takes fractions.
const char* const kRelayScript =
    "tok=$1 m=$2 n=$3 g=$4 p=$5; "
    "if command -v wakeonlan >/dev/null 2>&1; then t=wakeonlan; "
    "elif command -v etherwake >/dev/null 2>&1; then t=etherwake; "
    "elif command -v python3 >/dev/null 2>&1; then t=python3; "
    "else echo \"halvern-relay $tok none\"; exit 0; fi; "
    "i=0; while [ $i -lt \"$n\" ]; do "
    "if [ $i -gt 0 ]; then sleep \"$g\" 2>/dev/null || :; fi; "
    "case $t in "
    "wakeonlan) wakeonlan -p \"$p\" \"$m\" >/dev/null ;; "
    "etherwake) etherwake -b \"$m\" ;; "
    "python3) python3 -c 'import socket,sys; s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM); "
    "s.setsockopt(socket.SOL_SOCKET,socket.SO_BROADCAST,1); "
    "s.sendto(b\"\\xff\"*6+bytes.fromhex(sys.argv[1].replace(\":\",\"\"))*16,"
    "(\"255.255.255.255\",int(sys.argv[2])))' \"$m\" \"$p\" ;; "
    "esac || { echo \"halvern-relay $tok failed $t\"; exit 0; }; "
    "i=$((i+1)); done; echo \"halvern-relay $tok sent $t\"";

// Adding 1000 to the remainder and dropping the leading 1 keeps the zeros after the point: 1500 ms
// becomes "1.500", and 50 ms gives 1050, so "050" and "0.050" rather than "0.50". It counts on a
// gap that is not negative.
std::string gapSeconds(int milliseconds)
{
    std::string text = std::to_string(milliseconds / 1000) + ".";
    const std::string rest = std::to_string(1000 + milliseconds % 1000).substr(1);
    return text + rest;
}

} // namespace

namespace {

// Walks wolMethods in order and stops at the first way that cannot be used. The plan then holds a
// problem and possibly the ways accepted before it, so callers go through planWake(), which drops
// those.
WakePlan planWays(const PcSettings& settings, const std::string& host, const MacEntry& entry)
{
    WakePlan plan;
    std::optional<Ipv4Net> subnet;
    if (!settings.wolSubnet.empty()) {
        Ipv4Net net;
        // A wolSubnet that does not parse leaves subnet empty, and the cases below then act as if
        // none were set.
        if (ipv4NetProblem(settings.wolSubnet, &net).empty())
            subnet = net;
    }
    for (const WakeWay way : settings.wolMethods) {
        PlannedWay planned;
        planned.way = way;
        switch (way) {
        case WakeWay::Broadcast:
            planned.address = settings.wolBroadcast;
            planned.text = "broadcast to " + planned.address;
            break;
        case WakeWay::Directed: {
            // The configured subnet wins over the learned one, which serves only when subnet is
            // empty.
            const std::optional<Ipv4Net> net = subnet ? subnet : entry.net;
            if (!net) {
                plan.problem = "wol-method directed needs the PC's subnet: set wol-subnet, or "
                               "power the PC off once over ssh to learn it";
                return plan;
            }
            planned.address = ipv4Text(subnetBroadcast(*net));
            planned.text = "directed broadcast to " + planned.address;
            break;
        }
        case WakeWay::Unicast: {
            std::optional<std::uint32_t> address;
            // The learned address comes first, and the name is resolved only when nothing was
            // learned. Of several resolved addresses the first is taken. ntohl() puts it in host
            // byte order, which the numeric comparisons below need.
            if (entry.net)
                address = entry.net->address;
            else if (const std::vector<in_addr> found = ipv4Addresses(host); !found.empty())
                address = ntohl(found.front().s_addr);
            if (!address) {
                plan.problem = "wol-method unicast needs the PC's address: power the PC off "
                               "once over ssh to learn it, or give it in macs.ini";
                return plan;
            }
            if (subnet && !inSubnet(*subnet, *address)) {
                plan.problem = "wol-method unicast: the PC's address " + ipv4Text(*address) +
                               " is outside wol-subnet " + settings.wolSubnet;
                return plan;
            }
            // Without a configured subnet the prefix of 32 only fills the field, as the broadcast
            // test below runs only when subnet is set.
            const Ipv4Net own{*address, subnet ? subnet->prefix : 32};
            if (*address >= 0xE0000000u || (subnet && *address == subnetBroadcast(own))) {
                plan.problem =
                    "wol-method unicast: " + ipv4Text(*address) + " is not the address of one PC";
                return plan;
            }
            planned.address = ipv4Text(*address);
            planned.text = "unicast to " + planned.address;
            break;
        }
        case WakeWay::Relay:
            if (settings.wolRelay.empty()) {
                plan.problem = "wol-method relay needs wol-relay = HOST, an awake machine on "
                               "the PC's subnet";
                return plan;
            }
            // The relay is reached with this PC's ssh settings, so a problem in them stops the
            // plan here, before any way has sent a packet.
            if (const std::string problem = sshSettingsProblem(settings); !problem.empty()) {
                plan.problem = "wol-relay: " + problem;
                return plan;
            }
            planned.address = settings.wolRelay;
            planned.text = "relay " + settings.wolRelay;
            break;
        }
        // Reached only when the case above filled in address and text; each problem returns before
        // it.
        plan.ways.push_back(planned);
    }
    return plan;
}

} // namespace

WakePlan planWake(const PcSettings& settings, const std::string& host, const MacEntry& entry)
{
    WakePlan plan = planWays(settings, host, entry);
    // Keeps the rule that a plan with a problem has no ways, even when the third way failed after
    // two good ones.
    if (!plan.problem.empty())
        plan.ways.clear();
    return plan;
}

std::string relayScript()
{
    return kRelayScript;
}

std::vector<std::string> relayCommand(const PcSettings& settings, const std::string& relay,
                                      const MacAddress& mac, const std::string& token)
{
    // BatchMode makes ssh fail instead of asking for a password, which nobody could answer here
    // and which would use up the time limit.
    std::vector<std::string> argv{
        "ssh",           "-T", "-o",
        "BatchMode=yes", "-o", "ConnectTimeout=" + std::to_string(settings.sshConnectTimeout)};
    appendSshTarget(argv, relay, settings);
    // ssh hands the remote side one string that a shell there splits again, so each word is quoted
    // by itself and joined with spaces. The word "sh" after the script becomes $0, which makes the
    // token $1, the MAC $2, and so on as the script reads them; a change of order must be made in
    // both places.
    std::string remote;
    for (const std::string& word :
         {std::string("/bin/sh"), std::string("-c"), std::string(kRelayScript), std::string("sh"),
          token, macText(mac), std::to_string(settings.wolCount), gapSeconds(settings.wolGap),
          std::to_string(settings.wolPort)}) {
        if (!remote.empty())
            remote += ' ';
        remote += shellQuote(word);
    }
    argv.push_back(remote);
    return argv;
}

// Failures of ssh itself are settled first, then the output is read line by line and the first
// valid report decides. count is used only for the text: the relay does not report how many
// packets it sent.
WayResult relayResult(const std::string& relay, const ChildResult& child, int count, int timeLimit,
                      const std::string& token)
{
    WayResult result;
    const std::string name = "relay " + relay;
    if (!child.started) {
        result.what = "could not start ssh: " + child.startError;
        return result;
    }
    if (child.timedOut) {
        result.what = name + " not reachable: no answer within " + std::to_string(timeLimit) +
                      " s, ssh stopped";
        return result;
    }
    // Only this call's report counts; the rest is what the relay said.
    const std::string mark = "halvern-relay " + token + " ";
    std::string said;
    for (const std::string_view line : splitLines(child.output)) {
        const std::string_view text = trimmed(line);
        // An empty token never matches, so no output can then pass for a report. A line without
        // this call's mark gives an empty report and fails the tests below.
        const std::string_view report = !token.empty() && text.starts_with(mark)
                                            ? text.substr(mark.size())
                                            : std::string_view();
        if (report == "none") {
            result.what = name + " has no way to send wake-up packets";
            return result;
        }
        // The relay's script names one of its three tools.
        constexpr std::string_view sent = "sent ";
        constexpr std::string_view failed = "failed ";
        const auto tool = [](std::string_view word) {
            return word == "wakeonlan" || word == "etherwake" || word == "python3";
        };
        // A "sent" report with a nonzero exit code does not count; the loop goes on and the result
        // ends as a failure below.
        if (report.starts_with(sent) && tool(report.substr(sent.size())) && child.exitCode == 0) {
            result.sent = true;
            result.status = 0;
            result.what = packets(count) + " with " + std::string(report.substr(sent.size()));
            return result;
        }
        // The script exits with 0 after a failed tool, so this report and not the exit code tells
        // of it. The reason given is what the relay printed before this line.
        if (report.starts_with(failed) && tool(report.substr(failed.size()))) {
            result.what = name + ": " + std::string(report.substr(failed.size())) + " failed" +
                          (said.empty() ? "" : ": " + cleanLine(said, 200));
            return result;
        }
        // Collects the relay's other lines, joined with " / ", for the failure texts. Nothing more
        // is added once the text is past 200 characters, which bounds it however many lines come.
        if (!text.empty() && !text.starts_with("halvern-") && said.size() <= 200)
            said = said.empty() ? std::string(text) : said + " / " + std::string(text);
    }
    // No report was accepted. ssh exits with 255 for its own errors, such as a refused connection,
    // and otherwise with the remote command's status. Exit code 0 and no output gives "relay
    // lab-gw failed: ssh ended with status 0".
    result.what = name + (child.exitCode == 255 ? " not reachable" : " failed") +
                  (said.empty() ? ": ssh ended with status " + std::to_string(child.exitCode)
                                : ": " + cleanLine(said, 200));
    return result;
}

WayResult sendWay(const PcSettings& settings, const PlannedWay& way, const MacAddress& mac)
{
    if (way.way == WakeWay::Relay) {
        // As the acceptance of a power-off, the relay's report is bound to
        // this one call.
        const std::string token = newReportToken();
        if (token.empty()) {
            WayResult none;
            none.what = "no random bytes for the report token";
            return none;
        }
        // The time limit covers the whole ssh call: connecting, the packets and the gaps between
        // them.
        const ChildResult child = runChild(relayCommand(settings, way.address, mac, token),
                                           std::chrono::seconds(settings.timeLimit));
        return relayResult(way.address, child, settings.wolCount, settings.timeLimit, token);
    }
    // Broadcast, directed and unicast differ only in the address planned for them. Status 2, for
    // settings that cannot be used, is passed on as it is.
    const PacketsSent sent = sendMagicPackets(settings, way.address, mac);
    WayResult result;
    result.status = sent.status;
    result.sent = sent.status == 0;
    result.what = result.sent ? packets(settings.wolCount) : sent.problem;
    return result;
}

Outcome sentOutcome(const Request& request, const PcSettings& settings, const PlannedWay& way,
                    const WayResult& result)
{
    Outcome outcome;
    outcome.status = result.status;
    if (!result.sent) {
        outcome.line = request.host +
                       (result.status == 2 ? ": settings refused: " : ": wake-up not sent: ") +
                       (way.way == WakeWay::Broadcast || way.way == WakeWay::Relay
                            ? result.what
                            : way.text + ": " + result.what);
        return outcome;
    }
    // wokeDetail() takes these lines apart again by their fixed words, so a change of wording here
    // needs the same change there.
    if (way.way == WakeWay::Broadcast)
        outcome.line = request.host + ": wake-up sent (" + wakeTarget(settings) + ")";
    else if (way.way == WakeWay::Relay)
        outcome.line = request.host + ": wake-up sent (" + way.text + ": " + result.what + ")";
    else
        outcome.line = request.host + ": wake-up sent (" + way.text + ": " + result.what + " to " +
                       way.address + ":" + std::to_string(settings.wolPort) + ")";
    return outcome;
}

// Turns a line of sentOutcome() into the wording wakeInTurn() uses for a PC that woke: "lab07:
// wake-up sent (relay lab-gw: 3 packets with wakeonlan)" becomes "woke after relay lab-gw". A line
// of another form gives an empty string.
std::string wokeDetail(std::string_view line)
{
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos)
        return {};
    const std::string_view rest = line.substr(colon + 2);
    if (rest.starts_with("woke after "))
        return std::string(rest);
    constexpr std::string_view sent = "wake-up sent (";
    if (!rest.starts_with(sent) || !rest.ends_with(")"))
        return {};
    const std::string_view inside = rest.substr(sent.size(), rest.size() - sent.size() - 1);
    const std::size_t to = inside.find(" to ");
    const std::size_t packetWord = inside.find(" packet");
    if (inside.starts_with("relay ")) {
        const std::size_t end = inside.find(": ");
        return end == std::string_view::npos ? std::string()
                                             : "woke after " + std::string(inside.substr(0, end));
    }
    if (inside.starts_with("directed broadcast to ") || inside.starts_with("unicast to ")) {
        // "directed broadcast to 10.1.2.255: 3 packets to 10.1.2.255:9"
        const std::size_t end = inside.find(": ");
        const std::size_t count = end == std::string_view::npos ? end : inside.find(" to ", end);
        if (count == std::string_view::npos)
            return {};
        return "woke after " + std::string(inside.substr(0, end)) + " (" +
               std::string(inside.substr(end + 2, count - end - 2)) + ")";
    }
    // The broadcast: "3 packets to 255.255.255.255:9[ on eth0]"
    if (to == std::string_view::npos || packetWord == std::string_view::npos || packetWord > to)
        return {};
    // Skips the four characters of " to " and cuts at the colon, which drops the port and an
    // interface name after it.
    std::string_view address = inside.substr(to + 4);
    address = address.substr(0, address.find(':'));
    return "woke after broadcast to " + std::string(address) + " (" +
           std::string(inside.substr(0, to)) + ")";
}

Outcome wakeInTurn(const Request& request, const std::vector<PlannedWay>& ways, int waitSeconds,
                   const WakeSteps& steps, int checkSeconds)
{
    Outcome outcome;
    // Also guards the division by the number of ways below.
    if (ways.empty()) {
        outcome.line = request.host + ": did not wake: no way to send wake-up packets";
        return outcome;
    }
    // 100 s for two ways gives each 50 s. A share is at least 1 s, so three ways with 2 s to wait
    // take up to 3 s.
    const int share = std::max(1, waitSeconds / int(ways.size()));
    // Rounds up: a share of 50 s with checkSeconds 15 makes 64 / 15 = 4 checks, after pauses of
    // 12, 12, 12 and 14 s. checkSeconds must be above zero.
    const int checks = std::max(1, (share + checkSeconds - 1) / checkSeconds);
    std::string tried;
    for (const PlannedWay& way : ways) {
        const WayResult result = steps.send(way);
        std::string what = result.what;
        // A way that sent nothing is not waited for; the next one starts at once, and the unused
        // share is not handed on.
        if (result.sent) {
            int waited = 0;
            for (int i = 0; i < checks; ++i) {
                // The last check falls at the end of the share.
                const int pause = i + 1 == checks ? share - waited : share / checks;
                steps.sleep(pause);
                waited += pause;
                if (steps.awake()) {
                    outcome.status = 0;
                    outcome.line = request.host + ": woke after " + way.text +
                                   (way.way == WakeWay::Relay ? "" : " (" + result.what + ")");
                    return outcome;
                }
            }
            what += ", no answer in " + std::to_string(share) + " s";
        }
        if (!tried.empty())
            tried += "; ";
        // "relay lab-gw has no way ..." names its way already.
        tried += what.starts_with(way.text) ? what : way.text + ": " + what;
    }
    outcome.line = request.host + ": did not wake: " + tried;
    return outcome;
}

} // namespace poweroff
