// JPEG files read without Qt: gray pictures stay gray, the EXIF orientation leaves the pixels
// as they are stored, and damaged, cut or endless files are refused with libjpeg's message and
// nothing printed. The files are in tests/data/pictures (make_jpegs.py writes them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReadOutcome.h"
#include "bitmap/TestFiles.h"
#include <kensa/Pictures.h>

namespace kensa::testing_pictures {
namespace {

using testing_files::ReadBytes;
using testing_files::ScratchFolder;
using testing_files::WriteBytes;

std::string Photo(const std::string& name) { return (kData / "pictures" / name).string(); }

TEST(Jpeg, GrayPicturesGiveGrayPixels) {
    const Bitmap24 gray = ReadPicture(Photo("jpeg-gray.jpg"));
    ASSERT_EQ(gray.Width(), 160);
    ASSERT_EQ(gray.Height(), 120);
    int levels = 0;
    std::vector<bool> seen(256);
    for (int y = 0; y < gray.Height(); ++y)
        for (int x = 0; x < gray.Width(); ++x) {
            const Rgb pixel = gray.Pixel(x, y);
            ASSERT_TRUE(pixel.R == pixel.G && pixel.G == pixel.B) << x << ", " << y;
            if (!seen[pixel.R]) ++levels;
            seen[pixel.R] = true;
        }
    EXPECT_GT(levels, 50) << "a photograph, not a flat picture";
}

// The same picture as jpeg-444.jpg, with an EXIF block that says it is turned a quarter.
TEST(Jpeg, TheExifOrientationLeavesThePixelsAsStored) {
    EXPECT_EQ(ReadPicture(Photo("jpeg-exif-rotated.jpg")), ReadPicture(Photo("jpeg-444.jpg")));
}

struct Damage {
    const char* name;
    std::vector<uint8_t> (*make)(std::vector<uint8_t>);  // from the bytes of jpeg-420.jpg
    const char* reason;                                  // the whole reason
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

size_t StartOfScan(const std::vector<uint8_t>& jpeg) {
    for (size_t at = 2; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) return at;
    ADD_FAILURE() << "no scan";
    return 0;
}

class DamagedJpeg : public testing::TestWithParam<Damage> {};

// Refused as the window refuses them, with the same words, and nothing is printed.
TEST_P(DamagedJpeg, IsRefusedWithLibjpegsMessage) {
    ScratchFolder folder;
    const std::string file = folder.File("damaged.jpg");
    WriteBytes(file, GetParam().make(ReadBytes(Photo("jpeg-420.jpg"))));
    const Bitmap24 before(2, 2, kWhite);
    Bitmap24 bitmap = before;
    testing::internal::CaptureStderr();
    try {
        FilePictureReader().ReadPicture(file, bitmap);
        ADD_FAILURE() << "was read";
    } catch (const PictureError& e) {
        EXPECT_EQ(e.reason(), GetParam().reason);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(bitmap, before);
    EXPECT_EQ(ReadAsTheWindow(file).refusal, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedJpeg,
    testing::Values(
        Damage{"CutInItsScan",
               [](std::vector<uint8_t> jpeg) {
                   jpeg.resize(jpeg.size() * 2 / 3);
                   return jpeg;
               },
               "the picture data is damaged or cut short: Corrupt JPEG data: premature end of "
               "data segment"},
        Damage{"StrayBytesBeforeItsScan",
               [](std::vector<uint8_t> jpeg) {
                   const std::vector<uint8_t> stray = {'d', 'u', 's', 't'};
                   jpeg.insert(jpeg.begin() + static_cast<long>(StartOfScan(jpeg)), stray.begin(),
                               stray.end());
                   return jpeg;
               },
               "the picture data is damaged or cut short: Corrupt JPEG data: 4 extraneous bytes "
               "before marker 0xda"},
        Damage{"StrayBytesBeforeItsEnd",
               [](std::vector<uint8_t> jpeg) {
                   jpeg.insert(jpeg.end() - 2, {'x', 'y', 'z'});
                   return jpeg;
               },
               // libjpeg counts what its scan decoder has not taken
               "the picture data is damaged or cut short: Corrupt JPEG data: 2 extraneous bytes "
               "before marker 0xd9"},
        Damage{"LosslessProcess",
               [](std::vector<uint8_t> jpeg) {
                   for (size_t at = 2; at + 1 < jpeg.size(); ++at)
                       if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
                           jpeg[at + 1] = 0xC3;
                           break;
                       }
                   return jpeg;
               },
               "the picture data is damaged or cut short: Unsupported JPEG process: SOF type "
               "0xc3"}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Only the end-of-image marker is missing: every pixel is there.
TEST(Jpeg, AFileThatLacksOnlyItsEndMarkerIsRead) {
    ScratchFolder folder;
    std::vector<uint8_t> jpeg = ReadBytes(Photo("jpeg-420.jpg"));
    jpeg.resize(jpeg.size() - 2);
    WriteBytes(folder.File("no-end.jpg"), jpeg);
    EXPECT_EQ(ReadPicture(folder.File("no-end.jpg")), ReadPicture(Photo("jpeg-420.jpg")));
}

// Each scan of a progressive file costs a pass over the picture: 600 scans of a 32 x 24 picture
// are refused, where a picture of 8192 x 8192 pixels would take minutes. The file is sound
// otherwise: the window's reader, which has no such limit, reads it.
TEST(Jpeg, AFileOfHundredsOfScansIsRefused) {
    try {
        ReadPicture(Photo("jpeg-many-scans.jpg"));
        ADD_FAILURE() << "was read";
    } catch (const PictureError& e) {
        EXPECT_EQ(e.reason(), "the JPEG data have more than 500 scans (a progressive picture has "
                              "about ten)");
    }
    EXPECT_TRUE(ReadAsTheWindow(Photo("jpeg-many-scans.jpg")).picture);
}

}  // namespace
}  // namespace kensa::testing_pictures
