/*
 * Checks that SecondsText writes a microsecond duration as seconds with exactly six decimals,
 * through one parameterised test run over a table of cases.
 */
#include <gtest/gtest.h>

#include "results/SecondsText.h"

namespace kensa::cli {
namespace {

struct SecondsCase {
    int64_t microseconds;
    const char* text;
};

class SecondsTextCases : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsTextCases, SixDecimals) {
    EXPECT_EQ(SecondsText(std::chrono::microseconds(GetParam().microseconds)), GetParam().text);
}

// The fraction is zero-padded to six digits and whole seconds carry over: 9'876 gives 0.009876 and
// 1'000'000 gives 1.000000, and 0 still shows all six zeros.
INSTANTIATE_TEST_SUITE_P(Cases, SecondsTextCases,
                         ::testing::Values(SecondsCase{0, "0.000000"}, SecondsCase{1, "0.000001"},
                                           SecondsCase{9'876, "0.009876"},
                                           SecondsCase{453'000, "0.453000"},
                                           SecondsCase{999'999, "0.999999"},
                                           SecondsCase{1'000'000, "1.000000"},
                                           SecondsCase{12'345'678, "12.345678"}));

}  // namespace
}  // namespace kensa::cli
