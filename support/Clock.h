#pragma once
#include <cstdint>

namespace kensa {

// Milliseconds since an arbitrary start, as an unsigned 32-bit count that wraps.
uint32_t MillisecondClock();

}  // namespace kensa
