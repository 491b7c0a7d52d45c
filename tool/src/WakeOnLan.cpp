// A UDP socket that may send to a broadcast address, and the packets paced
// on the monotonic clock.
#include "WakeOnLan.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace poweroff {

namespace {

// Moves when forward and keeps tv_nsec below one second, as clock_nanosleep refuses a larger
// value. The part of ms below a second adds at most 999 ms, so a single carry is enough: 1500 ms
// on 10.7 s first gives 11 s and 1,200,000,000 ns, then 12.2 s.
void addMilliseconds(timespec& when, int ms)
{
    when.tv_sec += ms / 1000;
    when.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000L;
    if (when.tv_nsec >= 1'000'000'000L) {
        when.tv_sec += 1;
        when.tv_nsec -= 1'000'000'000L;
    }
}

} // namespace

std::string packets(int count)
{
    return std::to_string(count) + (count == 1 ? " packet" : " packets");
}

// Six bytes of 0xFF, then the MAC address 16 times, 102 bytes in all. Copy k starts at 6 + k * 6,
// so the second one (k = 1) begins at byte 12 and the last byte written is 101.
MagicPacket magicPacket(const MacAddress& mac)
{
    MagicPacket packet{};
    for (std::size_t i = 0; i < 6; ++i)
        packet[i] = 0xFF;
    for (std::size_t k = 0; k < 16; ++k) {
        for (std::size_t i = 0; i < mac.size(); ++i)
            packet[6 + k * 6 + i] = mac[i];
    }
    return packet;
}

// An empty result means no problem: either no interface is set, or the system knows the one that
// is.
std::string wakeInterfaceProblem(const PcSettings& settings)
{
    if (settings.wolInterface.empty() || if_nametoindex(settings.wolInterface.c_str()) != 0)
        return {};
    return "wol-interface " + settings.wolInterface + ": no such interface on this machine";
}

std::string wakeTarget(const PcSettings& settings)
{
    std::string text = packets(settings.wolCount) + " to " + settings.wolBroadcast + ":" +
                       std::to_string(settings.wolPort);
    if (!settings.wolInterface.empty())
        text += " on " + settings.wolInterface;
    return text;
}

// The status tells whose problem it is: 2 for settings that cannot be used, 1 for a failure of the
// socket or of sending, 0 once every packet went out. It starts at 1, so the failures below that
// set only a problem text already carry the right status.
PacketsSent sendMagicPackets(const PcSettings& settings, const std::string& address,
                             const MacAddress& mac)
{
    PacketsSent result;
    result.status = 1;
    if (const std::string problem = wakeInterfaceProblem(settings); !problem.empty()) {
        result.status = 2;
        result.problem = problem;
        return result;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(settings.wolPort));
    // inet_pton takes only a numeric IPv4 address; a host name ends here, as nothing looks it up.
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
        result.status = 2;
        result.problem = address + " is not an IPv4 address";
        return result;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        result.problem = std::string("no UDP socket: ") + std::strerror(errno);
        return result;
    }
    // Closes the socket on every return from here on, the early ones included.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    // Without this option the kernel refuses to send to a broadcast address.
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        result.problem = std::string("SO_BROADCAST: ") + std::strerror(errno);
        return result;
    }
    // Bound to the device, the packets leave through that interface whatever route the system
    // would choose for the address.
    if (!settings.wolInterface.empty() &&
        setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, settings.wolInterface.c_str(),
                   static_cast<socklen_t>(settings.wolInterface.size())) != 0) {
        // Kept at once, since building the text below may change errno.
        const int error = errno;
        result.status = 2;
        result.problem = "wol-interface " + settings.wolInterface +
                         ": cannot bind to it: " + std::strerror(error) +
                         (error == EPERM ? " (it takes root or CAP_NET_RAW)" : "");
        return result;
    }
    const MagicPacket packet = magicPacket(mac);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int sent = 0; sent < settings.wolCount; ++sent) {
        if (sent > 0) {
            // From the start of the previous packet, so that the gap is never
            // shorter than wol-gap; a signal does not cut it short.
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
            }
        }
        // The next deadline counts from the clock as read now, not from the old deadline, so a
        // late wake-up moves the later packets back instead of bunching them. With a gap of 100
        // ms, a second packet sent at 130 ms puts the third at 230 ms, not 200.
        clock_gettime(CLOCK_MONOTONIC, &next);
        addMilliseconds(next, settings.wolGap);
        ssize_t n;
        // A signal that interrupts the call before anything was sent only repeats it, and the
        // packet is not counted twice.
        do {
            n = sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
        } while (n < 0 && errno == EINTR);
        // The first failure ends the run. Packets sent before it cannot be taken back, so the text
        // says how many went out.
        if (n != static_cast<ssize_t>(packet.size())) {
            const std::string why = n < 0 ? std::strerror(errno) : "short send";
            result.problem = address + ":" + std::to_string(settings.wolPort) + ": " + why +
                             (sent > 0 ? " (after " + packets(sent) + ")" : "");
            return result;
        }
    }
    result.status = 0;
    return result;
}

// Status 2 comes from the interface or from the address. An interface problem already starts with
// the setting's name and is passed on as it is; the address problem is reworded so that it names
// wol-broadcast, the setting to correct.
Outcome wakeOutcome(const Request& request, const PcSettings& settings, const MacAddress& mac)
{
    Outcome outcome;
    const PacketsSent sent = sendMagicPackets(settings, settings.wolBroadcast, mac);
    outcome.status = sent.status;
    if (sent.status == 0)
        outcome.line = request.host + ": wake-up sent (" + wakeTarget(settings) + ")";
    else if (sent.status == 2)
        outcome.line = request.host + ": settings refused: " +
                       (sent.problem.find("wol-interface") == 0
                            ? sent.problem
                            : std::string("wol-broadcast must be an IPv4 address"));
    else
        outcome.line = request.host + ": wake-up not sent: " + sent.problem;
    return outcome;
}

// Only the interface is looked up here. sendMagicPackets is not called, so a missing right to bind
// to the interface does not show in a dry run.
Outcome wakeDryRunOutcome(const Request& request, const PcSettings& settings)
{
    Outcome outcome;
    if (const std::string problem = wakeInterfaceProblem(settings); !problem.empty()) {
        outcome.status = 2;
        outcome.line = request.host + ": settings refused: " + problem;
        return outcome;
    }
    outcome.status = 0;
    outcome.line = request.host + ": wake-up (" + wakeTarget(settings) +
                   ") recorded (dry run, nothing contacted)";
    return outcome;
}

} // namespace poweroff
