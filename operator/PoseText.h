#pragma once
// How the window and kensa-cli show the refined pose.
#include <string>

namespace kensa {

// Decimals in which the window and kensa-cli show the refined pose: thousandths of a pixel and
// of a degree; the correlation on the engine's scale of 1 / 100000.
constexpr int kPoseDecimals = 3;
constexpr int kCorrelationDecimals = 5;

// `value` with `digits` decimals as printf's "%.*f" writes it, but without a minus sign when it
// rounds to zero: the form in which the window and kensa-cli show the refined pose.
std::string DecimalText(double value, int digits);

}  // namespace kensa
