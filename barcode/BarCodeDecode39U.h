#pragma once
// Code 39 decoder over a binarised raster: a few parallel scan lines, each decoded on its
// own, merged by a per-position vote among the lines.
//
// Samples: 0 is dark (bar), any other value is light.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "bitmap/Geometry.h"
#include "imaging/ImageData.h"

namespace kensa {

constexpr int kMaxScanLines = 5;
constexpr int kLineSamples = 641;
// A line takes part in the vote with at most this many characters.
constexpr int kVoteSlotCharacters = 15;

// Per-line texts of the last Code39 call: element k for line k < Retry; the others keep
// what an earlier call left.
extern std::array<std::string, kMaxScanLines> LineText;

class TDeCode39 {
public:
    using TScanRows = std::array<std::array<int32_t, kLineSamples>, kMaxScanLines>;

    TDeCode39();
    virtual ~TDeCode39() = default;

    // Number of scan lines; Code39 clamps it into 1..5 and keeps the clamped value.
    int32_t Retry() const { return FRetry; }
    void SetRetry(int32_t value) { FRetry = value; }
    int32_t Mach() const { return FMach; }
    // FData: row k holds the samples of scan line k, sample s in column s.
    const TScanRows& Rows() const { return FData; }

    // Decodes the symbol in rctR (raster coordinates; a rectangle reaching outside
    // 0..320 x 0..240 is clipped to it) and returns the merged text of the scan lines.
    std::string Code39(const TImgAry& dat1, TRect rctR);
    // The merged text that the last Code39 call returned.
    const std::string& Text() const { return FText; }
    // Decodes one row of samples (the first 641 are used).
    std::string Data39(std::span<const int32_t> samples);

private:
    int32_t ClampRetry();
    void SampleRows(const TImgAry& dat1, const TRect& r, int32_t lines);
    void SampleColumns(const TImgAry& dat1, const TRect& r, int32_t lines);
    static std::string Vote(int32_t lines);

    // Decodes columns 1..count-1 of FData row `line`.
    std::string Line39(int32_t line, int32_t count) const;
    // The character of a 12-module code: dir 1 forward table, any other positive value the
    // reverse table; '?' for no match or dir <= 0.
    static char Char39(int32_t code, int32_t dir);

    int32_t FRetry = 3;
    int32_t FMach = 0;
    TScanRows FData{};
    std::string FText;
};

}  // namespace kensa
