#pragma once
#include <cstdint>

namespace kensa {

// The toolkit's point and rectangle records, as the engine and the decoder use them.
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Right and Bottom are inclusive wherever the engine uses a TRect.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TRect&) const = default;
};

}  // namespace kensa
