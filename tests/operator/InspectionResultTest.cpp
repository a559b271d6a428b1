/*
 * Checks the result line and the typed quality and strictness texts. ComputeInspectionResult takes
 * a slot's result fields and two millisecond clock readings, and returns judgement, quality, takt
 * and the printed line. ParseQuality and StrictnessFromText read typed text, full-width forms
 * included, and SetThresholds turns a quality into the slot's thresholds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "operator/OperatorLogic.h"

namespace kensa::test {
namespace {

// Puts the correlation, the two scores and the rotation at results indices 7, 2, 5 and 6, which
// are the fields these tests vary. Every other field stays as a default SlotRecord has it.
SlotRecord Scores(int32_t correlation, int32_t score1, int32_t score2, int32_t rotation) {
    SlotRecord r;
    r.results[7] = correlation;
    r.results[2] = score1;
    r.results[5] = score2;
    r.results[6] = rotation;
    return r;
}

TEST(InspectionResult, WorkedResultLine) {
    // Correlation 85123 truncates to judgement 85, and the weaker score, 55000, gives quality 43.
    // Rotation 5236 prints as -3.0 degrees, and 1453 - 1000 = 453 ms prints as 0.45 s.
    const InspectionResult res =
        ComputeInspectionResult(Scores(85123, 60000, 55000, 5236), 1000, 1453);
    EXPECT_EQ(res.judgement, 85);
    EXPECT_EQ(res.quality, 43);
    EXPECT_EQ(res.line, " 判定値: 85   検索品質値: 43   傾き(度): -3.0   タクト(秒): 0.45");
}

TEST(InspectionResult, JudgementIsTheCorrelationInThousandths) {
    EXPECT_EQ(ComputeInspectionResult(Scores(49999, 0, 0, 0), 0, 0).judgement, 49);
    EXPECT_EQ(ComputeInspectionResult(Scores(50000, 0, 0, 0), 0, 0).judgement, 50);
    int32_t mismatches = 0;
    // Sweeps every correlation from 0 to 100000 against integer division by 1000, so no value in
    // that range rounds up.
    for (int32_t v = 0; v <= 100000; ++v) {
        if (ComputeInspectionResult(Scores(v, 0, 0, 0), 0, 0).judgement != v / 1000) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(InspectionResult, QualityUsesTheWeakerScore) {
    // Equal scores of 20000 give quality 0, and a weaker score of 19000 gives -1 whichever of the
    // two carries it.
    EXPECT_EQ(ComputeInspectionResult(Scores(0, 20000, 20000, 0), 0, 0).quality, 0);
    EXPECT_EQ(ComputeInspectionResult(Scores(0, 19000, 60000, 0), 0, 0).quality, -1);
    EXPECT_EQ(ComputeInspectionResult(Scores(0, 60000, 19000, 0), 0, 0).quality, -1);
}

TEST(InspectionResult, TiltOfAWideFrameLiesInOneTurn) {
    const auto tilt = [](int32_t rotation) {
        const std::string line = ComputeInspectionResult(Scores(0, 0, 0, rotation), 0, 0).line;
        // Takes the text after the tilt label, up to the next space.
        const auto from = line.find("傾き(度): ") + std::string("傾き(度): ").size();
        return line.substr(from, line.find(' ', from) - from);
    };
    // The sign is flipped, and about 1745 units make a degree: -1745 reads 1.0 and -626573 reads
    // 359.0.
    EXPECT_EQ(tilt(-1745), "1.0");
    EXPECT_EQ(tilt(-626573), "359.0");
    EXPECT_EQ(tilt(0), "0.0") << "an unrotated pattern shows no minus sign";
}

TEST(InspectionResult, TaktSurvivesAClockWrap) {
    // Elapsed time is t1 - t0 in unsigned 32-bit arithmetic, so 353 - (2^32 - 100) wraps to 453
    // ms, which is compared exactly as 0.453L.
    const uint32_t t0 = UINT32_MAX - 99;  // 100 ms before the wrap
    const InspectionResult res = ComputeInspectionResult(Scores(0, 0, 0, 0), t0, 353);
    EXPECT_EQ(res.taktS, 0.453L);
    EXPECT_NE(res.line.find("タクト(秒): 0.45"), std::string::npos) << res.line;
}

TEST(InspectionResult, TaktTieRoundsUp) {
    // 125 ms is exactly 0.125 s: the tie goes up, as every other rounding here does.
    const InspectionResult res = ComputeInspectionResult(Scores(0, 0, 0, 0), 0, 125);
    EXPECT_NE(res.line.find("タクト(秒): 0.13"), std::string::npos) << res.line;
}

struct QualityText {
    const char* text;
    int32_t value;
};

class ParseQualityText : public ::testing::TestWithParam<QualityText> {};

// Leading spaces and a single sign are accepted. A trailing space, a second sign, a decimal point
// or a value past int32 gives 50. No range is checked here, so -3 stays -3.
TEST_P(ParseQualityText, ReadsAWholeNumberOrFallsBackTo50) {
    EXPECT_EQ(ParseQuality(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseQualityText,
    ::testing::Values(QualityText{"50", 50}, QualityText{"100", 100}, QualityText{"1", 1},
                      QualityText{"", 50}, QualityText{"abc", 50}, QualityText{"12a", 50},
                      QualityText{"  7", 7}, QualityText{"7 ", 50}, QualityText{"+7", 7},
                      QualityText{"-3", -3}, QualityText{"-", 50}, QualityText{"+-3", 50},
                      QualityText{"1.5", 50}, QualityText{"2147483647", 2147483647},
                      QualityText{"-2147483648", INT32_MIN}, QualityText{"2147483648", 50},
                      QualityText{"99999999999999999999", 50}));

// A strictness box: 1..100; a text that is not a whole number counts as 50; a whole number
// outside the range is refused (nullopt), however large.
struct StrictnessText {
    const char* text;
    std::optional<int32_t> value;
};

class StrictnessBox : public ::testing::TestWithParam<StrictnessText> {};

// Full-width digits are read too. "－１" parses as -1 and is refused as out of range rather than
// counted as 50.
TEST_P(StrictnessBox, TakesOneToHundred) {
    EXPECT_EQ(StrictnessFromText(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrictnessBox,
    ::testing::Values(StrictnessText{"1", 1}, StrictnessText{"100", 100}, StrictnessText{"９９", 99},
                      StrictnessText{"", 50}, StrictnessText{"abc", 50}, StrictnessText{"7 ", 50},
                      StrictnessText{"0", std::nullopt}, StrictnessText{"-5", std::nullopt},
                      StrictnessText{"101", std::nullopt}, StrictnessText{"1000000", std::nullopt},
                      StrictnessText{"99999999999999999999", std::nullopt},
                      StrictnessText{"－１", std::nullopt}));

// Full-width forms, as Japanese input mode types them, read as the ASCII text beside them.
struct FullWidthQuality {
    const char* typed;
    const char* ascii;
    int32_t value;
};

class ParseFullWidthQuality : public ::testing::TestWithParam<FullWidthQuality> {};

// Each typed text is checked against its ASCII twin, so both readings must give the same value.
TEST_P(ParseFullWidthQuality, ReadsAsTheAsciiText) {
    EXPECT_EQ(ParseQuality(GetParam().typed), GetParam().value) << '"' << GetParam().typed << '"';
    EXPECT_EQ(ParseQuality(GetParam().ascii), GetParam().value) << '"' << GetParam().ascii << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFullWidthQuality,
    ::testing::Values(FullWidthQuality{"９９", "99", 99}, FullWidthQuality{"－５", "-5", -5},
                      FullWidthQuality{"9９", "99", 99}, FullWidthQuality{"＋７", "+7", 7},
                      FullWidthQuality{"１００", "100", 100}, FullWidthQuality{"０", "0", 0},
                      FullWidthQuality{"　 ７", "  7", 7}, FullWidthQuality{"７　", "7 ", 50},
                      FullWidthQuality{"－", "-", 50}, FullWidthQuality{"＋－３", "+-3", 50},
                      FullWidthQuality{"１．５", "1.5", 50}, FullWidthQuality{"９ａ", "9a", 50},
                      FullWidthQuality{"２１４７４８３６４８", "2147483648", 50},
                      // The long vowel mark, which the input mode types for '-', is no sign.
                      FullWidthQuality{"ー５", "x5", 50},
                      // A full-width form cut short is no digit.
                      FullWidthQuality{"9\xEF\xBC", "9x", 50}));

struct ThresholdCase {
    const char* text;
    double c0;
    double c1;
    double c2;
};

class Thresholds : public ::testing::TestWithParam<ThresholdCase> {};

// thresholds[3] stays 0 in every case. The three distinct qualities fit c0 = 0.2 + 0.008 q, c1 =
// 0.009 q and c2 = q / 100, and empty or non-numeric text falls back to 50 and matches it.
TEST_P(Thresholds, ComeFromTheQualityBox) {
    SlotRecord r;
    SetThresholds(r, ParseQuality(GetParam().text));
    EXPECT_EQ(r.thresholds[0], GetParam().c0);
    EXPECT_EQ(r.thresholds[1], GetParam().c1);
    EXPECT_EQ(r.thresholds[2], GetParam().c2);
    EXPECT_EQ(r.thresholds[3], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Texts, Thresholds,
                         ::testing::Values(ThresholdCase{"50", 0.6, 0.45, 0.5},
                                           ThresholdCase{"100", 1.0, 0.9, 1.0},
                                           ThresholdCase{"1", 0.208, 0.009, 0.01},
                                           ThresholdCase{"", 0.6, 0.45, 0.5},
                                           ThresholdCase{"abc", 0.6, 0.45, 0.5}));

}  // namespace
}  // namespace kensa::test
