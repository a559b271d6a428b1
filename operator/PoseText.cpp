/*
 * Formats a number with fixed decimals for the pose display.
 */
#include "operator/PoseText.h"

#include <cstdio>

namespace kensa {

std::string DecimalText(double value, int digits) {
    std::string s(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", digits, value)), '\0');
    std::snprintf(s.data(), s.size() + 1, "%.*f", digits, value);
    // True for text such as -0.000, which -0.0004 gives with 3 digits.
    const bool roundsToZero = s.find_first_not_of("-0.") == std::string::npos;
    return roundsToZero && s.front() == '-' ? s.substr(1) : s;
}

}  // namespace kensa
