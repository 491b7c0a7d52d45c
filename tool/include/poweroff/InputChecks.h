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

// Why a PC name is refused, or an empty text when it is accepted: 1 to 255
// characters from ASCII letters, digits, '.', '-', '_' and ':', not starting
// with '-'.
std::string hostProblem(std::string_view host);

// Why a message is refused, or an empty text: at most 512 characters of valid
// UTF-8 (shortest forms only, no surrogates, nothing beyond U+10FFFF), no
// control character, no double quote.
std::string messageProblem(std::string_view message);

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
