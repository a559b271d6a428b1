#include <gtest/gtest.h>

#include <regex>

#include "CliRunner.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

// A 400 x 300 cut of the photograph; the window at (40, 30) and a frame around the helmet's
// edge in the window.
constexpr int kCutX = 40;
constexpr int kCutY = 60;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class InspectCommand : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        reference = Save(AstronautCut(kCutX, kCutY, kWidth, kHeight), "reference.bmp");
    }
    std::vector<std::string> Inspect(std::vector<std::string> pictures) const {
        std::vector<std::string> args{"inspect",  "--reference", reference,      "--window",
                                      "40,30",    "--frame",     "100,80,180,120"};
        args.insert(args.end(), pictures.begin(), pictures.end());
        return args;
    }
    std::string reference;
};

TEST_F(InspectCommand, ReferenceItselfIsAPerfectMatch) {
    const CliOutput run = RunCli(Inspect({reference}), dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 1u);
    const std::string& line = run.lines[0];
    EXPECT_EQ(JsonField(line, "file"), "\"" + reference + "\"");
    EXPECT_EQ(JsonField(line, "result"), "\"OK\"");
    EXPECT_EQ(JsonField(line, "judgement"), "100");
    EXPECT_EQ(JsonField(line, "tilt_deg"), "0.0");
    // The frame (100, 80)-(180, 120) is found where it was drawn.
    EXPECT_EQ(JsonField(line, "outline"), "[[100, 80], [180, 80], [180, 120], [100, 120]]");
    EXPECT_EQ(JsonField(line, "centre"), "[180, 130]");
    // Seconds to the microsecond.
    EXPECT_TRUE(std::regex_match(JsonField(line, "takt_s"), std::regex(R"([0-9]+\.[0-9]{6})")))
        << JsonField(line, "takt_s");
    EXPECT_EQ(JsonField(line, "intDt").front(), '[');
}

TEST_F(InspectCommand, ShiftedPictureMovesTheCentre) {
    const std::string shifted = Save(AstronautCut(kCutX + 4, kCutY - 3, kWidth, kHeight), "s.bmp");
    const CliOutput run = RunCli(Inspect({reference, shifted}), dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(JsonField(run.lines[1], "result"), "\"OK\"");
    EXPECT_EQ(JsonField(run.lines[1], "centre"), "[176, 133]");
}

TEST_F(InspectCommand, BatchGoesOnPastPicturesThatCannotBeChecked) {
    const std::string missing = (dir / "missing.bmp").string();
    const std::string small = Save(AstronautCut(0, 0, 320, 240), "small.bmp");
    const CliOutput run = RunCli(Inspect({missing, small, reference}), dir);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(JsonField(run.lines[0], "file"), "\"" + missing + "\"");
    EXPECT_EQ(JsonField(run.lines[0], "error"), "\"the file does not exist\"");
    EXPECT_EQ(JsonField(run.lines[1], "error"),
              "\"the picture is 320 x 240 pixels, the reference 400 x 300\"");
    EXPECT_EQ(JsonField(run.lines[1], "result"), "");
    EXPECT_EQ(JsonField(run.lines[2], "result"), "\"OK\"");
}

TEST_F(InspectCommand, UnrelatedPictureIsNotGood) {
    QImage plain(kWidth, kHeight, QImage::Format_RGB888);
    plain.fill(Qt::gray);
    const CliOutput run = RunCli(Inspect({Save(plain, "plain.bmp")}), dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_NE(JsonField(run.lines[0], "result"), "\"OK\"");
    for (const char* field : {"judgement", "quality", "tilt_deg", "takt_s", "outline", "centre"})
        EXPECT_EQ(JsonField(run.lines[0], field), "null") << field;
}

TEST_F(InspectCommand, UnreadableReferenceIsAFileError) {
    const CliOutput run = RunCli({"inspect", "--reference", (dir / "none.bmp").string(),
                                  "--window", "0,0", "--frame", "100,80,180,120", reference},
                                 dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("cannot read the reference picture"), std::string::npos) << run.err;
}

TEST_F(InspectCommand, WindowLeavingThePictureIsRefused) {
    const CliOutput run = RunCli({"inspect", "--reference", reference, "--window", "81,30",
                                  "--frame", "100,80,180,120", reference},
                                 dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("leaves the 400 x 300 reference picture"), std::string::npos) << run.err;
}

TEST_F(InspectCommand, FrameThatDoesNotFitIsRefused) {
    for (const char* option : {"--frame", "--frame-corners"}) {
        const CliOutput run = RunCli({"inspect", "--reference", reference, "--window", "40,30",
                                      option, "0,0,50,30", reference},
                                     dir);
        EXPECT_EQ(run.exitCode, 2) << option;
        EXPECT_NE(run.err.find(std::string(option) + ": the frame"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("does not fit the 320 x 240 window"), std::string::npos) << run.err;
    }
}

// The drag limits a frame to 120 pixels; given by its corners it keeps its size.
TEST_F(InspectCommand, FrameCornersAreNotLimitedLikeADrag) {
    const std::vector<std::string> common{"inspect", "--reference", reference, "--window", "40,30"};
    std::vector<std::string> drag = common, corners = common;
    for (const char* arg : {"--frame", "60,60,260,140", reference.c_str()}) drag.push_back(arg);
    for (const char* arg : {"--frame-corners", "60,60,260,140", reference.c_str()})
        corners.push_back(arg);
    const CliOutput dragged = RunCli(drag, dir);
    const CliOutput cornered = RunCli(corners, dir);
    ASSERT_EQ(dragged.exitCode, 0) << dragged.err;
    ASSERT_EQ(cornered.exitCode, 0) << cornered.err;
    EXPECT_EQ(JsonField(dragged.lines.at(0), "outline"), "[[60, 60], [180, 60], [180, 120], [60, 120]]");
    EXPECT_EQ(JsonField(cornered.lines.at(0), "outline"), "[[60, 60], [260, 60], [260, 140], [60, 140]]");
}

}  // namespace
}  // namespace kensa::test
