// Dotted IPv4 addresses and prefixes, read strictly.
#include "poweroff/Ipv4Net.h"

#include "poweroff/InputChecks.h"

#include <arpa/inet.h>

namespace poweroff {

namespace {

// Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. Prefix 24 gives
// 0xFFFFFF00.
std::uint32_t maskOf(int prefix)
{
    return prefix <= 0 ? 0u : ~std::uint32_t(0) << (32 - prefix);
}

} // namespace

// The copy supplies the terminating null that inet_pton needs. The result is in host byte order,
// as the shifts and masks here expect.
std::optional<std::uint32_t> ipv4Address(std::string_view text)
{
    in_addr address{};
    const std::string copy(text);
    if (copy.empty() || inet_pton(AF_INET, copy.c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

std::string ipv4Text(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// net may be null when only the check is wanted; it is written only on success.
InputProblem ipv4NetProblem(std::string_view text, Ipv4Net* net)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return {InputCode::NetForm, {}};
    const std::optional<std::uint32_t> address = ipv4Address(text.substr(0, slash));
    if (!address)
        return {InputCode::NetNotIpv4, std::string(text.substr(0, slash))};
    long prefix = 0;
    // A second '/' lands in this part and is refused as a non-digit.
    if (!readDecimal(text.substr(slash + 1), 1, 30, prefix))
        return {InputCode::NetPrefix, {}};
    const Ipv4Net read{*address, int(prefix)};
    if (*address == 0 || *address >= 0xE0000000u)
        return {InputCode::NetNotUnicast, ipv4Text(*address)};
    if (*address == subnetBroadcast(read))
        return {InputCode::NetBroadcast, ipv4Text(*address)};
    if (net)
        *net = read;
    return {};
}

std::string ipv4NetText(const Ipv4Net& net)
{
    return ipv4Text(net.address) + "/" + std::to_string(net.prefix);
}

std::uint32_t subnetBroadcast(const Ipv4Net& net)
{
    return net.address | ~maskOf(net.prefix);
}

bool inSubnet(const Ipv4Net& net, std::uint32_t address)
{
    return (address & maskOf(net.prefix)) == (net.address & maskOf(net.prefix));
}

} // namespace poweroff
