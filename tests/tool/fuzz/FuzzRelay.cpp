// libFuzzer target: a relay's answer.
#include "FuzzEntries.h"

#include <cstddef>
#include <cstdint>

// Passes each input on as an uncopied view and drops the verdict, since failures abort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    poweroff::fuzz::relayAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
