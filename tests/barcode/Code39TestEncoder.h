#pragma once
// A test-side Code 39 encoder, written from the published element patterns (bar first, nine
// elements, 'w' wide, 'n' narrow), independent of the decoder's module tables.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <kensa/Bitmap24.h>
#include "engine/records/EngineState.h"

namespace kensa::test {

constexpr int32_t kLight = 255;
constexpr int32_t kDark = 0;

// The 44 characters in the order of the published table.
constexpr std::string_view kCode39Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";

inline const std::map<char, std::string_view>& Code39Patterns() {
    static const std::map<char, std::string_view> patterns{
        {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"},
        {'4', "nnnwwnnnw"}, {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"},
        {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"}, {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"},
        {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"}, {'F', "nnwnwwnnn"},
        {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
        {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"},
        {'O', "wnnnwnnwn"}, {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"},
        {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"}, {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"},
        {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"}, {'Z', "nwwnwnnnn"},
        {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'$', "nwnwnwnnn"},
        {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"}, {'*', "nwnnwnwnn"},
    };
    return patterns;
}

// Appends `width` samples of `value`.
inline void AppendRun(std::vector<int32_t>& samples, int width, int32_t value) {
    samples.insert(samples.end(), static_cast<size_t>(width), value);
}

// Samples of `text` as printed: `quiet` light samples, the characters separated by a
// one-narrow gap, `quiet` light samples.
inline std::vector<int32_t> SymbolSamples(std::string_view text, int narrow, int wide, int quiet) {
    std::vector<int32_t> samples;
    AppendRun(samples, quiet, kLight);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto it = Code39Patterns().find(text[i]);
        if (it == Code39Patterns().end()) throw std::invalid_argument("not a Code 39 character");
        if (i > 0) AppendRun(samples, narrow, kLight);
        for (size_t e = 0; e < it->second.size(); ++e)
            AppendRun(samples, it->second[e] == 'w' ? wide : narrow, e % 2 == 0 ? kDark : kLight);
    }
    AppendRun(samples, quiet, kLight);
    return samples;
}

// Samples of one hand-made character: the nine element widths (bar first) after one light
// sample and followed by one light sample.
inline std::vector<int32_t> ElementSamples(const std::vector<int>& widths) {
    std::vector<int32_t> samples{kLight};
    for (size_t e = 0; e < widths.size(); ++e)
        AppendRun(samples, widths[e], e % 2 == 0 ? kDark : kLight);
    samples.push_back(kLight);
    return samples;
}

inline std::vector<int32_t> Mirrored(std::vector<int32_t> samples) {
    return {samples.rbegin(), samples.rend()};
}

inline void FillRaster(Raster& a, int32_t value) {
    for (int32_t& v : a.v) v = value;
}

// Sample s goes to column x0 + s of rows y1..y2 (bars upright).
inline void PaintRows(Raster& a, const std::vector<int32_t>& samples, int x0, int y1, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (size_t s = 0; s < samples.size(); ++s) a(x0 + static_cast<int>(s), y) = samples[s];
}

// Sample s goes to row y0 + s of columns x1..x2 (bars lying).
inline void PaintColumns(Raster& a, const std::vector<int32_t>& samples, int y0, int x1, int x2) {
    for (int x = x1; x <= x2; ++x)
        for (size_t s = 0; s < samples.size(); ++s) a(x, y0 + static_cast<int>(s)) = samples[s];
}

// The same into a picture: dark samples black, light ones white, at rows y1..y2.
inline void PaintPicture(Bitmap24& b, const std::vector<int32_t>& samples, int x0, int y1, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (size_t s = 0; s < samples.size(); ++s)
            b.SetPixel(x0 + static_cast<int>(s), y, samples[s] == kDark ? kBlack : kWhite);
}

}  // namespace kensa::test
