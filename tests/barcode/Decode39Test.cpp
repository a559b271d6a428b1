// The Code 39 decoder on hand-made sample rows and rasters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Code39TestEncoder.h"
#include "barcode/Code39Reader.h"

namespace kensa {
namespace {

using test::ElementSamples;
using test::Mirrored;
using test::SymbolSamples;

// Shared by every test in this file, so each test fills it before painting and does not rely on
// what an earlier test left.
Raster gRaster;

// The character whose pattern, read backwards, is the pattern of c.
char MirrorOf(char c) {
    // Reverses c's pattern and looks it up in the table, returning '?' if no character has it. For
    // example '*' (nwnnwnwnn) reversed is nnwnwnnwn, the pattern of 'P'.
    const std::string_view p = test::Code39Patterns().at(c);
    const std::string mirrored(p.rbegin(), p.rend());
    for (const auto& [ch, pattern] : test::Code39Patterns())
        if (pattern == mirrored) return ch;
    return '?';
}

// Raster whose cell (x, y) holds a value naming it (never 0, so all light).
void FillWithCoordinates(Raster& a) {
    // Every cell gets a distinct nonzero value, so a sampled value names its cell; cell (7, 16)
    // holds 7017.
    for (int x = 0; x < Raster::kColumns; ++x)
        for (int y = 0; y < Raster::kRows; ++y) a(x, y) = 1 + x * 1000 + y;
}

TEST(Decode39, CreateStartsWithThreeLinesAndEmptyRows) {
    const Code39Reader decoder;
    EXPECT_EQ(decoder.ScanLines(), 3);
    EXPECT_EQ(decoder.Matches(), 0);
    for (const auto& row : decoder.Rows())
        EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](int32_t v) { return v == 0; }));
}

class EveryCharacter : public ::testing::TestWithParam<char> {};

// Each character is framed by the '*' start and stop characters (narrow 2, wide 5, quiet 4). The
// reversed samples must give the same text, so a right-to-left read is returned in reading order.
TEST_P(EveryCharacter, ReadsForwardsAndBackwards) {
    const std::string text = std::string("*") + GetParam() + "*";
    const std::vector<int32_t> samples = SymbolSamples(text, 2, 5, 4);
    Code39Reader decoder;
    EXPECT_EQ(decoder.DecodeRow(samples), text);
    EXPECT_EQ(decoder.DecodeRow(Mirrored(samples)), text);
}

// Instances are named by index because characters such as '.', ' ' and '%' are not valid in test
// names.
INSTANTIATE_TEST_SUITE_P(Code39Set, EveryCharacter,
                         ::testing::ValuesIn(std::vector<char>(test::kCode39Alphabet.begin(),
                                                               test::kCode39Alphabet.end())),
                         [](const auto& info) { return "Index" + std::to_string(info.index); });

// substr(0, 43) drops the alphabet's own '*'. With narrow 1 and wide 2, each character is 12
// samples plus a 1-sample gap, so 45 characters take 540 + 44 + 10 = 594 samples; the assertion
// checks this fits one line.
TEST(Decode39, WholeCharacterSetInOneRow) {
    const std::string text = "*" + std::string(test::kCode39Alphabet.substr(0, 43)) + "*";
    const std::vector<int32_t> samples = SymbolSamples(text, 1, 2, 5);
    ASSERT_LE(samples.size(), static_cast<size_t>(kLineSamples));
    Code39Reader decoder;
    EXPECT_EQ(decoder.DecodeRow(samples), text);
    EXPECT_EQ(decoder.DecodeRow(Mirrored(samples)), text);
}

// Narrow and wide widths from 2 : 1 to 3 : 1, upright and mirrored in the raster.
class WidthRatio : public ::testing::TestWithParam<std::pair<int, int>> {};

