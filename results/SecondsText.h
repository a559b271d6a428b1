#pragma once
// The takt time as kensa-cli prints it.
#include <chrono>
#include <string>

namespace kensa {

// Seconds with six decimals: 281234 us gives "0.281234".
std::string SecondsText(std::chrono::microseconds duration);

}  // namespace kensa
