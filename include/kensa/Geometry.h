#pragma once
#include <cstdint>

namespace kensa {

// The toolkit's point and rectangle records, as the engine and the decoder use them.
struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const Point&) const = default;
};

// Right and Bottom are inclusive wherever the engine uses a Rect.
struct Rect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const Rect&) const = default;
};

// The size of a picture in pixels; 0 x 0 where there is none.
struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

}  // namespace kensa
