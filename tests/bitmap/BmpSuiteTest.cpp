// The public BMP test suite: good files must load, questionable ones must either load or fail
// with a PictureError that names the file, and bad ones must fail so, naming their defect.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <kensa/Errors.h>
#include "platform/QtPictureReader.h"

namespace kensa {
namespace {

// KENSA_TEST_DATA comes from the build as a string, so the suite is found without the working
// folder mattering.
const std::filesystem::path kSuite = std::filesystem::path(KENSA_TEST_DATA) / "bmpsuite";

// Reads only .bmp files. Sorting makes the order of checks and of failures the same on every run,
// since directory iteration gives no order. A missing folder makes the directory iterator throw.
std::vector<std::filesystem::path> BitmapFilesIn(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite / folder))
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

Bitmap24 Read(const std::filesystem::path& file) {
    Bitmap24 bitmap;
    QtPictureReader().ReadPicture(file.string(), bitmap);
    return bitmap;
}

Bitmap24 Read(const std::string& folder, const std::string& name) {
    return Read(kSuite / folder / name);
}

// Most good files show the suite's 127 x 64 picture; these differ in size.
const std::map<std::string, std::pair<int, int>> kOtherSizes = {
    {"pal8nonsquare.bmp", {127, 32}},
    {"pal8w124.bmp", {124, 61}},
    {"pal8w125.bmp", {125, 62}},
    {"pal8w126.bmp", {126, 63}},
};

TEST(BmpSuite, GoodFilesLoadWithTheirSizes) {
    const auto files = BitmapFilesIn("g");
    // An empty folder would let the loop pass without checking anything, so the test stops
    // instead.
    ASSERT_FALSE(files.empty()) << "no suite at " << kSuite;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto other = kOtherSizes.find(file.filename().string());
        // A name not found in kOtherSizes gets the suite's usual 127 x 64.
        const auto [width, height] =
            other == kOtherSizes.end() ? std::pair{127, 64} : other->second;
        const Bitmap24 bitmap = Read(file);
        EXPECT_EQ(bitmap.Width(), width);
        EXPECT_EQ(bitmap.Height(), height);
    }
}

// Encodings of the same 8-bit, 4-bit and 24-bit pictures: headers, run lengths, row order and
// bit fields must not change a pixel.
TEST(BmpSuite, EncodingsOfOnePictureAgree) {
    const std::map<std::string, std::vector<std::string>> alike = {
        {"pal8.bmp",
         {"pal8-0.bmp", "pal8os2.bmp", "pal8rle.bmp", "pal8topdown.bmp", "pal8v4.bmp",
          "pal8v5.bmp"}},
        {"pal4.bmp", {"pal4rle.bmp"}},
        {"rgb24.bmp", {"rgb24pal.bmp", "rgb32.bmp", "rgb32bf.bmp", "rgb32bfdef.bmp"}},
    };
    // Each variant is compared pixel by pixel with its reference through Bitmap24 equality.
    for (const auto& [reference, variants] : alike) {
        const Bitmap24 expected = Read("g", reference);
        for (const auto& variant : variants) EXPECT_EQ(Read("g", variant), expected) << variant;
    }
}

TEST(BmpSuite, QuestionableFilesLoadOrFailNamingTheFile) {
    for (const auto& file : BitmapFilesIn("q")) {
        SCOPED_TRACE(file.filename().string());
        // A questionable file passes either as a non-empty bitmap or as a PictureError naming the
        // file with a reason; any other exception fails the test.
        try {
            const Bitmap24 bitmap = Read(file);
            EXPECT_FALSE(bitmap.Empty());
        } catch (const PictureError& e) {
            EXPECT_EQ(e.fileName(), file.string());
            EXPECT_FALSE(e.reason().empty());
        }
    }
}

// What each bad file gets wrong, as part of the reason it must be refused with.
const std::map<std::string, std::string> kDefects = {
    {"badbitcount.bmp", "bit count 30000 is not valid"},
    {"badbitssize.bmp", "2129587950 bytes of pixel data"},
    {"baddens1.bmp", "horizontal density"},
    {"baddens2.bmp", "vertical density"},
    {"badfilesize.bmp", "file size of 2111692253 bytes"},
    {"badheadersize.bmp", "info header size 66"},
    {"badpalettesize.bmp", "palette of 305402420 colours"},
    {"badplanes.bmp", "30000 colour planes"},
    {"badrle.bmp", "runs past the end of a row"},
    {"badrle4.bmp", "runs past the end of a row"},
    {"badrle4bis.bmp", "moves past the end of a row"},
    {"badrle4ter.bmp", "moves past the end of a row"},
    {"badrlebis.bmp", "moves past the end of a row"},
    {"badrleter.bmp", "moves past the end of a row"},
    {"badwidth.bmp", "width -127"},
    {"pal8badindex.bmp", "out of range for a 101-colour palette"},
    {"reallybig.bmp", "memory limit"},
    {"rgb16-880.bmp", "blue bit mask is empty"},
    {"rletopdown.bmp", "top-down bitmaps cannot be RLE-compressed"},
    {"shortfile.bmp", "truncated"},
};

TEST(BmpSuite, BadFilesAreRefusedNamingTheFileAndTheDefect) {
    const auto files = BitmapFilesIn("b");
    // Equal counts, together with the lookup below, keep kDefects and the folder in step: a bad
    // file without a listed defect, or a listed file that is gone, shows here.
    EXPECT_EQ(files.size(), kDefects.size());
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const auto defect = kDefects.find(name);
        // ASSERT stops this test at the first unlisted file, since there is no defect to compare
        // with.
        ASSERT_NE(defect, kDefects.end()) << "no defect listed";
        try {
            Read(file);
            ADD_FAILURE() << "was read";
        } catch (const PictureError& e) {
            EXPECT_EQ(e.fileName(), file.string());
            // rfind starting at 0 finds the prefix only at position 0, so this checks that the
            // message begins with "path: ".
            EXPECT_EQ(std::string(e.what()).rfind(file.string() + ": ", 0), 0u) << e.what();
            EXPECT_NE(e.reason().find(defect->second), std::string::npos) << e.reason();
        }
    }
}

}  // namespace
}  // namespace kensa
