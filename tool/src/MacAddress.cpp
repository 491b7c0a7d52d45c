// Reading and writing MAC addresses; the checks every MAC passes before it is
// kept in macs.ini or sent.
#include "poweroff/MacAddress.h"

#include "poweroff/InputChecks.h"

namespace poweroff {

namespace {

const char* const kForms = "aa:bb:cc:dd:ee:ff, AA-BB-CC-DD-EE-FF or aabb.ccdd.eeff";

} // namespace

std::string macProblem(std::string_view text, MacAddress* mac)
{
    if (text.empty())
        return "empty MAC address";
    for (const char c : text) {
        if (hexDigit(c) < 0 && c != ':' && c != '-' && c != '.')
            return "MAC address holds a character that is not a hex digit";
    }
    // The separator decides the form: groups of two hex digits between ':'
    // or '-', or groups of four between '.'.
    const std::size_t separator = text.find_first_of(":-.");
    if (separator == std::string_view::npos)
        return std::string("a MAC address is written ") + kForms;
    const char sep = text[separator];
    std::string hex;
    std::size_t groups = 1;
    bool evenGroups = true; // every group as long as the form wants
    std::size_t inGroup = 0;
    const std::size_t groupLength = sep == '.' ? 4 : 2;
    for (const char c : text) {
        if (c == sep) {
            evenGroups = evenGroups && inGroup == groupLength;
            ++groups;
            inGroup = 0;
        } else if (hexDigit(c) < 0) {
            // Another of the separators: forms mixed.
            return std::string("a MAC address is written ") + kForms;
        } else {
            hex += c;
            ++inGroup;
        }
    }
    evenGroups = evenGroups && inGroup == groupLength;
    if (hex.size() != 12)
        return "MAC address is not 6 bytes long";
    if (!evenGroups || groups != (sep == '.' ? 3u : 6u))
        return std::string("a MAC address is written ") + kForms;
    MacAddress bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]));
    bool zero = true, broadcast = true;
    for (const unsigned char b : bytes) {
        zero = zero && b == 0x00;
        broadcast = broadcast && b == 0xFF;
    }
    if (zero)
        return "MAC address 00:00:00:00:00:00 is no PC's address";
    if (broadcast)
        return "MAC address ff:ff:ff:ff:ff:ff is the broadcast address, no PC's";
    // The lowest bit of the first byte marks a group address, which no
    // network card has as its own.
    if (bytes[0] & 0x01)
        return "MAC address " + macText(bytes) + " is a group (multicast) address, no PC's";
    if (mac)
        *mac = bytes;
    return {};
}

std::string macText(const MacAddress& mac)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i > 0)
            text += ':';
        text += digits[mac[i] >> 4];
        text += digits[mac[i] & 0xF];
    }
    return text;
}

} // namespace poweroff
