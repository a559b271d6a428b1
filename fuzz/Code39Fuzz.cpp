// Fuzz target: the Code 39 decoder, on one row of samples (Data39) and on a binarised raster
// read along several scan lines (Code39) with any rectangle and any number of lines.
//
// Input: a mode byte, then for a row its samples, and for a raster the number of lines, the
// rectangle and the picture: bars as run lengths painted across the raster, and speckles.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "barcode/BarCodeDecode39U.h"

namespace {

using kensa::TDeCode39;
using kensa::TImgAry;
using kensa::fuzz::FuzzInput;

constexpr int32_t kDark = 0;
constexpr int32_t kLight = 255;
constexpr size_t kMaxSpeckles = 64;
constexpr size_t kMinSamplesPerCharacter = 10;  // nine elements and the gap after them

// A failed property is a finding, as a crash is.
void Require(bool property) {
    if (!property) std::abort();
}

// Run lengths, alternating dark and light from the first byte; a run of 0 becomes 1.
std::vector<int32_t> RunLengthSamples(FuzzInput& in, size_t limit) {
    std::vector<int32_t> samples;
    bool dark = in.Flag();
    while (!in.Empty() && samples.size() < limit) {
        const int run = 1 + in.Byte() % 16;
        samples.insert(samples.end(), run, dark ? kDark : kLight);
        dark = !dark;
    }
    return samples;
}

void DecodeRow(FuzzInput& in) {
    TDeCode39 decoder;
    std::vector<int32_t> samples;
    if (in.Flag()) {
        for (const uint8_t b : in.Rest()) samples.push_back(b);
    } else {
        samples = RunLengthSamples(in, 2 * kensa::kLineSamples);
    }
    const std::string text = decoder.Data39(samples);
    // Every character takes at least ten of the examined samples (columns 1..641).
    const size_t examined = std::min<size_t>(samples.size(), kensa::kLineSamples);
    Require(text.size() * kMinSamplesPerCharacter < std::max<size_t>(examined, 1));
    Require(decoder.Retry() == 3 && decoder.Mach() == 0);
}

void DecodeRaster(FuzzInput& in) {
    static TImgAry raster;
    TDeCode39 decoder;
    decoder.SetRetry(in.Field(-2, 7));
    const kensa::TRect rect{in.Field(0, TImgAry::kColumns), in.Field(0, TImgAry::kRows),
                            in.Field(0, TImgAry::kColumns), in.Field(0, TImgAry::kRows)};
    const bool vertical = in.Flag();
    const int32_t background = in.Flag() ? kLight : kDark;
    for (int32_t& cell : raster.v) cell = background;

    const size_t speckles = in.Byte() % kMaxSpeckles;
    for (size_t i = 0; i < speckles; ++i) {
        const int32_t x = in.InRange(0, TImgAry::kColumns - 1);
        const int32_t y = in.InRange(0, TImgAry::kRows - 1);
        raster(x, y) = in.Flag() ? kLight : kDark;
    }
    const int32_t offset = in.InRange(0, 63);
    const std::vector<int32_t> bars = RunLengthSamples(in, TImgAry::kColumns);
    for (size_t i = 0; i < bars.size(); ++i) {
        const int32_t along = offset + static_cast<int32_t>(i);
        if (vertical && along < TImgAry::kRows)
            for (int32_t x = 0; x < TImgAry::kColumns; ++x) raster(x, along) = bars[i];
        if (!vertical && along < TImgAry::kColumns)
            for (int32_t y = 0; y < TImgAry::kRows; ++y) raster(along, y) = bars[i];
    }

    const std::string merged = decoder.Code39(raster, rect);
    Require(decoder.Retry() >= 1 && decoder.Retry() <= kensa::kMaxScanLines);
    Require(decoder.Mach() == 0 && decoder.Text() == merged);
    size_t longest = 0;
    for (int k = 0; k < decoder.Retry(); ++k)
        longest = std::max(longest, kensa::LineText[k].size());
    Require(merged.size() == longest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    if (in.Flag())
        DecodeRow(in);
    else
        DecodeRaster(in);
    return 0;
}