// Each row is painted into rows 0..60 and read from the raster, once upright and once mirrored.
// The 320-sample bound keeps the symbol inside columns 0..319.
TEST_P(WidthRatio, ReadsTheSameTextEitherWay) {
    const auto [narrow, wide] = GetParam();
    const std::string text = "*K-3$*";
    const std::vector<int32_t> samples = SymbolSamples(text, narrow, wide, 10);
    ASSERT_LE(samples.size(), 320u);
    Code39Reader decoder;
    for (const auto& row : {samples, Mirrored(samples)}) {
        test::FillRaster(gRaster, test::kLight);
        test::PaintRows(gRaster, row, 0, 0, 60);
        EXPECT_EQ(decoder.Decode(gRaster, Rect{0, 0, 319, 60}), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, WidthRatio,
                         ::testing::Values(std::pair{1, 2}, std::pair{2, 4}, std::pair{2, 5},
                                           std::pair{2, 6}, std::pair{3, 6}, std::pair{3, 8},
                                           std::pair{3, 9}));

// 'P' forward equals '*' backward, so the row is read right to left. B, read reversed, comes first
// as MirrorOf('B'), then MirrorOf('A'), then the '*' that 'P' reads as.
TEST(Decode39, ForwardPFirstMakesARightToLeftRead) {
    // P's forward pattern is the start/stop character met from the right.
    Code39Reader decoder;
    const std::string expected{MirrorOf('B'), MirrorOf('A'), '*'};
    EXPECT_EQ(decoder.DecodeRow(SymbolSamples("PAB", 2, 5, 3)), expected);
}

struct ElementCase {
    const char* name;
    std::vector<int> widths;  // bar, space, bar, ... nine elements
    char expected;
};
void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.name; }

class CharacterClassification : public ::testing::TestWithParam<ElementCase> {};

// A lone character without start or stop characters decodes to exactly one character, so these
// cases test classification alone.
TEST_P(CharacterClassification, PicksTheWideElements) {
    Code39Reader decoder;
    EXPECT_EQ(decoder.DecodeRow(ElementSamples(GetParam().widths)),
              std::string(1, GetParam().expected));
}

// In EqualBarsEarlierWins the four spaces also tie, and 'U' (wwnnnnnnw) shows that the first
// space, element 1, is taken as the wide one.
INSTANTIATE_TEST_SUITE_P(Widths, CharacterClassification,
                         ::testing::Values(
                             // Space sum 13, bar sum 10: ratio 1.3 exactly, three wide spaces.
                             ElementCase{"Ratio13To10", {2, 4, 2, 3, 2, 3, 2, 3, 2}, '$'},
                             // Space sum 12, bar sum 10: two wide bars and one wide space.
                             ElementCase{"Ratio12To10", {2, 3, 2, 3, 2, 3, 2, 3, 2}, 'W'},
                             // Bars 0..3 tie for the second wide place: the first of them wins.
                             ElementCase{"EqualBarsEarlierWins", {2, 2, 2, 2, 2, 2, 2, 2, 4}, 'U'}),
                         [](const auto& info) { return info.param.name; });

// With one quiet sample, column 0 is the only light sample before the first bar. Making it dark
// changes nothing, so column 0 is skipped.
TEST(Decode39, ColumnZeroIsNeverExamined) {
    std::vector<int32_t> samples = SymbolSamples("*A*", 2, 5, 1);
    samples[0] = test::kDark;  // would open a bogus first bar
    Code39Reader decoder;
    EXPECT_EQ(decoder.DecodeRow(samples), "*A*");
}

// The three rows are empty, a lone dark sample, and a symbol cut by its three quiet samples. None
// holds a complete character. An all-light raster then leaves the merged text and all three line
// texts empty.
TEST(Decode39, LinesWithoutACompleteCharacterAreEmpty) {
    Code39Reader decoder;
    EXPECT_EQ(decoder.DecodeRow(std::vector<int32_t>{}), "");
    EXPECT_EQ(decoder.DecodeRow(std::vector<int32_t>{test::kDark}), "");
    std::vector<int32_t> unclosed = SymbolSamples("*", 2, 5, 3);
    unclosed.resize(unclosed.size() - 3);  // the fifth bar runs to the end
    EXPECT_EQ(decoder.DecodeRow(unclosed), "");

    test::FillRaster(gRaster, test::kLight);
    EXPECT_EQ(decoder.Decode(gRaster, Rect{0, 0, 200, 60}), "");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(decoder.LineTexts()[k], "");
}

// A light value of 1 reads like 255, as the nonzero values of FillWithCoordinates also read as
// light.
TEST(Decode39, UnitOfALightSampleDoesNotMatter) {
    std::vector<int32_t> samples = SymbolSamples("*5*", 2, 5, 3);
    std::replace(samples.begin(), samples.end(), test::kLight, 1);
    Code39Reader decoder;
    EXPECT_EQ(decoder.DecodeRow(samples), "*5*");
}

// The requested count is applied by Decode and stays visible afterwards: 0 and -1 become 1, 9
// becomes 5, and 3 is kept.
TEST(Decode39, RetryIsClampedAndKept) {
    struct Case {
        int32_t set;
        int32_t used;
    };
    test::FillRaster(gRaster, test::kLight);
    Code39Reader decoder;
    for (const Case c : {Case{0, 1}, Case{-1, 1}, Case{9, 5}, Case{3, 3}}) {
        decoder.SetScanLines(c.set);
        decoder.Decode(gRaster, Rect{0, 0, 100, 40});
        EXPECT_EQ(decoder.ScanLines(), c.used) << "ScanLines " << c.set;
    }
}

// Rows 10..40 span 31 rows; 31 div 3 = 10, and each line sits half a step in: 15, 25, 35. Entry
// 101, past the region's last column, reads 0.
TEST(Decode39, HorizontalLinesSampleTheRegionRows) {
    FillWithCoordinates(gRaster);
    Code39Reader decoder;
    decoder.Decode(gRaster, Rect{0, 10, 100, 40});
    const int rows[] = {15, 25, 35};
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s <= 100; ++s)
            ASSERT_EQ(decoder.Rows()[k][s], gRaster(s, rows[k])) << "line " << k << " column " << s;
    EXPECT_EQ(decoder.Rows()[0][101], 0);
}

