// Fuzz target: the Code 39 decoder, on one row of samples (DecodeRow) and on a binarised raster
// read along several scan lines (Decode) with any rectangle and any number of lines.
//
// Input: a mode byte, then for a row its samples, and for a raster the number of lines, the
// rectangle and the picture: bars as run lengths painted across the raster, and speckles.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "barcode/Code39Reader.h"

namespace {

using kensa::Code39Reader;
using kensa::Raster;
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
    Code39Reader decoder;
    std::vector<int32_t> samples;
    if (in.Flag()) {
        for (const uint8_t b : in.Rest()) samples.push_back(b);
    } else {
        samples = RunLengthSamples(in, 2 * kensa::kLineSamples);
    }
    const std::string text = decoder.DecodeRow(samples);
    // Every character takes at least ten of the examined samples (columns 1..641).
    const size_t examined = std::min<size_t>(samples.size(), kensa::kLineSamples);
    Require(text.size() * kMinSamplesPerCharacter < std::max<size_t>(examined, 1));
    Require(decoder.ScanLines() == 3 && decoder.Matches() == 0);
}

void DecodeRaster(FuzzInput& in) {
    static Raster raster;
    Code39Reader decoder;
    decoder.SetScanLines(in.Field(-2, 7));
    const kensa::Rect rect{in.Field(0, Raster::kColumns), in.Field(0, Raster::kRows),
                            in.Field(0, Raster::kColumns), in.Field(0, Raster::kRows)};
    const bool vertical = in.Flag();
    const int32_t background = in.Flag() ? kLight : kDark;
    for (int32_t& cell : raster.v) cell = background;

    const size_t speckles = in.Byte() % kMaxSpeckles;
    for (size_t i = 0; i < speckles; ++i) {
        const int32_t x = in.InRange(0, Raster::kColumns - 1);
        const int32_t y = in.InRange(0, Raster::kRows - 1);
        raster(x, y) = in.Flag() ? kLight : kDark;
    }
    const int32_t offset = in.InRange(0, 63);
    const std::vector<int32_t> bars = RunLengthSamples(in, Raster::kColumns);
    for (size_t i = 0; i < bars.size(); ++i) {
        const int32_t along = offset + static_cast<int32_t>(i);
        if (vertical && along < Raster::kRows)
            for (int32_t x = 0; x < Raster::kColumns; ++x) raster(x, along) = bars[i];
        if (!vertical && along < Raster::kColumns)
            for (int32_t y = 0; y < Raster::kRows; ++y) raster(along, y) = bars[i];
    }

    const std::string merged = decoder.Decode(raster, rect);
    Require(decoder.ScanLines() >= 1 && decoder.ScanLines() <= kensa::kMaxScanLines);
    Require(decoder.Matches() == 0 && decoder.Text() == merged);
    size_t longest = 0;
    for (int k = 0; k < decoder.ScanLines(); ++k)
        longest = std::max(longest, decoder.LineTexts()[k].size());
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
