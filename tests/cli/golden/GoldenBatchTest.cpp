// The batch of tests/data/batch run through the built kensa-cli: every run must print exactly
// the golden lines recorded from the engine before a change, apart from the measured takt time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CliRunner.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

const std::filesystem::path kBatch = std::filesystem::path(KENSA_TEST_DATA) / "batch";

struct BatchRun {
    std::string name;
    std::vector<std::string> args;
};

void PrintTo(const BatchRun& run, std::ostream* out) { *out << run.name; }

// runs.txt: "NAME ARG..." per line; blank lines and lines starting with '#' are skipped.
std::vector<BatchRun> ReadRuns() {
    std::ifstream in(kBatch / "runs.txt");
    std::vector<BatchRun> runs;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        BatchRun run;
        if (!(words >> run.name) || run.name.front() == '#') continue;
        for (std::string arg; words >> arg;) run.args.push_back(arg);
        runs.push_back(std::move(run));
    }
    return runs;
}

std::string ReadGolden(const std::string& name) {
    std::ifstream in(kBatch / "golden" / (name + ".jsonl"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The takt time is measured, so its value (a number; null stays) is the one thing not compared.
std::string MaskTakt(const std::string& text) {
    static const std::regex kTakt(R"("takt_s": -?[0-9][0-9.eE+-]*)");
    return std::regex_replace(text, kTakt, R"("takt_s": T)");
}

// The refined pose that OK lines end with came after the golden lines were recorded; every
// field before it must be as recorded.
std::string DropRefinedPose(const std::string& text) {
    static const std::regex kRefined(R"(, "centre_refined": \[[^\]]*\], "tilt_refined_deg": )"
                                     R"([^,]*, "correlation_refined": [^}]*\})");
    return std::regex_replace(text, kRefined, "}");
}

bool HasErrorLine(const std::string& text) { return text.find("\"error\": ") != std::string::npos; }
bool HasRejection(const std::string& text) {
    return text.find("\"result\": \"NG\"") != std::string::npos || text.find("\"result\": \"none\"") != std::string::npos;
}
// 1 for a picture that could not be read, else 3 for an NG, else 0.
int ExpectedExitCode(const std::string& golden) {
    if (HasErrorLine(golden)) return 1;
    return HasRejection(golden) ? 3 : 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every run with the engine's default thread count (0: no --threads) and with 1, 2 and 4.
constexpr int kDefaultThreads = 0;
using GoldenCase = std::tuple<BatchRun, int>;

class GoldenBatch : public ScratchFolder, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenBatch, PrintsTheGoldenLines) {
    const auto& [run, threads] = GetParam();
    const std::string golden = ReadGolden(run.name);
    ASSERT_FALSE(golden.empty()) << "no golden output for " << run.name;
    std::vector<std::string> args = run.args;
    if (threads != kDefaultThreads) args.insert(args.begin() + 1, {"--threads", std::to_string(threads)});
    const CliOutput output = RunCli(args, dir, kBatch);
    EXPECT_EQ(output.exitCode, ExpectedExitCode(golden)) << output.err;
    const std::vector<std::string> expected = Lines(MaskTakt(golden));
    const std::vector<std::string> actual = Lines(MaskTakt(DropRefinedPose(output.out)));
    ASSERT_EQ(actual.size(), expected.size()) << output.out;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(output.out.back(), '\n');
}

TEST(GoldenBatchMask, HidesOnlyTheTaktValue) {
    EXPECT_EQ(MaskTakt(R"({"takt_s": 0.28, "x": 1})"), R"({"takt_s": T, "x": 1})");
    EXPECT_EQ(MaskTakt(R"({"takt_s": 0.281234, "outline": [1]})"), R"({"takt_s": T, "outline": [1]})");
    EXPECT_EQ(MaskTakt(R"({"takt_s": null})"), R"({"takt_s": null})");
    EXPECT_EQ(MaskTakt(R"({"tilt_deg": 0.28})"), R"({"tilt_deg": 0.28})");
}

TEST(GoldenBatchMask, DropsOnlyTheRefinedPoseAtTheEnd) {
    EXPECT_EQ(DropRefinedPose(R"({"intDt": [1, 2], "centre_refined": [1.500, -2.000], )"
                              R"("tilt_refined_deg": 359.875, "correlation_refined": 0.98765})"),
              R"({"intDt": [1, 2]})");
    const std::string withoutPose = R"({"centre": [1, 2], "intDt": [3]})";
    EXPECT_EQ(DropRefinedPose(withoutPose), withoutPose);
}

std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& info) {
    const auto& [run, threads] = info.param;
    return run.name + (threads == kDefaultThreads ? "_default" : "_threads" + std::to_string(threads));
}

INSTANTIATE_TEST_SUITE_P(Runs, GoldenBatch,
                         ::testing::Combine(::testing::ValuesIn(ReadRuns()),
                                            ::testing::Values(kDefaultThreads, 1, 2, 4)),
                         CaseName);

}  // namespace
}  // namespace kensa::test
