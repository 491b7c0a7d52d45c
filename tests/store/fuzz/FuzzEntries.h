// The entry functions through which the fuzzer and the corpus test feed the
// store's two readers of hostile bytes: the intent of a pending commit that a
// start-up completes, and results.csv. They check what must hold for every
// input and abort when it does not, so that the fuzzer stops there.
#pragma once

#include <string_view>

namespace StoreFuzz {

enum class Verdict { Accepted, Refused, Failed };

// data is the text of a data folder's ".halvern-intent", recovered in a
// folder of list files, temporary files, a folder below it, a link to a file
// inside and a link that leads to a folder beside it. Accepted: a commit was
// completed; Refused: the text is no intent and nothing it names was touched;
// Failed: the commit could not be completed (IoError) and stays pending. In
// every case nothing outside the folder changes, every file in it holds
// bytes that one of its files held before, no temporary file of the folder
// itself is left once recovery returns, and a second recovery does nothing.
Verdict intentFile(std::string_view data);

// data is the bytes of a results.csv. Accepted: the records it holds, which
// written again read back as the same records; Refused: FormatError and no other exception. Records
// made of the bytes' pieces (whatever they hold: quotes, commas, line ends, formula marks, broken
// UTF-8) also read back exactly as they were written.
Verdict resultsFile(std::string_view data);

} // namespace StoreFuzz
