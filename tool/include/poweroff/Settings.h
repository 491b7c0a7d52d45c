// The tool's own settings file poweroff.ini: defaults first, then [glob]
// sections whose keys override them for the PCs they match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

enum class Transport { Ssh, Rpc, DryRun };

// Who acts on the PC in a run: its own tool, one PC after the other, or
// Ansible, one ansible-playbook call for every such PC of the run. The tool
// itself only reads the engine keys.
enum class Engine { Tool, Ansible };

// How the wake-up packets reach a PC: the broadcast of this machine's own
// subnet (wol-broadcast), the broadcast of the PC's subnet, the PC's own
// address, or an awake machine on its subnet reached over ssh.
enum class WakeWay { Broadcast, Directed, Unicast, Relay };

// The settings that hold for one PC. Paths are absolute once resolved.
struct PcSettings {
    Transport transport = Transport::Ssh;
    int timeLimit = 30; // seconds before the transport's child is killed
    std::string log = "poweroff.log";

    std::string sshConfig;              // -F file, empty: the client's own
    std::string sshUser;                // -l user, empty: the client's choice
    std::vector<std::string> sshPrefix; // words put before the remote shutdown, e.g. sudo -n
    int sshConnectTimeout = 10;
    bool sshNotify = true; // a message is also shown on the PC's desktops
    // The people at the PCs (ssh): a PC with a user session active or idle
    // for less than inUseIdle minutes is left on; with postpone minutes, the
    // notice lets the user move the power-off that far, postponeMax times.
    bool skipInUse = false;
    int inUseIdle = 30;
    int postpone = 0;
    int postponeMax = 1;

    std::string rpcAuth; // authentication file (-A), never the secret itself
    bool rpcKerberos = false;
    std::string rpcAddress; // -I, empty: the PC name is resolved by net
    int rpcPort = 0;        // -p, 0: net's default

    // Wake-on-LAN: where the magic packets go, and how many.
    std::string wolBroadcast = "255.255.255.255"; // an IPv4 address
    int wolPort = 9;
    std::string wolInterface; // empty: the route decides
    int wolCount = 3;
    int wolGap = 100;  // milliseconds between two packets
    int wolWait = 180; // seconds the program checks a woken PC for before it gives up
    // After an accepted power-off, the PC's MAC address is kept in macs.ini.
    bool wolLearn = true;
    std::string wolNeighbourTable = "/proc/net/arp";
    // The ways tried in order until the PC is awake, each given its share of
    // wol-wait; the PC's subnet as ADDRESS/PREFIX, empty: the one learned
    // with its MAC; the relay host, reached with this PC's ssh settings.
    std::vector<WakeWay> wolMethods{WakeWay::Broadcast};
    std::string wolSubnet;
    std::string wolRelay;

    // engine = ansible: ansible-forks parallel hosts (-f), a site's own
    // inventory in place of the one Halvern writes (its hosts matched by
    // name), the ansible-playbook program, and more of its arguments, as
    // words (no shell).
    Engine engine = Engine::Tool;
    int ansibleForks = 50;
    std::string ansibleInventory;
    std::string ansiblePlaybook = "ansible-playbook";
    std::vector<std::string> ansibleArgs;
};

constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

struct SettingsResult {
    PcSettings settings;
    std::string problem; // empty when the settings were accepted
};

// The settings for host from the text of a settings file. Relative paths are
// taken against folder. Every line is checked, also those of sections that do
// not match, so a mistake shows on the first start; a text over 1 MiB or with
// a NUL byte anywhere is refused as a whole.
SettingsResult settingsFor(std::string_view text, std::string_view host, const std::string& folder);

// The same from a file; a missing file gives the defaults. Only a regular file
// (or a link to one) is read, and at most one byte more than 1 MiB of it.
SettingsResult readSettingsFile(const std::string& path, std::string_view host,
                                const std::string& folder);

std::string transportName(Transport transport);

// "broadcast", "directed", "unicast", "relay".
std::string wakeWayName(WakeWay way);

// Reads a wol-method value: one way or a list "directed, relay", each way at
// most once. Returns why it is refused, or an empty text.
std::string readWakeMethods(std::string_view value, std::vector<WakeWay>& ways);

} // namespace poweroff
