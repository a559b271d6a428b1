#pragma once
// Code 39 decoder over a binarised raster: a few parallel scan lines, each decoded on its
// own, merged by a per-position vote among the lines.
//
// Samples: 0 is dark (bar), any other value is light.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include <kensa/Geometry.h>
#include "engine/records/EngineState.h"

namespace kensa {

constexpr int kMaxScanLines = 5;
constexpr int kLineSamples = 641;
// A line takes part in the vote with at most this many characters.
constexpr int kVoteSlotCharacters = 15;

// Per-line texts of the last Decode call: element k for line k < ScanLines; the others keep
// what an earlier call left.
extern std::array<std::string, kMaxScanLines> LineText;

// The text that the scan lines which read something agree on: per position, the character that
// more than half of the lines reaching that position hold, or '?' where none has such a
// majority. A line that read nothing (or ended before the position) does not vote, so one line
// that read a symbol gives its text, and the text never holds a '\0'. Empty when no line read
// anything.
std::string AgreedText(std::span<const std::string> lineTexts);

class Code39Reader {
public:
    using ScanRows = std::array<std::array<int32_t, kLineSamples>, kMaxScanLines>;

    Code39Reader();
    virtual ~Code39Reader() = default;

    // Number of scan lines; Decode clamps it into 1..5 and keeps the clamped value.
    int32_t ScanLines() const { return scanLines_; }
    void SetScanLines(int32_t value) { scanLines_ = value; }
    int32_t Matches() const { return matches_; }
    // rows_: row k holds the samples of scan line k, sample s in column s.
    const ScanRows& Rows() const { return rows_; }

    // Decodes the symbol in region (raster coordinates; a rectangle reaching outside
    // 0..320 x 0..240 is clipped to it) and returns the merged text of the scan lines.
    std::string Decode(const Raster& raster, Rect region);
    // The merged text that the last Decode call returned.
    const std::string& Text() const { return text_; }
    // Per-line texts of the last Decode call: element k for line k < ScanLines(); the others
    // keep what an earlier call left.
    const std::array<std::string, kMaxScanLines>& LineTexts() const { return lineTexts_; }
    // Decodes one row of samples (the first 641 are used).
    std::string DecodeRow(std::span<const int32_t> samples);

private:
    int32_t ClampRetry();
    void SampleRows(const Raster& raster, const Rect& r, int32_t lines);
    void SampleColumns(const Raster& raster, const Rect& r, int32_t lines);
    std::string Vote(int32_t lines) const;

    // Decodes columns 1..count-1 of rows_ row `line`.
    std::string DecodeLine(int32_t line, int32_t count) const;
    // The character of a 12-module code: dir 1 forward table, any other positive value the
    // reverse table; '?' for no match or dir <= 0.
    static char CharacterOf(int32_t code, int32_t dir);

    int32_t scanLines_ = 3;
    int32_t matches_ = 0;
    ScanRows rows_{};
    std::string text_;
    std::array<std::string, kMaxScanLines> lineTexts_;
};

}  // namespace kensa
