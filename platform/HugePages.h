#pragma once
// A hint to the system about large memory that the program reaches in wide strides.
#include <cstddef>

namespace kensa {

// Asks the system to back the whole 2 MiB pages inside [begin, begin + bytes) with huge pages,
// so that writing the range for the first time takes one page fault for every 2 MiB instead of
// one for every 4 KiB (the polar table, whose entries a picture's gradients reach all over:
// several hundred faults fewer for the first picture on a virtual machine). Call it before the
// range is first touched. Contents and results are unaffected; a system without the hint, or
// one that declines it, simply goes on with small pages.
void AdviseHugePages(void* begin, std::size_t bytes);

}  // namespace kensa
