// The entry function through which the fuzzer and the corpus test feed the
// skin's style sheet reader: it checks what must hold for every sheet and
// aborts when it does not, so that the fuzzer stops there. It needs a
// QApplication.
#pragma once

#include <string_view>

namespace AppFuzz {

enum class Verdict { Styled, Plain };

// data is the UTF-8 text of a skin's style sheet, read by SkinSheet and drawn
// by SkinStyle on a main window with every control that the style draws
// itself: the check boxes ticked, unticked and disabled, a pressed tool
// button, the progress bar empty, part full and full, a sunken panel, the
// menu bar and the status bar. Styled: the sheet gives the main window a
// background; Plain: it gives none. In either case the main window's
// background is exactly the sheet's, a gradient's stops lie between 0 and 1,
// and drawing ends.
Verdict skinSheet(std::string_view data);

} // namespace AppFuzz
