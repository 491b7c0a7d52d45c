// libFuzzer target: the PC's MAC report and the neighbour table.
#include "FuzzEntries.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    poweroff::fuzz::macAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
