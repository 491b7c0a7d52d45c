// Checks of the outside input that reaches a remote command.
#include "poweroff/InputChecks.h"

namespace poweroff {

namespace {

// Plain ASCII ranges make the answer independent of the locale. Blanks, quotes, '/', '$' and bytes
// from 0x80 up fall outside them, while ':' lets an IPv6 address through.
bool hostChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == ':';
}

} // namespace

// InputCode::None gives an empty text. The detail in about appears only in the group address and
// three of the IPv4 answers, so a check returning one of those codes has to fill it.
std::string InputProblem::text() const
{
    switch (code) {
    case InputCode::None:
        break;
    case InputCode::EmptyHost:
        return "empty PC name";
    case InputCode::LongHost:
        return "PC name longer than 255 characters";
    case InputCode::DashHost:
        return "PC name starts with '-'";
    case InputCode::HostCharacter:
        return "PC name holds a character other than letters, digits, '.', '-', '_' and ':'";
    case InputCode::MessageNotUtf8:
        return "message is not valid UTF-8";
    case InputCode::MessageControl:
        return "message holds a control character";
    case InputCode::MessageQuote:
        return "message holds a double quote";
    case InputCode::LongMessage:
        return "message longer than 512 characters";
    case InputCode::EmptyMac:
        return "empty MAC address";
    case InputCode::MacNotHex:
        return "MAC address holds a character that is not a hex digit";
    case InputCode::MacForm:
        return "a MAC address is written aa:bb:cc:dd:ee:ff, AA-BB-CC-DD-EE-FF or aabb.ccdd.eeff";
    case InputCode::MacLength:
        return "MAC address is not 6 bytes long";
    case InputCode::MacZero:
        return "MAC address 00:00:00:00:00:00 is no PC's address";
    case InputCode::MacBroadcast:
        return "MAC address ff:ff:ff:ff:ff:ff is the broadcast address, no PC's";
    case InputCode::MacGroup:
        return "MAC address " + about + " is a group (multicast) address, no PC's";
    case InputCode::NetForm:
        return "an address and prefix are written ADDRESS/PREFIX, such as 10.1.2.0/24";
    case InputCode::NetNotIpv4:
        return "'" + about + "' is not an IPv4 address";
    case InputCode::NetPrefix:
        return "the prefix must be 1 to 30";
    case InputCode::NetNotUnicast:
        return about + " is not a unicast address";
    case InputCode::NetBroadcast:
        return about + " is the broadcast address of its subnet";
    }
    return {};
}

// The first rule broken decides the answer, and a default InputProblem means the name is
// acceptable.
InputProblem hostProblem(std::string_view host)
{
    if (host.empty())
        return {InputCode::EmptyHost, {}};
    if (host.size() > kMaxHostLength)
        return {InputCode::LongHost, {}};
    // A command would read such a name as an option. front() needs a name that is not empty, which
    // the first check ensures; a '-' further on is allowed.
    if (host.front() == '-')
        return {InputCode::DashHost, {}};
    for (const unsigned char c : host) {
        if (!hostChar(c))
            return {InputCode::HostCharacter, {}};
    }
    return {};
}

// An empty message passes. The limit counts characters, not bytes, so a two-byte letter such as
// U+00E9 uses up one place.
InputProblem messageProblem(std::string_view message)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < message.size();) {
        // Zero means malformed or cut short. It must be refused before i advances, or the loop
        // would stay on the same byte forever.
        const std::size_t length = utf8Length(message.substr(i));
        if (length == 0)
            return {InputCode::MessageNotUtf8, {}};
        const unsigned char c = message[i];
        // This covers tab and line feed too, so an accepted message is a single line.
        if (length == 1 && (c < 0x20 || c == 0x7F))
            return {InputCode::MessageControl, {}};
        if (length == 1 && c == '"')
            return {InputCode::MessageQuote, {}};
        // U+0080 to U+009F, the C1 controls, are written C2 80 to C2 9F.
        if (c == 0xC2 && static_cast<unsigned char>(message[i + 1]) < 0xA0)
            return {InputCode::MessageControl, {}};
        // Stepping by whole characters keeps i on a first byte. For a first byte C2 the length is
        // 2, which is why reading message[i + 1] above stays within the message.
        i += length;
        if (++characters > kMaxMessageLength)
            return {InputCode::LongMessage, {}};
    }
    return {};
}

// Gives the byte length of the first character, or 0 when text is empty or does not start with a
// well-formed one. E2 82 AC yields 0x2, then 0x82, then 0x20AC, and so 3; E0 80 AF yields only
// 0x2F, an overlong form, and so 0.
std::size_t utf8Length(std::string_view text)
{
    if (text.empty())
        return 0;
    const unsigned char c = text[0];
    if (c < 0x80)
        return 1;
    std::size_t length;
    char32_t point;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        point = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        point = c & 0x07;
    } else {
        // 80..BF continue a character, C0 and C1 start only overlong forms,
        // F5..FF start none.
        return 0;
    }
    // A character cut off at the end counts as malformed; this also keeps the loop below inside
    // text.
    if (text.size() < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = text[k];
        // Continuation bytes have the form 10xxxxxx, and each adds its low six bits to point.
        if ((next & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (next & 0x3F);
    }
    // The shortest form only, no surrogate, nothing beyond U+10FFFF.
    if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) ||
        (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
        return 0;
    return length;
}

// The result is a view into the caller's characters and must not outlive them. A line feed is not
// stripped, and a text of blanks alone becomes empty.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The lines are views into text. "a\n\nb\n" gives "a", "" and "b": empty lines in between are
// kept, but a final line feed adds none. A '\r' before the line feed stays in the line.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Changes ASCII letters only, so the bytes of a UTF-8 character stay as they are.
std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Accepts digits alone, without sign or blank, and leaves value untouched on failure.
bool readDecimal(std::string_view text, long low, long high, long& value)
{
    // Nine digits reach at most 999999999, which fits even a 32-bit long, so the sum below cannot
    // overflow. Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9)
        return false;
    long result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    if (result < low || result > high)
        return false;
    value = result;
    return true;
}

} // namespace poweroff
