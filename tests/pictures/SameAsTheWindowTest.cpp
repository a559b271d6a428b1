// The reader without Qt against the window's reader (QtPictureReader) and Qt's own decoders:
// every picture of the test data gives the same pixels, or both readers refuse it for the same
// reason, but where Qt's decoders are known to lose what the file holds. Bitmaps and PNG files
// go through the same decoders in both readers, so they are held against Qt's own decoders too.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ReadOutcome.h"
#include "bitmap/TestFiles.h"
#include <kensa/Pictures.h>

namespace kensa::testing_pictures {
namespace {

const std::filesystem::path kSuite = kData / "bmpsuite";

std::vector<std::string> FilesOf(const std::vector<std::filesystem::path>& folders,
                                 const std::string& suffix) {
    std::vector<std::string> files;
    for (const auto& folder : folders) {
        const std::vector<std::string> more = FilesIn(folder, suffix);
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

// Qt's own decoder of `format`, as the window's reader once decoded every picture.
ReadOutcome DecodedByQt(const std::string& file, const char* format) {
    QImageReader reader(QString::fromStdString(file), format);
    QImage image;
    if (!reader.read(&image)) return {std::nullopt, reader.errorString().toStdString()};
    return {testing_files::PixelsOf(image), {}};
}

// Files whose pixels Qt's PNG decoder does not keep; the reader without Qt keeps them (see
// PngKindsTest). The gray level a tRNS chunk names turns black. (The other kind, 16-bit RGB with
// a tRNS chunk, is kept apart in qt-undefined/: Qt gives it pixels the file does not hold.)
const std::set<std::string> kQtPngLosses = {"png-gray8-trns.png"};

void ExpectTheSameAsTheWindow(const std::vector<std::string>& files, size_t atLeast) {
    ASSERT_GE(files.size(), atLeast);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ReadOutcome outcome = ReadWithoutQt(file);
        EXPECT_TRUE(outcome.picture) << outcome.refusal;
        EXPECT_EQ(outcome, ReadAsTheWindow(file));
    }
}

// Both readers decode PNG files by libpng with the same settings; so does Qt's PNG decoder,
// which gives the same pixels but where it is known to lose them.
void ExpectQtsPngPixels(const std::vector<std::string>& files, size_t atLeast) {
    ExpectTheSameAsTheWindow(files, atLeast);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ReadOutcome qt = DecodedByQt(file, "png");
        if (kQtPngLosses.contains(NameOf(file)))
            EXPECT_NE(ReadWithoutQt(file), qt);
        else
            EXPECT_EQ(ReadWithoutQt(file), qt);
    }
}

TEST(SameAsTheWindow, TheRepositorysPngPictures) {
    ExpectQtsPngPixels(
        FilesOf({kData / "batch", kData / "calibration", kData / "refine", kData / "barcodes"},
                ".png"),
        40);
}

// Every colour type and bit depth, interlaced, with transparency, the 16-bit ramps.
TEST(SameAsTheWindow, PngOfEveryKind) {
    ExpectQtsPngPixels(FilesIn(kData / "pictures", ".png"), 25);
}

// Chroma sampled 4:2:0, 4:2:2 and 4:4:4, progressive, gray, CMYK, an odd size: Qt's reader
// decodes with the accurate integer transform and smooth upsampling too.
TEST(SameAsTheWindow, JpegPhotographs) {
    std::vector<std::string> photographs;
    for (const std::string& file : FilesIn(kData / "pictures", ".jpg"))
        if (NameOf(file) != "jpeg-many-scans.jpg") photographs.push_back(file);
    ExpectTheSameAsTheWindow(photographs, 10);
}

TEST(SameAsTheWindow, BmpSuitePicturesGiveTheSamePixelsOrTheSameRefusal) {
    const std::vector<std::string> files =
        FilesOf({kSuite / "g", kSuite / "q", kSuite / "b"}, ".bmp");
    ASSERT_GE(files.size(), 80u);
    size_t read = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ReadOutcome outcome = ReadWithoutQt(file);
        EXPECT_EQ(outcome, ReadAsTheWindow(file));
        if (outcome.picture) ++read;
    }
    EXPECT_GE(read, 60u);
}

// Where the own bitmap decoder and Qt's part, and why.
const std::map<std::string, std::string> kQtBmpLosses = {
    {"pal4rlecut.bmp", "pixels the run-length codes skip: palette entry 0, not made up"},
    {"pal4rletrns.bmp", "pixels the run-length codes skip: palette entry 0, not made up"},
    {"pal8rlecut.bmp", "pixels the run-length codes skip: palette entry 0, not made up"},
    {"pal8rletrns.bmp", "pixels the run-length codes skip: palette entry 0, not made up"},
    {"rgb16-3103.bmp", "a 10-bit green channel, which Qt's decoder loses"},
    {"rgb32-111110.bmp", "11- and 10-bit channels, which Qt's decoder loses"},
    {"rgb32-7187.bmp", "an 18-bit green channel, which Qt's decoder loses"},
    {"rgba16-1924.bmp", "a 9-bit green channel, which Qt's decoder loses"},
    {"rgba32-1010102.bmp", "10-bit channels, which Qt's decoder loses"},
    {"rgba32-61754.bmp", "a 17-bit green channel, which Qt's decoder loses"},
    {"rgba32-81284.bmp", "a 12-bit green channel, which Qt's decoder loses"},
};

// The own decoder reads every bitmap now, also the kinds the window once handed to Qt's
// decoder (palettes of 1, 4 and 8 bits, 16 and 32 bits without masks, OS/2 and version 4 and 5
// headers): it gives Qt's pixels wherever Qt's decoder is right. The files listed as lost do
// differ, so that the list stays true.
TEST(OwnBitmapDecoder, GivesQtsPixelsWhereverQtsDecoderIsRight) {
    size_t compared = 0;
    for (const std::string& file : FilesOf({kSuite / "g", kSuite / "q"}, ".bmp")) {
        SCOPED_TRACE(file);
        const ReadOutcome own = ReadWithoutQt(file);
        const ReadOutcome qt = DecodedByQt(file, "bmp");
        if (!own.picture || !qt.picture) continue;  // a kind Qt's decoder lacks, or refused
        ++compared;
        if (kQtBmpLosses.contains(NameOf(file)))
            EXPECT_NE(own, qt) << kQtBmpLosses.at(NameOf(file));
        else
            EXPECT_EQ(own, qt);
    }
    EXPECT_GE(compared, 55u);
}

}  // namespace
}  // namespace kensa::testing_pictures
