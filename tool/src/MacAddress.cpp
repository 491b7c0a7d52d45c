// Reading and writing MAC addresses; the checks every MAC passes before it is
// kept in macs.ini or sent.
#include "poweroff/MacAddress.h"

#include "poweroff/InputChecks.h"

namespace poweroff {

InputProblem macProblem(std::string_view text, MacAddress* mac)
{
    if (text.empty())
        return {InputCode::EmptyMac, {}};
    for (const char c : text) {
        if (hexDigit(c) < 0 && c != ':' && c != '-' && c != '.')
            return {InputCode::MacNotHex, {}};
    }
    // The separator decides the form: groups of two hex digits between ':'
    // or '-', or groups of four between '.'.
    const std::size_t separator = text.find_first_of(":-.");
    if (separator == std::string_view::npos)
        return {InputCode::MacForm, {}};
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
            return {InputCode::MacForm, {}};
        } else {
            hex += c;
            ++inGroup;
        }
    }
    evenGroups = evenGroups && inGroup == groupLength;
    if (hex.size() != 12)
        return {InputCode::MacLength, {}};
    if (!evenGroups || groups != (sep == '.' ? 3u : 6u))
        return {InputCode::MacForm, {}};
    MacAddress bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]));
    bool zero = true, broadcast = true;
    for (const unsigned char b : bytes) {
        zero = zero && b == 0x00;
        broadcast = broadcast && b == 0xFF;
    }
    if (zero)
        return {InputCode::MacZero, {}};
    if (broadcast)
        return {InputCode::MacBroadcast, {}};
    // The lowest bit of the first byte marks a group address, which no
    // network card has as its own.
    if (bytes[0] & 0x01)
        return {InputCode::MacGroup, macText(bytes)};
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
