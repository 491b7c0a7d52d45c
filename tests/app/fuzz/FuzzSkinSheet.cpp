// libFuzzer target: the text of a skin's style sheet.
#include "FuzzEntries.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Creates one QApplication that needs no display, then passes each fuzz input to
// AppFuzz::skinSheet.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static, so it outlives this call and is there for every later input.
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bytes have no terminator and may hold nulls; only size bounds them.
    AppFuzz::skinSheet(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
