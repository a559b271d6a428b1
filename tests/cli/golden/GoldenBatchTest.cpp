// The batch of tests/data/batch run through the built kensa-cli: every run must print exactly
// the golden lines recorded from the engine before a change, apart from the measured takt time.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "CliRunner.h"
#include "GoldenRuns.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

// Every run with the engine's default thread count (0: no --threads) and with 1, 2 and 4.
constexpr int kDefaultThreads = 0;
using GoldenCase = std::tuple<BatchRun, int>;

// Each parameter pairs a run read from runs.txt with a thread count.
class GoldenBatch : public ScratchFolder, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenBatch, PrintsTheGoldenLines) {
    const auto& [run, threads] = GetParam();
    const std::string golden = ReadGolden(run.name);
    ASSERT_FALSE(golden.empty()) << "no golden output for " << run.name;
    std::vector<std::string> args = run.args;
    // --threads goes right after the command name so args[0] stays the command; the default case
    // adds nothing.
    if (threads != kDefaultThreads) args.insert(args.begin() + 1, {"--threads", std::to_string(threads)});
    const CliOutput output = RunCli(args, dir, kBatch);
    // The expected status comes from the golden text itself: 1 if it holds an error line, else 3
    // if it holds an NG or none result, else 0.
    EXPECT_EQ(output.exitCode, ExpectedExitCode(golden)) << output.err;
    const std::vector<std::string> expected = Lines(MaskTakt(golden));
    // The refined pose is dropped from the actual output only, since the golden lines never had
    // it; takt is masked on both sides.
    const std::vector<std::string> actual = Lines(MaskTakt(DropRefinedPose(output.out)));
    ASSERT_EQ(actual.size(), expected.size()) << output.out;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    // Lines() would hide a missing final newline, so it is checked on the raw output.
    EXPECT_EQ(output.out.back(), '\n');
}

TEST(GoldenBatchMask, HidesOnlyTheTaktValue) {
    EXPECT_EQ(MaskTakt(R"({"takt_s": 0.28, "x": 1})"), R"({"takt_s": T, "x": 1})");
    EXPECT_EQ(MaskTakt(R"({"takt_s": 0.281234, "outline": [1]})"), R"({"takt_s": T, "outline": [1]})");
    // null stays, since the pattern needs a digit after an optional minus sign.
    EXPECT_EQ(MaskTakt(R"({"takt_s": null})"), R"({"takt_s": null})");
    EXPECT_EQ(MaskTakt(R"({"tilt_deg": 0.28})"), R"({"tilt_deg": 0.28})");
}

TEST(GoldenBatchMask, DropsOnlyTheRefinedPoseAtTheEnd) {
    // The comma before centre_refined and the closing brace are consumed, and the brace is put
    // back.
    EXPECT_EQ(DropRefinedPose(R"({"intDt": [1, 2], "centre_refined": [1.500, -2.000], )"
                              R"("tilt_refined_deg": 359.875, "correlation_refined": 0.98765})"),
              R"({"intDt": [1, 2]})");
    const std::string withoutPose = R"({"centre": [1, 2], "intDt": [3]})";
    EXPECT_EQ(DropRefinedPose(withoutPose), withoutPose);
}

std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& info) {
    const auto& [run, threads] = info.param;
    // For example run "ok" gives "ok_default" and "ok_threads2".
    return run.name + (threads == kDefaultThreads ? "_default" : "_threads" + std::to_string(threads));
}

// Every run is crossed with each of the four thread settings.
INSTANTIATE_TEST_SUITE_P(Runs, GoldenBatch,
                         ::testing::Combine(::testing::ValuesIn(ReadRuns()),
                                            ::testing::Values(kDefaultThreads, 1, 2, 4)),
                         CaseName);

}  // namespace
}  // namespace kensa::test
