// kensa-cli --annotate on the committed batch pictures: a PNG of the reference window for each
// picture checked, with the outline in red.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <filesystem>

#include "CliRunner.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

namespace fs = std::filesystem;

const fs::path kBatch = fs::path(KENSA_TEST_DATA) / "batch";
constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 240;
const QRgb kRed = qRgb(255, 0, 0);

std::string Batch(const char* name) { return (kBatch / name).string(); }

std::vector<std::string> Inspect(const std::string& folder, std::vector<std::string> pictures) {
    std::vector<std::string> args{"inspect",  "--reference", Batch("astro_ref.png"),
                                  "--window", "40,30",       "--frame",
                                  "100,80,180,120", "--annotate", folder};
    args.insert(args.end(), pictures.begin(), pictures.end());
    return args;
}

// The corners [[x, y], ...] of an "outline" field.
std::vector<QPoint> Corners(const std::string& outline) {
    std::vector<QPoint> corners(4);
    const int read = std::sscanf(outline.c_str(), "[[%d, %d], [%d, %d], [%d, %d], [%d, %d]]",
                                 &corners[0].rx(), &corners[0].ry(), &corners[1].rx(),
                                 &corners[1].ry(), &corners[2].rx(), &corners[2].ry(),
                                 &corners[3].rx(), &corners[3].ry());
    EXPECT_EQ(read, 8) << outline;
    return corners;
}

QImage Annotated(const fs::path& png) {
    const QImage image(QString::fromStdString(png.string()));
    EXPECT_FALSE(image.isNull()) << png;
    EXPECT_EQ(image.size(), QSize(kWindowWidth, kWindowHeight)) << png;
    return image;
}

void ExpectRedCorners(const QImage& image, const std::vector<QPoint>& corners) {
    for (const QPoint corner : corners)
        EXPECT_EQ(image.pixel(corner), kRed) << corner.x() << ", " << corner.y();
}

class Annotate : public ScratchFolder {};

TEST_F(Annotate, EveryPictureCheckedGetsItsWindowWithTheOutlineInRed) {
    const CliOutput run = RunCli(
        Inspect(dir.string(), {Batch("astro_turn6.png"), Batch("astro_brick.png"),
                               Batch("camera_ref.png")}),
        dir);
    EXPECT_EQ(run.exitCode, 1) << run.err;  // camera_ref.png has another size
    ASSERT_EQ(run.lines.size(), 3u);
    ASSERT_EQ(JsonField(run.lines[0], "result"), "\"OK\"");
    ExpectRedCorners(Annotated(dir / "astro_turn6.png"), Corners(JsonField(run.lines[0], "outline")));
    ASSERT_EQ(JsonField(run.lines[1], "result"), "\"NG\"");
    Annotated(dir / "astro_brick.png");
    EXPECT_FALSE(fs::exists(dir / "camera_ref.png")) << "a picture that was not checked";
}

TEST_F(Annotate, BarcodeRegionIsDrawnInRed) {
    const CliOutput run =
        RunCli({"barcode", "--reference", Batch("label_code39_n2_r3.png"), "--window", "20,15",
                "--region", "4,78,317,130", "--expect", "CODE39", "--annotate", dir.string(),
                Batch("label_code39_n2_r3.png")},
               dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(JsonField(run.lines[0], "result"), "\"OK\"");
    ExpectRedCorners(Annotated(dir / "label_code39_n2_r3.png"),
                     {QPoint(4, 78), QPoint(317, 78), QPoint(317, 130), QPoint(4, 130)});
}

// Pictures of one name get numbered in the order given, and a name that is one of the run's
// own pictures is passed over: nothing the run reads is written over.
TEST_F(Annotate, SharedNamesGetNumbersAndInputsAreNeverReplaced) {
    const fs::path own = dir / "astro_ref.png";
    fs::copy_file(kBatch / "astro_ref.png", own);
    const auto size = fs::file_size(own);
    const CliOutput run =
        RunCli(Inspect(dir.string(), {Batch("astro_ref.png"), own.string(), Batch("astro_ref.png")}),
               dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(fs::file_size(own), size);
    for (const char* name : {"astro_ref-2.png", "astro_ref-3.png", "astro_ref-4.png"})
        Annotated(dir / name);
}

struct BadFolder {
    std::string name;
    std::string folder;  // relative to the scratch folder when not absolute
    std::string message;
};

void PrintTo(const BadFolder& folder, std::ostream* out) { *out << folder.name; }

class RefusedFolder : public ScratchFolder, public ::testing::WithParamInterface<BadFolder> {};

// Refused before anything is read: the reference does not exist either, which would be exit 1.
TEST_P(RefusedFolder, IsAUsageErrorBeforeAnyPictureIsRead) {
    std::FILE* file = std::fopen((dir / "file.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const fs::path folder = dir / GetParam().folder;  // an absolute folder stays as it is
    const CliOutput run = RunCli({"inspect", "--reference", (dir / "none.bmp").string(),
                                  "--window", "0,0", "--frame", "100,80,180,120", "--annotate",
                                  folder.string(), Batch("astro_ref.png")},
                                 dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.lines.empty()) << run.out;
    EXPECT_EQ(run.err.rfind("kensa-cli: --annotate: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFolder,
    ::testing::Values(BadFolder{"Missing", "gone", "gone' does not exist"},
                      BadFolder{"AFile", "file.txt", "is not a folder"},
                      // Not even root can make a file there.
                      BadFolder{"Unwritable", "/proc", "cannot write into the folder '/proc'"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kensa::test
