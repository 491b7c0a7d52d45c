// The checks every PC name and message pass before anything is started for
// them; shared by the tool and by the program that starts it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

constexpr std::size_t kMaxHostLength = 255;
constexpr std::size_t kMaxMessageLength = 512;

// Why an input is refused, as a code: the program that starts the tool gives
// each code words of its own in the user's language, the tool prints
// InputProblem::text().
enum class InputCode {
    None,
    // PC names
    EmptyHost,
    LongHost,
    DashHost,
    HostCharacter,
    // messages
    MessageNotUtf8,
    MessageControl,
    MessageQuote,
    LongMessage,
    // MAC addresses
    EmptyMac,
    MacNotHex,
    MacForm,
    MacLength,
    MacZero,
    MacBroadcast,
    MacGroup, // about: the address, as macText() writes it
    // an address and prefix
    NetForm,
    NetNotIpv4, // about: the text before '/'
    NetPrefix,
    NetNotUnicast, // about: the address
    NetBroadcast,  // about: the address
};

// A refused input: its code and the text its words name; empty when the
// input is accepted.
struct InputProblem {
    InputCode code = InputCode::None;
    std::string about;

    bool empty() const { return code == InputCode::None; }
    explicit operator bool() const { return !empty(); }
    // The tool's English words: "PC name starts with '-'", "MAC address
    // 03:00:00:00:00:01 is a group (multicast) address, no PC's".
    std::string text() const;
};

// Why a PC name is refused, or nothing when it is accepted: 1 to 255
// characters from ASCII letters, digits, '.', '-', '_' and ':', not starting
// with '-'.
InputProblem hostProblem(std::string_view host);

// Why a message is refused, or nothing: at most 512 characters of valid
// UTF-8 (shortest forms only, no surrogates, nothing beyond U+10FFFF), no
// control character, no double quote.
InputProblem messageProblem(std::string_view message);

// The length in bytes of the valid UTF-8 character at the start of text, by
// the same strict rules; 0 when text is empty or does not start with one.
std::size_t utf8Length(std::string_view text);

// The text without the blanks, tabs and carriage returns around it, as the
// readers of the tool's files take a line or a value.
std::string_view trimmed(std::string_view text);

// The lines of text without their '\n'; a last line without one is a line.
std::vector<std::string_view> splitLines(std::string_view text);

// The value of a hex digit of either case, or -1.
int hexDigit(char c);

// The text with its ASCII letters in lower case; PC names and keys compare so.
std::string lower(std::string_view text);

// A count written in decimal digits only (no sign, no blank), from low to
// high; false leaves value unchanged.
bool readDecimal(std::string_view text, long low, long high, long& value);

} // namespace poweroff
