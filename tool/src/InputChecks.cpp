// Checks of the outside input that reaches a remote command.
#include "InputChecks.h"

namespace poweroff {

namespace {

bool hostChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == ':';
}

} // namespace

std::string hostProblem(std::string_view host)
{
    if (host.empty())
        return "empty PC name";
    if (host.size() > kMaxHostLength)
        return "PC name longer than 255 characters";
    if (host.front() == '-')
        return "PC name starts with '-'";
    for (const unsigned char c : host) {
        if (!hostChar(c))
            return "PC name holds a character other than letters, digits, '.', '-', '_' and ':'";
    }
    return {};
}

std::string messageProblem(std::string_view message)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < message.size();) {
        const unsigned char c = message[i];
        int length = 1;
        if (c >= 0x80) {
            if ((c & 0xE0) == 0xC0)
                length = 2;
            else if ((c & 0xF0) == 0xE0)
                length = 3;
            else if ((c & 0xF8) == 0xF0)
                length = 4;
            else
                return "message is not valid UTF-8";
            if (i + length > message.size())
                return "message is not valid UTF-8";
            for (int k = 1; k < length; ++k) {
                if ((static_cast<unsigned char>(message[i + k]) & 0xC0) != 0x80)
                    return "message is not valid UTF-8";
            }
            // U+0080 to U+009F, the C1 controls, are written C2 80 to C2 9F.
            if (c == 0xC2 && static_cast<unsigned char>(message[i + 1]) < 0xA0)
                return "message holds a control character";
        } else if (c < 0x20 || c == 0x7F) {
            return "message holds a control character";
        } else if (c == '"') {
            return "message holds a double quote";
        }
        i += length;
        if (++characters > kMaxMessageLength)
            return "message longer than 512 characters";
    }
    return {};
}

bool readDecimal(std::string_view text, long low, long high, long& value)
{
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