TEST(Decode39, ScanDirectionFollowsTheRegionShape) {
    FillWithCoordinates(gRaster);
    Code39Reader decoder;
    decoder.Decode(gRaster, Rect{0, 0, 100, 100});  // square: rows
    EXPECT_EQ(decoder.Rows()[0][7], gRaster(7, 16));
    decoder.Decode(gRaster, Rect{0, 0, 100, 101});  // one taller: columns
    EXPECT_EQ(decoder.Rows()[0][7], gRaster(16, 7));
    EXPECT_EQ(decoder.Rows()[2][7], gRaster(16 + 2 * 33, 7));
}

// The symbol runs down rows 0.. of columns 20..60, so the region is taller than wide and is
// scanned by columns.
TEST(Decode39, VerticalLinesReadALyingSymbol) {
    test::FillRaster(gRaster, test::kLight);
    const std::vector<int32_t> samples = SymbolSamples("*Q7*", 2, 5, 6);
    test::PaintColumns(gRaster, samples, 0, 20, 60);
    Code39Reader decoder;
    EXPECT_EQ(decoder.Decode(gRaster, Rect{20, 0, 60, static_cast<int32_t>(samples.size())}),
              "*Q7*");
}

// The symbol ends at column 99. With x2 = 100 the closing light sample is never reached and the
// stop character stays incomplete, while x2 = 101 includes it.
TEST(Decode39, LastColumnOfTheRegionIsNotExamined) {
    std::vector<int32_t> samples = SymbolSamples("*A*", 2, 5, 1);
    samples.resize(samples.size() - 1);  // ends on the stop character's last bar
    test::FillRaster(gRaster, test::kLight);
    test::PaintRows(gRaster, samples, 100 - static_cast<int>(samples.size()), 10, 40);
    Code39Reader decoder;
    // The light sample in column 100 that would close the stop character is never examined.
    EXPECT_EQ(decoder.Decode(gRaster, Rect{0, 10, 100, 40}), "*A");
    EXPECT_EQ(decoder.Decode(gRaster, Rect{0, 10, 101, 40}), "*A*");
    EXPECT_EQ(decoder.Matches(), 0);
}

// The oversized rectangle reads the whole symbol; the rectangles wholly below-right and wholly
// above-left read nothing.
TEST(Decode39, RectangleOutsideTheRasterIsClipped) {
    test::FillRaster(gRaster, test::kLight);
    test::PaintRows(gRaster, SymbolSamples("*A*", 2, 5, 4), 0, 0, 240);
    Code39Reader decoder;
    EXPECT_EQ(decoder.Decode(gRaster, Rect{-50, -10, 400, 300}), "*A*");
    EXPECT_EQ(decoder.Decode(gRaster, Rect{500, 500, 900, 600}), "");
    EXPECT_EQ(decoder.Decode(gRaster, Rect{-900, -900, -500, -600}), "");
}

struct MergeCase {
    const char* name;
    std::vector<std::string> lines;
    std::string merged;
};
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class LineVote : public ::testing::TestWithParam<MergeCase> {};

// Line k's band, rows 10 + 10k..19 + 10k, contains its scan row 15 + 10k, so each line reads only
// its own text.
TEST_P(LineVote, MergesByPosition) {
    // Three bands of rows 10..40, one per scan line (rows 15, 25, 35).
    test::FillRaster(gRaster, test::kLight);
    const auto& lines = GetParam().lines;
    for (int k = 0; k < 3; ++k)
        test::PaintRows(gRaster, SymbolSamples(lines[k], 1, 2, 4), 0, 10 + 10 * k, 19 + 10 * k);
    Code39Reader decoder;
    EXPECT_EQ(decoder.Decode(gRaster, Rect{0, 10, 300, 40}), GetParam().merged);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(decoder.LineTexts()[k], lines[k]);
}

// Decode's merge writes '\0' where no position has support, including the extra characters of a
// longer line. AgreedText below uses '?' instead.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineVote,
    ::testing::Values(
        MergeCase{"MajorityWins", {"*AB*", "*AB*", "*XB*"}, "*AB*"},
        MergeCase{"NoAgreementGivesZero", {"*A*", "*B*", "*C*"}, std::string("*\0*", 3)},
        MergeCase{"LongerLineUnsupported", {"*AB*", "*AB*DE", "*AB*"}, std::string("*AB*\0\0", 6)}),
    [](const auto& info) { return info.param.name; });

