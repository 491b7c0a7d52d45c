// libFuzzer target: the bytes of results.csv.
#include "FuzzEntries.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StoreFuzz::resultsFile(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
