/*
 * Tests QtPictureReader::ReadPicture through a small Read helper, checking decoded pixels against
 * fixture pictures and against files built on the fly by the TestFiles helpers or by Qt's own
 * encoders. Each test writes its inputs into its own ScratchFolder, so it controls exactly which
 * bytes are on disk, including cut, headerless, special and unreadable files. All refusals share
 * one parameterised test. It requires a PictureError that names the file and contains a reason
 * fragment, and it requires that the target bitmap is left untouched. A last test reads the same
 * list on several threads and compares every outcome with a single-threaded run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLoggingCategory>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include <kensa/Errors.h>
#include "platform/QtPictureReader.h"

namespace kensa {
namespace {

using testing_files::FixtureCase;
using testing_files::MakeSymbolicLink;
using testing_files::PatternPicture;

using testing_files::BmpFile;
using testing_files::GifFile;
using testing_files::ReadBytes;
using testing_files::ScratchFolder;
using testing_files::WriteBytes;

// KENSA_TEST_DATA comes from the build; the trailing slash lets file names be appended directly.
const std::string kPictures = std::string(KENSA_TEST_DATA) + "/pictures/";

// Any PictureError propagates out of Read, so a test expecting success fails through gtest's
// exception handling rather than comparing an empty bitmap.
Bitmap24 Read(const std::string& fileName) {
    Bitmap24 bitmap;
    QtPictureReader().ReadPicture(fileName, bitmap);
    return bitmap;
}

class PictureFixtures : public testing::TestWithParam<FixtureCase> {};

TEST_P(PictureFixtures, LoadWithTheirPixels) {
    EXPECT_EQ(Read(kPictures + GetParam().file), GetParam().expected());
}

INSTANTIATE_TEST_SUITE_P(Depths, PictureFixtures, testing::ValuesIn(testing_files::PictureFixtureCases()));

// Rows of a 3 x 2 24-bit picture as stored in a file: blue, green, red, padded to 12 bytes.
constexpr int kStoredRowBytes = 12;
// Each row holds 3 pixels of 3 bytes, which is 9 bytes, rounded up to the 4-byte multiple 12 by
// three zero bytes.
const std::vector<uint8_t> kStoredRows = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0,  //
                                          11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};

// A negative height (-2) marks top-down storage; a positive height stores the bottom row first, so
// the first stored row must land at y = 1.
TEST(PictureReader, TopDownAndBottomUpRowOrders) {
    ScratchFolder folder;
    WriteBytes(folder.File("topdown.bmp"), BmpFile(3, -2, 24, kStoredRows));
    WriteBytes(folder.File("bottomup.bmp"), BmpFile(3, 2, 24, kStoredRows));
    const Bitmap24 topDown = Read(folder.File("topdown.bmp"));
    const Bitmap24 bottomUp = Read(folder.File("bottomup.bmp"));
    ASSERT_EQ(topDown.Height(), 2);
    ASSERT_EQ(bottomUp.Height(), 2);
    for (int x = 0; x < 3; ++x) {
        // Rgb is initialised blue first, matching the stored byte order, so pixel x of the first
        // row is bytes 3x to 3x + 2.
        const Rgb first{kStoredRows[3 * x], kStoredRows[3 * x + 1], kStoredRows[3 * x + 2]};
        // The second stored row starts after the padded first row; for x = 2, at = 18, giving
        // bytes 17, 18, 19.
        const int at = kStoredRowBytes + 3 * x;
        const Rgb second{kStoredRows[at], kStoredRows[at + 1], kStoredRows[at + 2]};
        EXPECT_EQ(topDown.Pixel(x, 0), first);
        EXPECT_EQ(topDown.Pixel(x, 1), second);
        EXPECT_EQ(bottomUp.Pixel(x, 0), second);
        EXPECT_EQ(bottomUp.Pixel(x, 1), first);
    }
}

TEST(PictureReader, SixteenBitChannelsWidenByAShift) {
    // 5-5-5 pixels: red 16, green 8, blue 1; and all fields full.
    constexpr uint16_t kMixed = 16 << 10 | 8 << 5 | 1;
    // All fifteen colour bits are set; the top bit stays clear.
    constexpr uint16_t kFull = 0x7FFF;
    ScratchFolder folder;
    WriteBytes(folder.File("rgb555.bmp"),
               BmpFile(2, 1, 16, {kMixed & 0xFF, kMixed >> 8, kFull & 0xFF, kFull >> 8}));
    const Bitmap24 bitmap = Read(folder.File("rgb555.bmp"));
    // Each 5-bit field is shifted left by 3 without filling the low bits: blue 1 gives 8, green
    // 64, red 128, and a full field gives 248 rather than 255.
    EXPECT_EQ(bitmap.Pixel(0, 0), (Rgb{1 << 3, 8 << 3, 16 << 3}));
    EXPECT_EQ(bitmap.Pixel(1, 0), (Rgb{31 << 3, 31 << 3, 31 << 3}));
}

// The non-ASCII name checks that ReadPicture opens the path whose bytes it is given as UTF-8.
TEST(PictureReader, FileNameIsUtf8) {
    ScratchFolder folder;
    const std::string name = folder.File("検査画像.bmp");
    WriteBytes(name, ReadBytes(kPictures + "rgb24.bmp"));
    EXPECT_EQ(Read(name), PatternPicture());
}

// QCoreApplication keeps references to argc and argv, so both stay alive in this scope; argv ends
// with a null pointer as the convention expects.
TEST(PictureReader, WorksBesideACoreApplication) {
    int argc = 1;
    char name[] = "bitmap_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    EXPECT_EQ(Read(kPictures + "rgb24.bmp"), PatternPicture());
}

// A picture with detail everywhere in a format of Qt's writer; its first half holds pixel data.
std::vector<uint8_t> Encoded(const char* format) {
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(4 * x, 5 * y, x ^ y));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The format is streamed into the message so that a missing Qt writer names itself; the
    // function still returns whatever bytes were written.
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    const QByteArray& bytes = buffer.data();
    // buffer.data() belongs to the buffer, so the bytes are copied out before the buffer goes
    // away.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The first half of a picture file.
std::function<void(const std::string&)> CutShort(const char* format) {
    // Encoding waits until the returned function is called with a file name, so it can serve as an
    // ErrorCase maker.
    return [format](const std::string& f) {
        std::vector<uint8_t> bytes = Encoded(format);
        bytes.resize(bytes.size() / 2);
        WriteBytes(f, bytes);
    };
}

std::string HeaderlessPattern() {
    const std::vector<uint8_t> file = ReadBytes(kPictures + "rgb24.bmp");
    // Drops the 14-byte file header of rgb24.bmp and keeps the info header and pixels as a
    // headerless bitmap.
    return std::string(file.begin() + 14, file.end());
}

// A 40 x 30 GIF whose pixel k takes palette entry k % 256.
std::vector<uint8_t> CountingGif() {
    std::vector<uint32_t> palette;
    // Entry k packs red k, green 255 - k and blue k * 7 % 256; for example, entry 2 is red 2,
    // green 253, blue 14.
    for (uint32_t k = 0; k < 256; ++k) palette.push_back(k << 16 | (255 - k) << 8 | (k * 7 % 256));
    std::vector<uint8_t> indices;
    // The cast wraps the index, so pixel 256 uses entry 0 again and the last pixel, 1199, uses
    // entry 175.
    for (int k = 0; k < 40 * 30; ++k) indices.push_back(static_cast<uint8_t>(k));
    return GifFile(40, 30, palette, indices);
}

TEST(PictureReader, GifIsReadWhole) {
    ScratchFolder folder;
    WriteBytes(folder.File("counting.gif"), CountingGif());
    const Bitmap24 bitmap = Read(folder.File("counting.gif"));
    ASSERT_EQ(bitmap.Width(), 40);
    ASSERT_EQ(bitmap.Height(), 30);
    // The samples cover the first pixel, the wrap at 255 and 256, and the last pixel at (39, 29).
    for (int k : {0, 1, 255, 256, 40 * 30 - 1}) {
        const auto entry = static_cast<uint8_t>(k);
        EXPECT_EQ(bitmap.Pixel(k % 40, k / 40),
                  (Rgb{static_cast<uint8_t>(entry * 7 % 256), static_cast<uint8_t>(255 - entry),
                           entry}))
            << k;
    }
}

// Every data byte counted: a whole XBM file is read, at the size its defines declare.
TEST(PictureReader, WholeXbmIsRead) {
    ScratchFolder folder;
    // XBM stores one bit per pixel, so only the declared size is checked, not the colours.
    WriteBytes(folder.File("whole.xbm"), Encoded("XBM"));
    const Bitmap24 bitmap = Read(folder.File("whole.xbm"));
    EXPECT_EQ(bitmap.Width(), 320);
    EXPECT_EQ(bitmap.Height(), 240);
}

TEST(PictureReader, HeaderlessBitmapIsCheckedAndRead) {
    ScratchFolder folder;
    const std::string headerless = HeaderlessPattern();
    WriteBytes(folder.File("pattern.dib"),
               std::vector<uint8_t>(headerless.begin(), headerless.end()));
    EXPECT_EQ(Read(folder.File("pattern.dib")), PatternPicture());
}

TEST(PictureReader, DamageThatDecodersOnlyWarnAboutIsFoundWhateverTheLoggingRules) {
    ScratchFolder folder;
    CutShort("JPEG")(folder.File("cut.jpg"));
    // Warning and critical output is switched off, so the refusal cannot depend on decoder
    // messages getting through the logging rules.
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\n*.critical=false"));
    Bitmap24 bitmap;
    EXPECT_THROW(QtPictureReader().ReadPicture(folder.File("cut.jpg"), bitmap), PictureError);
    // An empty rule string drops the rules set above; this runs even when EXPECT_THROW fails,
    // because EXPECT does not leave the test.
    QLoggingCategory::setFilterRules(QString());
}

// Root reads any file, so as root the test reads as the unprivileged user "nobody" for a moment.
class ReadingAsAnOrdinaryUser {
public:
    static constexpr uid_t kNobody = 65534;
    // The user is switched only when the effective user is root and seteuid succeeds; switched_
    // tells the destructor whether it has to switch back.
    ReadingAsAnOrdinaryUser() : switched_(::geteuid() == 0 && ::seteuid(kNobody) == 0) {}
    ~ReadingAsAnOrdinaryUser() {
        if (switched_) {
            // Returning to root works because only the effective uid was changed.
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    // True whether the process was switched or was never root.
    bool Ordinary() const { return ::geteuid() != 0; }

private:
    bool switched_;
};

TEST(PictureReader, UnreadableFileSaysPermissionDenied) {
    ScratchFolder folder;
    const std::string fileName = folder.File("locked.bmp");
    WriteBytes(fileName, ReadBytes(kPictures + "rgb24.bmp"));
    // Mode 0 removes every permission bit; this is done before switching, while the process still
    // owns the file.
    ASSERT_EQ(::chmod(fileName.c_str(), 0), 0);
    const ReadingAsAnOrdinaryUser user;
    // If the process is still root, for example because seteuid failed, the file would be readable
    // anyway, so the test is skipped.
    if (!user.Ordinary()) GTEST_SKIP() << "cannot read as an ordinary user";
    Bitmap24 bitmap;
    try {
        QtPictureReader().ReadPicture(fileName, bitmap);
        ADD_FAILURE() << "an unreadable file was read";
    } catch (const PictureError& e) {
        EXPECT_NE(e.reason().find("permission denied"), std::string::npos) << e.reason();
    }
}

struct ErrorCase {
    const char* name;
    // The missing-file case passes a maker that writes nothing.
    std::function<void(const std::string&)> make;  // writes the file, or nothing
    const char* reason;                            // part of the expected reason
};

class PictureErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(PictureErrors, NameTheFileAndLeaveTheBitmapAlone) {
    ScratchFolder folder;
    const std::string fileName = folder.File(GetParam().name);
    GetParam().make(fileName);
    // A recognisable 2 x 2 picture, so any partial write by a failing read shows up in the final
    // comparison.
    const Bitmap24 before(2, 2, Rgb{9, 8, 7});
    Bitmap24 bitmap = before;
    try {
        QtPictureReader().ReadPicture(fileName, bitmap);
        // FAIL returns from the test body, so the final comparison is reached only after an
        // exception.
        FAIL() << "no error for " << fileName;
    } catch (const PictureError& e) {
        EXPECT_EQ(e.fileName(), fileName);
        EXPECT_NE(std::string(e.what()).find(fileName), std::string::npos) << e.what();
        EXPECT_NE(e.reason().find(GetParam().reason), std::string::npos) << e.reason();
    }
    EXPECT_EQ(bitmap, before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureErrors,
    testing::Values(
        ErrorCase{"missing.bmp", [](const std::string&) {}, "does not exist"},
        ErrorCase{"text.bmp",
                  [](const std::string& f) {
                      // Ten bytes of plain text with no picture signature.
                      WriteBytes(f, {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p', '\n'});
                  },
                  "not a picture"},
        ErrorCase{"empty.bmp", [](const std::string& f) { WriteBytes(f, {}); }, "empty"},
        ErrorCase{"truncated.bmp",
                  [](const std::string& f) {
                      std::vector<uint8_t> bytes = ReadBytes(kPictures + "rgb24.bmp");
                      // Cutting 10 bytes leaves the header intact but the pixel data short.
                      bytes.resize(bytes.size() - 10);
                      WriteBytes(f, bytes);
                  },
                  "truncated"},
        ErrorCase{"nopixels.bmp",
                  [](const std::string& f) { WriteBytes(f, BmpFile(0, 5, 24, {})); },
                  "width 0 is not a positive number of pixels"},
        ErrorCase{
            "huge.bmp",
            [](const std::string& f) { WriteBytes(f, BmpFile(100000, 100000, 24, kStoredRows)); },
            "memory limit"},
        ErrorCase{"cutjpeg.jpg", CutShort("JPEG"), "cut short: Corrupt JPEG data: premature end"},
        ErrorCase{"cutpng.png", CutShort("PNG"), "damaged"},
        ErrorCase{"cutgif.gif",
                  [](const std::string& f) {
                      std::vector<uint8_t> bytes = CountingGif();
                      bytes.resize(bytes.size() / 2);
                      WriteBytes(f, bytes);
                  },
                  "the GIF data end before the picture is full"},
        ErrorCase{"cutxbm.xbm", CutShort("XBM"), "the XBM data end before the picture is full"},
        ErrorCase{"cutheaderless.dib",
                  [](const std::string& f) {
                      const std::string headerless = HeaderlessPattern();
                      // Cutting 4 bytes off the headerless data makes it short once the missing
                      // 14-byte header is counted.
                      WriteBytes(f,
                                 std::vector<uint8_t>(headerless.begin(), headerless.end() - 4));
                  },
                  "without its 14-byte file header; counted with that header, the file is "
                  "truncated"},
        ErrorCase{"folder.bmp",
                  [](const std::string& f) {
                      // u8path treats the name as UTF-8, as the reader does.
                      std::filesystem::create_directory(std::filesystem::u8path(f));
                  },
                  "it is a folder (directory), not a regular file"},
        ErrorCase{"pipe.bmp",
                  [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
                  "it is a named pipe (FIFO), not a regular file"},
        ErrorCase{"device.bmp", [](const std::string& f) { MakeSymbolicLink("/dev/zero", f); },
                  "it is a character device, not a regular file"},
        ErrorCase{"loop.bmp",
                  [](const std::string& f) {
                      // The two links point at each other, so resolving either one loops.
                      MakeSymbolicLink(f + ".other", f);
                      MakeSymbolicLink(f, f + ".other");
                  },
                  "symbolic link loop"},
        ErrorCase{"dangling.bmp",
                  [](const std::string& f) { MakeSymbolicLink(f + ".missing", f); },
                  "a symbolic link to something that does not exist"}),
    [](const testing::TestParamInfo<ErrorCase>& info) {
        // gtest test names may not contain '.', so the name stops at the first dot; for example,
        // "cutheaderless.dib" gives "cutheaderless".
        const std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

// Line mode reads the next pictures on several threads, each with a reader of its own: bitmaps
// and PNG files side by side, JPEG (Qt's decoder) in turns, damaged files refused alike. Every
// thread gets what one reader alone gets, and the standard error stream stays as it was.
TEST(ReadersOnSeveralThreads, GiveWhatOneReaderGives) {
    const std::vector<std::string> files = {kPictures + "png-rgb8.png", kPictures + "png-palette4-interlaced.png",
                                            kPictures + "rgb24.bmp", kPictures + "jpeg-420.jpg",
                                            std::string(KENSA_TEST_DATA) + "/hostile/png-bad-data.png"};
    // The defaulted == compares both the picture and the refusal text, so threads must match
    // pixels and messages alike.
    struct Outcome {
        Bitmap24 picture;
        std::string refusal;
        bool operator==(const Outcome&) const = default;
    };
    // One reader reads every file in order and keeps what() of each refusal; a refused file's
    // picture stays default-constructed if the reader leaves it alone.
    const auto readAll = [&](QtPictureReader& reader) {
        std::vector<Outcome> outcomes(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            try {
                reader.ReadPicture(files[i], outcomes[i].picture);
            } catch (const PictureError& e) {
                outcomes[i].refusal = e.what();
            }
        }
        return outcomes;
    };
    QtPictureReader alone;
    const std::vector<Outcome> expected = readAll(alone);
    ASSERT_FALSE(expected.back().refusal.empty());
    // stderr's device and inode are recorded so the test can see afterwards whether descriptor 2
    // was left pointing at another file.
    const struct stat before = [] {
        struct stat s {};
        fstat(STDERR_FILENO, &s);
        return s;
    }();

    constexpr int kThreads = 4;
    constexpr int kRounds = 5;
    // Slot t * kRounds + round belongs to one thread alone (thread 2, round 3 is slot 13), so no
    // lock is needed.
    std::vector<std::vector<Outcome>> got(kThreads * kRounds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            QtPictureReader reader;
            for (int round = 0; round < kRounds; ++round) got[t * kRounds + round] = readAll(reader);
        });
    for (std::thread& thread : threads) thread.join();
    // All 20 outcome lists must equal the single-reader run.
    for (const std::vector<Outcome>& outcomes : got) EXPECT_TRUE(outcomes == expected);

    struct stat after {};
    fstat(STDERR_FILENO, &after);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
}  // namespace kensa
