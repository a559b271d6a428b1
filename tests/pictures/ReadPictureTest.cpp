// The public reader without Qt (<kensa/Pictures.h>): what it reads, the sizes it requires, and
// the reasons it gives for what it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ReadOutcome.h"
#include "bitmap/TestFiles.h"
#include <kensa/Pictures.h>

namespace kensa::testing_pictures {
namespace {

using testing_files::FixtureCase;
using testing_files::MakeSymbolicLink;
using testing_files::PatternPicture;

using testing_files::BmpFile;
using testing_files::GifFile;
using testing_files::ReadBytes;
using testing_files::ScratchFolder;
using testing_files::WriteBytes;

// The path of a file in the pictures folder of the test data.
std::string Fixture(const std::string& name) { return (kData / "pictures" / name).string(); }

class PictureFixtures : public testing::TestWithParam<FixtureCase> {};

// Each case compares the whole decoded bitmap with the bitmap the case expects.
TEST_P(PictureFixtures, AreReadWithTheirPixels) {
    EXPECT_EQ(ReadPicture(Fixture(GetParam().file)), GetParam().expected());
}

INSTANTIATE_TEST_SUITE_P(Depths, PictureFixtures, testing::ValuesIn(testing_files::PictureFixtureCases()));

// One reader, used through its base class, fills the same bitmap from four formats in turn; each
// read must give what a fresh ReadPicture gives, so nothing from the last file may remain.
TEST(FilePictureReader, IsAPictureReaderThatKeepsReading) {
    std::unique_ptr<PictureReader> reader = std::make_unique<FilePictureReader>();
    Bitmap24 bitmap;
    for (const char* file : {"rgb24.bmp", "jpeg-420.jpg", "pattern.png", "jpeg-gray.jpg"}) {
        reader->ReadPicture(Fixture(file), bitmap);
        EXPECT_EQ(bitmap, ReadPicture(Fixture(file))) << file;
    }
    FilePictureReader first;
    // The moved-to reader reads, and so does the moved-from one below: the test requires that both
    // stay usable.
    FilePictureReader moved = std::move(first);
    moved.ReadPicture(Fixture("rgb24.bmp"), bitmap);
    EXPECT_EQ(bitmap, PatternPicture());
    // pal4.bmp is expected to decode to the same pattern as rgb24.bmp.
    first.ReadPicture(Fixture("pal4.bmp"), bitmap);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(bitmap, PatternPicture());
}

class RequiredSize : public testing::TestWithParam<const char*> {};

// The fixtures are 5 x 3 (BMP, PNG) and 160 x 120 (JPEG).
TEST_P(RequiredSize, IsTakenAndAnotherIsRefusedFromTheHeader) {
    const std::string file = Fixture(GetParam());
    // The first read learns the declared size; requiring exactly that size must give the same
    // picture.
    const Bitmap24 picture = ReadPicture(file);
    const PictureSize size{picture.Width(), picture.Height()};
    EXPECT_EQ(ReadPicture(file, size), picture);
    // One row more than declared, e.g. 5 x 4 for a 5 x 3 fixture, must throw PictureSizeMismatch
    // naming the file, the required size and the declared size.
    const PictureSize other{size.width, size.height + 1};
    const Bitmap24 before(2, 2, kWhite);
    Bitmap24 bitmap = before;
    try {
        FilePictureReader().ReadPicture(file, bitmap, other);
        ADD_FAILURE() << "was read";
    } catch (const PictureSizeMismatch& e) {
        EXPECT_EQ(e.fileName(), file);
        EXPECT_EQ(e.required(), other);
        EXPECT_EQ(e.declared(), size);
    }
    // The refusal must leave the caller's 2 x 2 white bitmap as it was.
    EXPECT_EQ(bitmap, before);
}

INSTANTIATE_TEST_SUITE_P(Formats, RequiredSize,
                         testing::Values("rgb24.bmp", "pal8rle.bmp", "pattern.png",
                                         "jpeg-progressive.jpg"));

TEST(ReadPicture, FileNamesAreUtf8) {
    ScratchFolder folder;
    // A non-ASCII name, so the reader must open the file by its UTF-8 name.
    const std::string name = folder.File("検査画像.png");
    WriteBytes(name, ReadBytes(Fixture("pattern.png")));
    EXPECT_EQ(ReadPicture(name), PatternPicture());
}

// The first 14 bytes of rgb24.bmp are its file header; what remains is the info header and the
// pixels.
std::vector<uint8_t> HeaderlessPattern() {
    const std::vector<uint8_t> file = ReadBytes(Fixture("rgb24.bmp"));
    return {file.begin() + 14, file.end()};
}

TEST(ReadPicture, ABitmapWithoutItsFileHeaderIsReadWhenItsNameEndsInDib) {
    ScratchFolder folder;
    // The upper-case suffix is accepted too; the same bytes named .bin are refused.
    WriteBytes(folder.File("pattern.DIB"), HeaderlessPattern());
    EXPECT_EQ(ReadPicture(folder.File("pattern.DIB")), PatternPicture());
    WriteBytes(folder.File("pattern.bin"), HeaderlessPattern());
    EXPECT_THROW(ReadPicture(folder.File("pattern.bin")), PictureError);
}

// Half the bytes: for rgb24.bmp the cut falls inside its headers, for PNG and JPEG inside the
// picture data.
std::vector<uint8_t> FirstHalf(const std::string& fixture) {
    std::vector<uint8_t> bytes = ReadBytes(Fixture(fixture));
    bytes.resize(bytes.size() / 2);
    return bytes;
}

struct ErrorCase {
    const char* name;
    // It gets the scratch path and may create nothing there, as the missing-file case does.
    std::function<void(const std::string&)> make;  // writes the file, or nothing
    // Matched as a substring of the reason, so a case may give only its start.
    const char* reason;                            // part of the expected reason
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class PictureErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(PictureErrors, NameTheFileAndTheReasonAndLeaveTheBitmapAlone) {
    ScratchFolder folder;
    const std::string fileName = folder.File(GetParam().name);
    GetParam().make(fileName);
    const Bitmap24 before(2, 2, Rgb{9, 8, 7});
    Bitmap24 bitmap = before;
    // Stderr is captured to show that no decoder prints a warning on its way to the refusal.
    testing::internal::CaptureStderr();
    try {
        FilePictureReader().ReadPicture(fileName, bitmap);
        ADD_FAILURE() << "no error for " << fileName;
    } catch (const PictureError& e) {
        EXPECT_EQ(e.fileName(), fileName);
        // what() must be the file name, a colon and a space, then the reason.
        EXPECT_EQ(std::string(e.what()), fileName + ": " + e.reason());
        EXPECT_NE(e.reason().find(GetParam().reason), std::string::npos) << e.reason();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the decoders print nothing";
    EXPECT_EQ(bitmap, before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureErrors,
    testing::Values(
        ErrorCase{"missing.png", [](const std::string&) {}, "the file does not exist"},
        ErrorCase{"empty.jpg", [](const std::string& f) { WriteBytes(f, {}); },
                  "the file is empty (0 bytes)"},
        ErrorCase{"text.png",
                  [](const std::string& f) { WriteBytes(f, {'n', 'o', 't', ' ', 'a', '\n'}); },
                  "the file is not a BMP, PNG or JPEG picture"},
        ErrorCase{"counting.gif",
                  [](const std::string& f) { WriteBytes(f, GifFile(2, 1, {0xFF0000}, {0, 0})); },
                  "the file is not a BMP, PNG or JPEG picture"},
        ErrorCase{"truncated.bmp",
                  [](const std::string& f) {
                      // Ten bytes fewer keeps the headers whole but leaves the pixel data short.
                      std::vector<uint8_t> bytes = ReadBytes(Fixture("rgb24.bmp"));
                      bytes.resize(bytes.size() - 10);
                      WriteBytes(f, bytes);
                  },
                  "the file is truncated: its picture needs"},
        ErrorCase{"cutheader.bmp",
                  [](const std::string& f) { WriteBytes(f, FirstHalf("rgb24.bmp")); },
                  "the file ends inside its headers"},
        ErrorCase{"nopixels.bmp", [](const std::string& f) { WriteBytes(f, BmpFile(0, 5, 24, {})); },
                  "width 0 is not a positive number of pixels"},
        ErrorCase{"huge.bmp",
                  [](const std::string& f) { WriteBytes(f, BmpFile(100000, 100000, 24, {0})); },
                  "the picture is 100000 x 100000 pixels, more than the memory limit of 1024 MB"},
        ErrorCase{"cut.png", [](const std::string& f) { WriteBytes(f, FirstHalf("png-rgb8.png")); },
                  "the PNG data is damaged or cut short: its IDAT chunk"},
        ErrorCase{"cut.jpg", [](const std::string& f) { WriteBytes(f, FirstHalf("jpeg-444.jpg")); },
                  "the picture data is damaged or cut short: Corrupt JPEG data: premature end"},
        ErrorCase{"cut.dib",
                  [](const std::string& f) {
                      // Four bytes short of the headerless bitmap; the reason counts the size as
                      // if the 14-byte header were there.
                      std::vector<uint8_t> headerless = HeaderlessPattern();
                      headerless.resize(headerless.size() - 4);
                      WriteBytes(f, headerless);
                  },
                  "the file is a bitmap without its 14-byte file header; counted with that "
                  "header, the file is truncated"},
        ErrorCase{"folder.png",
                  [](const std::string& f) {
                      // u8path, so the scratch name is taken as UTF-8.
                      std::filesystem::create_directory(std::filesystem::u8path(f));
                  },
                  "it is a folder (directory), not a regular file"},
        ErrorCase{"pipe.jpg", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
                  "it is a named pipe (FIFO), not a regular file"},
        ErrorCase{"device.bmp", [](const std::string& f) { MakeSymbolicLink("/dev/zero", f); },
                  "it is a character device, not a regular file"},
        ErrorCase{"loop.png",
                  [](const std::string& f) {
                      // Two links that point at each other, so resolving either never ends.
                      MakeSymbolicLink(f + ".other", f);
                      MakeSymbolicLink(f, f + ".other");
                  },
                  "symbolic link loop"},
        ErrorCase{"dangling.jpg", [](const std::string& f) { MakeSymbolicLink(f + ".gone", f); },
                  "a symbolic link to something that does not exist"}),
    [](const testing::TestParamInfo<ErrorCase>& info) {
        // gtest names may hold only letters, digits and underscores: "missing.png" becomes
        // "missing_png".
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '.') c = '_';
        return name;
    });

}  // namespace
}  // namespace kensa::testing_pictures
