#pragma once
// A hint to the system about memory that the program fills in full at start-up.
#include <cstddef>

namespace kensa {

// Asks the system to back the whole 2 MiB pages inside [begin, begin + bytes) with huge pages,
// so that writing the range for the first time takes a few hundred page faults instead of one
// per 4 KiB page (the polar tables: about 8000, half the time of their fill on a virtual
// machine). Call it before the range is first touched. Contents and results are unaffected; a
// system without the hint, or one that declines it, simply goes on with small pages.
void AdviseHugePages(void* begin, std::size_t bytes);

}  // namespace kensa
