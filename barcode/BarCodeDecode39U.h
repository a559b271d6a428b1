#pragma once
// Code 39 decoder over a binarised raster.
#include <array>
#include <cstdint>
#include <string>

#include "bitmap/Geometry.h"
#include "imaging/ImageData.h"

namespace kensa {

// Per-line texts of the last Code39 call (element k for line k < Retry).
extern std::array<std::string, 5> LineText;

class TDeCode39 {
public:
    TDeCode39();
    virtual ~TDeCode39() = default;

    int32_t Retry() const { return FRetry; }
    void SetRetry(int32_t value) { FRetry = value; }
    int32_t Mach() const { return FMach; }

    std::string Code39(const TImgAry& dat1, TRect rctR);

private:
    int32_t FRetry = 3;
    int32_t FMach = 0;
};

}  // namespace kensa
