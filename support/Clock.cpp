/*
 * Reads the steady clock in milliseconds and keeps only the low 32 bits, so the count wraps.
 */
#include "support/Clock.h"

#include <chrono>

namespace kensa {

uint32_t MillisecondClock() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

}  // namespace kensa