struct AgreementCase {
    const char* name;
    std::vector<std::string> lines;
    std::string agreed;
};
void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.name; }

class ReadingLinesAgree : public ::testing::TestWithParam<AgreementCase> {};

// Lines that read nothing do not vote, and only lines reaching a position vote there. A tie, such
// as one vote each out of two, gives '?', and a '?' from one line can be outvoted.
TEST_P(ReadingLinesAgree, OnTheirText) { EXPECT_EQ(AgreedText(GetParam().lines), GetParam().agreed); }

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadingLinesAgree,
    ::testing::Values(
        AgreementCase{"OneReadingLineOfThree", {"", "*AB12345*", ""}, "*AB12345*"},
        AgreementCase{"OneLineAlone", {"*A*"}, "*A*"},
        AgreementCase{"MajorityWins", {"*AB*", "*XB*", "*XB*"}, "*XB*"},
        AgreementCase{"NoMajorityIsUnread", {"*A*", "*B*", "*C*"}, "*?*"},
        AgreementCase{"HalfIsNoMajority", {"*AB*", "", "*XB*"}, "*?B*"},
        AgreementCase{"OnlyTheLinesReachingAPositionVote", {"*AB*", "*AB*DE", "*AB*"}, "*AB*DE"},
        AgreementCase{"UnreadCharacterOutvoted", {"*?B*", "*AB*", "*AB*"}, "*AB*"},
        AgreementCase{"NothingRead", {"", "", ""}, ""},
        AgreementCase{"NoLines", {}, ""}),
    [](const auto& info) { return info.param.name; });

// With one scan line no position finds support from a second line, so the merge gives three '\0'
// while the line text holds "*A*".
TEST(Decode39, OneLineFindsNoSupport) {
    test::FillRaster(gRaster, test::kLight);
    test::PaintRows(gRaster, SymbolSamples("*A*", 2, 5, 4), 0, 0, 60);
    Code39Reader decoder;
    decoder.SetScanLines(1);
    EXPECT_EQ(decoder.Decode(gRaster, Rect{0, 0, 200, 60}), std::string(3, '\0'));
    EXPECT_EQ(decoder.LineTexts()[0], "*A*");
}

// All three lines read the full 20 characters, yet only positions 0..14 are merged. The line text
// keeps the whole reading.
TEST(Decode39, LongLinesVoteWithTheirFirstFifteenCharacters) {
    const std::string text = "*ABCDEFGHIJKLMNOPQR*";  // 20 characters
    test::FillRaster(gRaster, test::kLight);
    test::PaintRows(gRaster, SymbolSamples(text, 1, 2, 4), 0, 0, 60);
    Code39Reader decoder;
    const std::string merged = decoder.Decode(gRaster, Rect{0, 0, 300, 60});
    EXPECT_EQ(merged, text.substr(0, 15) + std::string(5, '\0'));
    EXPECT_EQ(decoder.LineTexts()[0], text);
}

// DecodeRow after Decode leaves both two-line texts and the scan-line count unchanged.
TEST(Decode39, Data39LeavesTheLineTextsAndRetryAlone) {
    test::FillRaster(gRaster, test::kLight);
    test::PaintRows(gRaster, SymbolSamples("*A*", 2, 5, 4), 0, 0, 60);
    Code39Reader decoder;
    decoder.SetScanLines(2);
    decoder.Decode(gRaster, Rect{0, 0, 200, 60});
    EXPECT_EQ(decoder.DecodeRow(SymbolSamples("*B*", 2, 5, 4)), "*B*");
    EXPECT_EQ(decoder.LineTexts()[0], "*A*");
    EXPECT_EQ(decoder.LineTexts()[1], "*A*");
    EXPECT_EQ(decoder.ScanLines(), 2);
}

// Characters of nine one-sample elements and a one-sample gap read as 'W': ten samples each,
// so a full row holds 64 of them, more than the module buffer's 53.
TEST(Decode39, OverlongRowsStopAtWhatTheBuffersHold) {
    // The leading light sample keeps column 0, which is never examined, clear of the first bar. 64
    // characters take 641 samples and 70 take 701, and both stop at 53.
    Code39Reader decoder;
    for (const size_t characters : {64u, 70u}) {
        std::vector<int32_t> samples{test::kLight};
        for (size_t c = 0; c < characters; ++c) {
            for (int e = 0; e < 9; ++e) samples.push_back(e % 2 == 0 ? test::kDark : test::kLight);
            samples.push_back(test::kLight);
        }
        EXPECT_EQ(decoder.DecodeRow(samples), std::string(53, 'W')) << samples.size() << " samples";
    }
}

}  // namespace
}  // namespace kensa
