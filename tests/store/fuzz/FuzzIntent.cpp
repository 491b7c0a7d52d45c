// libFuzzer target: the intent of a pending commit in a data folder.
#include "FuzzEntries.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StoreFuzz::intentFile(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
