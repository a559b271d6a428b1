/*
 * Runs the built kensa-cli inspect command on cuts of the astronaut photograph and checks each
 * picture's JSON line, the exit status and the messages on standard error. SetUp saves the
 * reference cut in the scratch folder before each test. Inspect adds the test's pictures to
 * arguments with the window at (40, 30) and the frame (100, 80)-(180, 120). Cuts taken a few
 * pixels over, and MovedByFraction's move by fractions of a pixel, test where the frame is found;
 * other tests cover missing, mis-sized and plain pictures and refused arguments. The statuses seen
 * are 0 when all are OK, 1 for a file error, 2 for refused arguments and 3 for a picture not OK.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    // An identical picture scores the full 100.
    EXPECT_EQ(JsonField(line, "judgement"), "100");
    EXPECT_EQ(JsonField(line, "tilt_deg"), "0.0");
    // The frame (100, 80)-(180, 120) is found where it was drawn.
    EXPECT_EQ(JsonField(line, "outline"), "[[100, 80], [180, 80], [180, 120], [100, 120]]");
    // The frame's centre (140, 100) in the window plus the window's corner (40, 30) gives (180,
    // 130): the outline is in window coordinates, the centre in the picture's.
    EXPECT_EQ(JsonField(line, "centre"), "[180, 130]");
    // Seconds to the microsecond, written as the shortest number that keeps the value.
    EXPECT_TRUE(std::regex_match(JsonField(line, "takt_s"), std::regex(R"([0-9]+\.[0-9]{1,6})")))
        << JsonField(line, "takt_s");
    EXPECT_EQ(JsonField(line, "intDt").front(), '[');
    // The refined pose, at the end of the line.
    EXPECT_EQ(JsonField(line, "centre_refined"), "[180.0, 130.0]");
    EXPECT_EQ(JsonField(line, "tilt_refined_deg"), "0.0");
    EXPECT_EQ(JsonField(line, "correlation_refined"), "1.0");
    EXPECT_LT(line.find("\"intDt\""), line.find("\"centre_refined\""));
}

TEST_F(InspectCommand, ShiftedPictureMovesTheCentre) {
    // Cutting 4 pixels further right and 3 higher moves the content 4 left and 3 down, so the
    // centre goes from (180, 130) to (176, 133).
    const std::string shifted = Save(AstronautCut(kCutX + 4, kCutY - 3, kWidth, kHeight), "s.bmp");
    const CliOutput run = RunCli(Inspect({reference, shifted}), dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(JsonField(run.lines[1], "result"), "\"OK\"");
    EXPECT_EQ(JsonField(run.lines[1], "centre"), "[176, 133]");
    EXPECT_EQ(JsonField(run.lines[1], "centre_refined"), "[176.0, 133.0]");
}

// `image` moved by (dx, dy) pixels: each pixel is the bilinear mix of the four around the point
// it came from, black beyond the edges.
QImage MovedByFraction(const QImage& image, double dx, double dy) {
    QImage out(image.size(), QImage::Format_RGB888);
    auto at = [&image](int x, int y) {
        return image.valid(x, y) ? image.pixel(x, y) : qRgb(0, 0, 0);
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Each pixel takes its value from where it was before the move: with dx 2.4, x 10
            // comes from u 7.6, so x0 is 7 and fu 0.6, mixing 0.4 of column 7 with 0.6 of column
            // 8.
            const double u = x - dx, v = y - dy;
            // floor rather than a cast, so a negative u such as -0.3 gives x0 -1 and fu 0.7,
            // keeping fu in [0, 1).
            const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
            const double fu = u - x0, fv = v - y0;
            auto mix = [&](int (*channel)(QRgb)) {
                const double top = (1 - fu) * channel(at(x0, y0)) + fu * channel(at(x0 + 1, y0));
                const double bottom =
                    (1 - fu) * channel(at(x0, y0 + 1)) + fu * channel(at(x0 + 1, y0 + 1));
                return static_cast<int>(std::lround((1 - fv) * top + fv * bottom));
            };
            out.setPixel(x, y, qRgb(mix(qRed), mix(qGreen), mix(qBlue)));
        }
    }
    return out;
}

// A move by fractions of a pixel: the whole-pixel centre is off by up to half a pixel, the
// refined one by hundredths.
TEST_F(InspectCommand, FractionalMoveIsLocatedBetweenPixels) {
    // A negative kDy moves the content up; the refined pose must come within kTolerance of the
    // true move.
    constexpr double kDx = 2.4, kDy = -1.7, kTolerance = 0.1;
    const std::string moved =
        Save(MovedByFraction(AstronautCut(kCutX, kCutY, kWidth, kHeight), kDx, kDy), "m.bmp");
    const CliOutput run = RunCli(Inspect({moved}), dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 1u);
    const std::string& line = run.lines[0];
    ASSERT_EQ(JsonField(line, "result"), "\"OK\"");
    double x = 0, y = 0, tilt = 0, correlation = 0;
    ASSERT_EQ(std::sscanf(JsonField(line, "centre_refined").c_str(), "[%lf, %lf]", &x, &y), 2);
    ASSERT_EQ(std::sscanf(JsonField(line, "tilt_refined_deg").c_str(), "%lf", &tilt), 1);
    ASSERT_EQ(std::sscanf(JsonField(line, "correlation_refined").c_str(), "%lf", &correlation), 1);
    // The refined centre should be near (182.4, 128.3), against (180, 130) unmoved.
    EXPECT_NEAR(x, 180 + kDx, kTolerance);
    EXPECT_NEAR(y, 130 + kDy, kTolerance);
    // A small tilt either way may come out near 0 or near 360, so min(tilt, 360 - tilt) measures
    // it from 0 on both sides: 359.95 gives 0.05.
    EXPECT_LE(std::min(tilt, 360 - tilt), kTolerance) << tilt;
    // On the reference the refined correlation is 1.0 where the judgement is 100, so scaling by
    // 100 compares them; the refined pose must score no worse.
    EXPECT_GE(correlation * 100, std::stod(JsonField(line, "judgement")));
}

TEST_F(InspectCommand, BatchGoesOnPastPicturesThatCannotBeChecked) {
    const std::string missing = (dir / "missing.bmp").string();
    const std::string small = Save(AstronautCut(0, 0, 320, 240), "small.bmp");
    // The missing file and the 320 x 240 cut each give an error line, and the batch still checks
    // the reference after them.
    const CliOutput run = RunCli(Inspect({missing, small, reference}), dir);
    // A file error sets status 1 even though the last picture is OK.
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(JsonField(run.lines[0], "file"), "\"" + missing + "\"");
    EXPECT_EQ(JsonField(run.lines[0], "error"), "\"the file does not exist\"");
    EXPECT_EQ(JsonField(run.lines[1], "error"),
              "\"the picture is 320 x 240 pixels, the reference 400 x 300\"");
    // An error line carries no result field at all.
    EXPECT_EQ(JsonField(run.lines[1], "result"), "");
    EXPECT_EQ(JsonField(run.lines[2], "result"), "\"OK\"");
}

TEST_F(InspectCommand, UnrelatedPictureIsNotGood) {
    QImage plain(kWidth, kHeight, QImage::Format_RGB888);
    plain.fill(Qt::gray);
    const CliOutput run = RunCli(Inspect({Save(plain, "plain.bmp")}), dir);
    ASSERT_EQ(run.exitCode, 3) << run.err;
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_NE(JsonField(run.lines[0], "result"), "\"OK\"");
    // A picture that is not OK still has the whole-pixel fields, each as null.
    for (const char* field : {"judgement", "quality", "tilt_deg", "takt_s", "outline", "centre"})
        EXPECT_EQ(JsonField(run.lines[0], field), "null") << field;
    for (const char* field : {"centre_refined", "tilt_refined_deg", "correlation_refined"})
        EXPECT_EQ(JsonField(run.lines[0], field), "") << field << " only follows an OK";
}

TEST_F(InspectCommand, UnreadableReferenceIsAFileError) {
    const CliOutput run = RunCli({"inspect", "--reference", (dir / "none.bmp").string(),
                                  "--window", "0,0", "--frame", "100,80,180,120", reference},
                                 dir);
    EXPECT_EQ(run.exitCode, 1);
    // A reference that cannot be read leaves standard output empty: no picture gets a line.
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("cannot read the reference picture"), std::string::npos) << run.err;
}

TEST_F(InspectCommand, WindowLeavingThePictureIsRefused) {
    // The window is 320 x 240, so x 81 ends at 401 in a 400-wide picture; 80 would end exactly at
    // its edge.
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
        // Both spellings are refused, and the message names the option used.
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
    // Dragged, the 200 x 80 request comes out 120 x 60 from its first corner; given by corners it
    // keeps 200 x 80.
    EXPECT_EQ(JsonField(dragged.lines.at(0), "outline"), "[[60, 60], [180, 60], [180, 120], [60, 120]]");
    EXPECT_EQ(JsonField(cornered.lines.at(0), "outline"), "[[60, 60], [260, 60], [260, 140], [60, 140]]");
}

}  // namespace
}  // namespace kensa::test
