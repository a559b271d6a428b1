// What kensa-cli's verdicts mean: the exit status of a batch, a registration that is refused,
// the judgement threshold and the calibration from sample parts, on photographs.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

// kData is the test data folder fixed at build time by KENSA_TEST_DATA; every picture path in this
// file is built from it, and the astronaut picture is the reference of every run.
const std::filesystem::path kData = KENSA_TEST_DATA;
const std::string kAstronaut = (kData / "batch" / "astro_ref.png").string();

// Calibration("good_1") gives <data>/calibration/good_1.png.
std::string Calibration(const std::string& name) { return (kData / "calibration" / (name + ".png")).string(); }

// The reference, the 40,30 window and the frame come first, and `more` is appended in order, so
// options given in `more` (such as --judgement) follow --frame and come before the pictures; for
// example Inspect("1,2,3,4", {"a.png"}) yields inspect --reference <astronaut> --window 40,30
// --frame 1,2,3,4 a.png.
std::vector<std::string> Inspect(const std::string& frame, std::vector<std::string> more) {
    std::vector<std::string> args{"inspect", "--reference", kAstronaut, "--window", "40,30", "--frame", frame};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// ScratchFolder provides `dir`, the working folder of every run and the place of files that must
// not exist.
class Verdicts : public ScratchFolder {};

// One batch: its label for failure messages, its pictures in order and the exit status expected of
// it.
struct StatusCase {
    const char* name;
    std::vector<std::string> pictures;
    int exitCode;
};

// The expected statuses are 0 when every picture is OK and 3 when one is NG. When an NG comes with
// an unreadable picture the status is 1, so the error outranks the NG.
TEST_F(Verdicts, ExitStatusTellsAnAllOkBatchFromOneWithAnNgOrAnError) {
    const std::string brick = (kData / "batch" / "astro_brick.png").string();
    // Nothing creates missing.png in the scratch folder, so reading it fails.
    const std::string missing = (dir / "missing.png").string();
    const StatusCase cases[] = {
        {"AllOk", {kAstronaut, Calibration("good_1")}, 0},
        {"OneNg", {kAstronaut, brick}, 3},
        {"NgAndUnreadable", {brick, missing}, 1},
    };
    for (const StatusCase& c : cases) {
        const CliOutput run = RunCli(Inspect("100,80,180,120", c.pictures), dir);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err;
        // One output line per picture, the unreadable one included.
        EXPECT_EQ(run.lines.size(), c.pictures.size()) << c.name;
    }
}

TEST_F(Verdicts, AnNgLineAfterAnOkCarriesNoValuesOfIt) {
    const std::string brick = (kData / "batch" / "astro_brick.png").string();
    const CliOutput run = RunCli(Inspect("100,80,180,120", {kAstronaut, brick}), dir);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(JsonField(run.lines[1], "result"), "\"NG\"");
    // Eighteen zeros: the NG line must not reuse the measured values of the OK picture printed
    // just before it.
    EXPECT_EQ(JsonField(run.lines[1], "intDt"), "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]");
}

TEST_F(Verdicts, AFrameTheSearchCannotReachIsRefused) {
    // Dragged in the lower right corner of the window: the search cannot reach that place.
    const CliOutput run = RunCli(Inspect("266,182,316,232", {kAstronaut}), dir);
    // Status 2 with an empty stdout shows the refusal happens before any picture is read.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty()) << "nothing is inspected";
    EXPECT_NE(run.err.find("registration refused: the frame is too near the edge"), std::string::npos) << run.err;
}

// The default threshold judges both look-alikes OK; the cat's score is then known to be under 70,
// so --judgement 70 must turn it NG while still reporting the same score.
TEST_F(Verdicts, TheJudgementThresholdRejectsALookAlike) {
    // A frame on the astronaut's shoulder finds look-alikes in photographs of other things.
    const std::string cat = Calibration("other_cat"), coffee = Calibration("other_coffee");
    const CliOutput lenient = RunCli(Inspect("200,100,220,150", {cat, coffee}), dir);
    ASSERT_EQ(lenient.lines.size(), 2u);
    for (const std::string& line : lenient.lines) ASSERT_EQ(JsonField(line, "result"), "\"OK\"") << line;
    const int catScore = std::stoi(JsonField(lenient.lines[0], "judgement"));
    const int coffeeScore = std::stoi(JsonField(lenient.lines[1], "judgement"));
    // Guards the premise: with a cat score of 70 or more the strict run would prove nothing.
    ASSERT_LT(catScore, 70);

    const CliOutput strict = RunCli(Inspect("200,100,220,150", {"--judgement", "70", cat}), dir);
    EXPECT_EQ(strict.exitCode, 3);
    EXPECT_EQ(JsonField(strict.lines.at(0), "result"), "\"NG\"");
    EXPECT_EQ(JsonField(strict.lines.at(0), "judgement"), std::to_string(catScore)) << "what was found";

    // Boundary on the coffee score: a threshold equal to the score still passes, and score + 1
    // fails.
    const std::string atScore = std::to_string(coffeeScore), above = std::to_string(coffeeScore + 1);
    EXPECT_EQ(JsonField(RunCli(Inspect("200,100,220,150", {"--judgement", atScore, coffee}), dir).lines.at(0), "result"),
              "\"OK\"");
    EXPECT_EQ(JsonField(RunCli(Inspect("200,100,220,150", {"--judgement", above, coffee}), dir).lines.at(0), "result"),
              "\"NG\"");
}

// Calibrated on five good pictures of a part, the settings keep the part's other pictures OK
// and make photographs of other things NG.
TEST_F(Verdicts, CalibrationOnGoodPicturesSeparatesThePartFromOtherThings) {
    // calibrate takes the same reference, window and frame options as inspect, followed by the
    // good pictures.
    std::vector<std::string> args{"calibrate", "--reference", kAstronaut, "--window", "40,30", "--frame",
                                  "200,100,220,150"};
    for (const char* good : {"good_1", "good_2", "good_3", "good_4", "good_5"}) args.push_back(Calibration(good));
    const CliOutput calibrated = RunCli(args, dir);
    ASSERT_EQ(calibrated.exitCode, 0) << calibrated.err;
    ASSERT_EQ(calibrated.lines.size(), 1u);
    const nlohmann::json result = nlohmann::json::parse(calibrated.lines[0]);
    ASSERT_TRUE(result["recommended_quality"].is_number()) << calibrated.out;
    // The recommended values are passed on as text to the inspect run below.
    const std::string quality = std::to_string(result["recommended_quality"].get<int>());
    const std::string judgement = std::to_string(result["recommended_judgement"].get<int>());
    EXPECT_EQ(result["pictures"].size(), 5u);

    std::vector<std::string> checked{"--quality", quality, "--judgement", judgement};
    // Line i answers the i-th picture: the first four are good pictures that calibration never saw
    // and must be OK, and the last four show other things and must be NG.
    for (const char* name : {"good_6", "good_7", "good_8", "good_9", "other_coffee", "other_cat", "other_gravel",
                             "other_motorcycle"})
        checked.push_back(Calibration(name));
    const CliOutput run = RunCli(Inspect("200,100,220,150", checked), dir);
    ASSERT_EQ(run.lines.size(), 8u);
    for (size_t i = 0; i < run.lines.size(); ++i)
        EXPECT_EQ(JsonField(run.lines[i], "result"), i < 4 ? "\"OK\"" : "\"NG\"") << run.lines[i];
}

TEST_F(Verdicts, CalibrationSaysWhenGoodAndBadOverlap) {
    // The part's own picture given as bad as well as good: nothing can tell them apart.
    const CliOutput run = RunCli({"calibrate", "--reference", kAstronaut, "--window", "40,30", "--frame",
                                  "100,80,180,120", Calibration("good_1"), "--bad", Calibration("good_1")},
                                 dir);
    // Status 3 here marks a calibration that could not separate good from bad, with both
    // recommendations null.
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const nlohmann::json result = nlohmann::json::parse(run.lines.at(0));
    EXPECT_TRUE(result["recommended_quality"].is_null());
    EXPECT_TRUE(result["recommended_judgement"].is_null());
    EXPECT_NE(result["problem"].get<std::string>().find("overlap"), std::string::npos) << run.out;
    // Entries follow the order given, so the --bad picture is the second.
    EXPECT_EQ(result["pictures"][1]["kind"], "bad");
}

}  // namespace
}  // namespace kensa::test
