/*
 * Runs the built kensa-cli barcode command on labels drawn here and checks each picture's JSON
 * line and the exit status. DrawSymbol paints "*AB12*" in Code 39 from kModules. The fixture's
 * Barcode saves that drawing as label.bmp in the scratch folder, uses it as the reference, and
 * returns arguments with the window, region and expected text. The tests also name label.bmp by
 * path as a picture; it exists when RunCli runs, because Barcode finishes while the arguments are
 * built.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <map>

#include "CliRunner.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

// Code 39 characters as 12 modules, left to right: '0' a bar module, '1' a space module;
// a wide element is two modules.
const std::map<char, const char*> kModules{
    {'*', "011010010010"}, {'A', "001010110100"}, {'B', "010010110100"},
    {'1', "001011010100"}, {'2', "010011010100"}};

// Each character takes 12 modules plus a one-module gap, 13 x 3 = 39 pixels, so the six characters
// of "*AB12*" span 234 pixels from x 80.
constexpr int kModulePixels = 3;
constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Reference window at (40, 30); the symbol starts 40 pixels into it and its bars span window
// rows 60..179; the region leaves white space before the first bar.
constexpr int kWindowX = 40;
constexpr int kWindowY = 30;
// The symbol starts at picture (80, 90), that is 40 and 60 pixels into the window at (40, 30).
constexpr int kSymbolLeft = kWindowX + 40;
constexpr int kSymbolTop = kWindowY + 60;
constexpr int kBarHeight = 120;

QImage DrawSymbol(const std::string& text) {
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    int x = kSymbolLeft;
    for (char c : "*" + text + "*") {
        // kModules.at throws for any character without an entry, so only *, A, B, 1 and 2 can be
        // drawn.
        for (const char* m = kModules.at(c); *m; ++m, x += kModulePixels)
            if (*m == '0') painter.fillRect(x, kSymbolTop, kModulePixels, kBarHeight, Qt::black);
        x += kModulePixels;  // the gap between characters: one narrow space
    }
    return image;
}

class BarcodeCommand : public ScratchFolder {
protected:
    std::vector<std::string> Barcode(const std::string& expect, std::vector<std::string> more) {
        const std::string reference = Save(DrawSymbol("AB12"), "label.bmp");
        std::vector<std::string> args{"barcode",  "--reference", reference,      "--window",
                                      "40,30",    "--region",    "20,80,300,160", "--expect",
                                      expect};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

TEST_F(BarcodeCommand, ReadsTheExpectedLabel) {
    QImage blank(kWidth, kHeight, QImage::Format_RGB888);
    blank.fill(Qt::white);
    const std::string label = (dir / "label.bmp").string();
    // The blank picture has no label, so the batch holds one NG and ends with status 3; there is
    // one line per picture, in the order given.
    const CliOutput run = RunCli(Barcode("AB12", {label, Save(blank, "blank.bmp")}), dir);
    ASSERT_EQ(run.exitCode, 3) << "a label not confirmed\n" << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(JsonField(run.lines[0], "result"), "\"OK\"");
    EXPECT_EQ(JsonField(run.lines[0], "text"), "\"*AB12*\"");
    // Without --lines the label is read along three lines, each giving the whole text with its
    // start and stop characters.
    EXPECT_EQ(JsonField(run.lines[0], "lines"), R"(["*AB12*", "*AB12*", "*AB12*"])");
    EXPECT_EQ(JsonField(run.lines[1], "result"), "\"NG\"");
}

TEST_F(BarcodeCommand, OtherTextIsNotConfirmed) {
    // The label still reads "*AB12*"; it is NG only because it differs from the expected AB21.
    const CliOutput run = RunCli(Barcode("AB21", {(dir / "label.bmp").string()}), dir);
    ASSERT_EQ(run.exitCode, 3) << run.err;
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(JsonField(run.lines[0], "result"), "\"NG\"");
    EXPECT_EQ(JsonField(run.lines[0], "text"), "\"*AB12*\"");
}

TEST_F(BarcodeCommand, ASingleLineGivesItsOwnText) {
    const CliOutput run =
        RunCli(Barcode("AB12", {"--lines", "1", (dir / "label.bmp").string()}), dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(JsonField(run.lines[0], "text"), "\"*AB12*\"");
    EXPECT_EQ(JsonField(run.lines[0], "lines"), R"(["*AB12*"])");
    EXPECT_EQ(JsonField(run.lines[0], "result"), "\"OK\"");
}

TEST_F(BarcodeCommand, MissingPictureGivesAnErrorLine) {
    const std::string missing = (dir / "gone.bmp").string();
    const CliOutput run = RunCli(Barcode("AB12", {missing, (dir / "label.bmp").string()}), dir);
    // A missing picture makes the status 1 though the other is OK; its error line comes first and
    // the batch goes on.
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(JsonField(run.lines[0], "error"), "\"the file does not exist\"");
    EXPECT_EQ(JsonField(run.lines[1], "result"), "\"OK\"");
}

}  // namespace
}  // namespace kensa::test
