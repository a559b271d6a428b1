// Files made to cost much or to mislead: tiny files declaring huge pictures, data that stop
// before the picture is full, damaged headers, and valid bitmap kinds Qt's decoder refuses.
// The files are in tests/data/hostile (make_hostile.py writes them).
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "TestFiles.h"
#include <kensa/Errors.h>
#include "pictures/BmpCheck.h"
#include "pictures/BmpDecode.h"
#include "platform/QtPictureReader.h"
#include "platform/ToolkitMessages.h"

namespace kensa {
namespace {

using testing_files::ReadBytes;
using testing_files::ScratchFolder;
using testing_files::WriteBytes;

const std::string kHostile = std::string(KENSA_TEST_DATA) + "/hostile/";
const std::string kSuite = std::string(KENSA_TEST_DATA) + "/bmpsuite/";
constexpr PictureSize kReference{400, 300};
constexpr PictureSize kDeclared{8192, 4096};

// Keeps Qt's decoders from allocating more than a megabyte while it exists, so that a picture
// decoded before its size is checked fails for memory instead.
class TinyAllocationLimit {
public:
    TinyAllocationLimit() : before_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(1);
    }
    ~TinyAllocationLimit() { QImageReader::setAllocationLimit(before_); }

private:
    int before_;
};

std::string RefusalOf(const std::string& file, std::optional<PictureSize> required = {}) {
    Bitmap24 bitmap;
    try {
        QtPictureReader().ReadPicture(file, bitmap, required);
    } catch (const PictureSizeMismatch& e) {
        ADD_FAILURE() << "refused for its size: " << e.what();
    } catch (const PictureError& e) {
        return e.reason();
    }
    ADD_FAILURE() << file << " was read";
    return {};
}

class Bombs : public testing::TestWithParam<const char*> {};

TEST_P(Bombs, AreRefusedFromTheirHeadersWhenASizeIsRequired) {
    const TinyAllocationLimit limit;
    const Bitmap24 before(2, 2, kWhite);
    Bitmap24 bitmap = before;
    try {
        QtPictureReader().ReadPicture(kHostile + GetParam(), bitmap, kReference);
        ADD_FAILURE() << "was read";
    } catch (const PictureSizeMismatch& e) {
        EXPECT_EQ(e.required(), kReference);
        EXPECT_EQ(e.declared(), kDeclared);
        EXPECT_EQ(e.reason(), "the picture is 8192 x 4096 pixels, the reference 400 x 300");
    }
    EXPECT_EQ(bitmap, before);
}

INSTANTIATE_TEST_SUITE_P(Tiny, Bombs,
                         testing::Values("rle8-bomb.bmp", "gif-bomb.gif", "xbm-bomb.xbm",
                                         "jpeg-bomb.jpg"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('-'));
                         });

struct Refusal {
    const char* file;
    const char* reason;  // part of the expected reason
};

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, NameTheRealFault) {
    const std::string reason = RefusalOf(kHostile + GetParam().file);
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refusals,
    testing::Values(
        Refusal{"png-text-bomb.png",
                "its tEXt chunk at byte 33 claims 2147483647 bytes of data but only 235 follow"},
        Refusal{"png-bad-data.png", "the picture data is damaged: libpng error: IDAT"},
        Refusal{"gif-bomb.gif", "the GIF data end before the picture is full: they give 1 of "
                                "the 8192 x 4096 pixels"},
        Refusal{"gif-short.gif",
                "the GIF data end before the picture is full: they give 1 of the 400 x 300"},
        Refusal{"xbm-short.xbm", "the XBM data end before the picture is full: they give 2 of "
                                 "the 15000 bytes a 400 x 300 picture needs"},
        Refusal{"bmp-info-size.bmp", "info header size 4294967295 is not valid"}),
    [](const testing::TestParamInfo<Refusal>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST(MemoryBudget, RefusesWhatWouldTakeMoreThanAGigabyteAndTakesA12MegapixelPhoto) {
    ScratchFolder folder;
    // 9000 x 8000 run-length pixels, all skipped: 2 bytes of data.
    std::vector<uint8_t> huge = ReadBytes(kHostile + "rle8-bomb.bmp");
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(18, 9000);
    put32(22, 8000);
    WriteBytes(folder.File("huge.bmp"), huge);
    const std::string reason = RefusalOf(folder.File("huge.bmp"));
    EXPECT_NE(reason.find("more than the memory limit of 1024 MB"), std::string::npos) << reason;

    put32(18, 4000);
    put32(22, 3000);
    WriteBytes(folder.File("photo.bmp"), huge);
    Bitmap24 bitmap;
    QtPictureReader().ReadPicture(folder.File("photo.bmp"), bitmap);
    EXPECT_EQ(bitmap.Width(), 4000);
    EXPECT_EQ(bitmap.Height(), 3000);
}

Bitmap24 ReadSuite(const std::string& name) {
    Bitmap24 bitmap;
    QtPictureReader().ReadPicture(kSuite + name, bitmap);
    return bitmap;
}

Bitmap24 DecodedByQt(const std::string& name) {
    return testing_files::PixelsOf(QImage(QString::fromStdString(kSuite + name)));
}

// The reader's own bitmap decoder gives what Qt's gives where Qt's is right: palette pictures
// of 1, 4 and 8 bits and bit fields of up to 8 bits a channel.
TEST(OwnBitmapDecoder, AgreesWithQtWhereQtDecodes) {
    for (const char* name :
         {"g/pal1.bmp", "g/pal4.bmp", "g/pal8.bmp", "g/pal8os2.bmp", "g/pal8topdown.bmp",
          "g/rgb16-565.bmp", "g/rgb16bfdef.bmp", "g/rgb32bf.bmp", "q/rgb16-231.bmp",
          "q/rgba16-4444.bmp", "q/rgba32-1.bmp"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> file = ReadBytes(kSuite + name);
        Bitmap24 own;
        DecodeBmp(CheckBmpHeaders(file), file, own);
        EXPECT_EQ(own, DecodedByQt(name));
    }
}

// Green channels of more than 8 bits, which Qt's decoder turns to 0 in these layouts, are
// narrowed: the green of each picture is the 24-bit picture's (the narrower channels of these
// files are dithered).
TEST(OwnBitmapDecoder, KeepsChannelsWiderThanEightBits) {
    const Bitmap24 full = ReadSuite("g/rgb24.bmp");
    for (const char* name : {"q/rgb16-3103.bmp", "q/rgb32-111110.bmp", "q/rgb32-7187.bmp"}) {
        SCOPED_TRACE(name);
        const Bitmap24 bitmap = ReadSuite(name);
        ASSERT_EQ(bitmap.Width(), full.Width());
        ASSERT_EQ(bitmap.Height(), full.Height());
        int largestDifference = 0;
        for (int y = 0; y < full.Height(); ++y)
            for (int x = 0; x < full.Width(); ++x)
                largestDifference = std::max(
                    largestDifference, std::abs(bitmap.Pixel(x, y).G - full.Pixel(x, y).G));
        EXPECT_LE(largestDifference, 1);
    }
}

TEST(OwnBitmapDecoder, ReadsTheValidKindsQtRefuses) {
    const auto read = ReadSuite;
    const Bitmap24 pal8 = read("g/pal8.bmp");
    EXPECT_EQ(read("q/pal8os2v2-16.bmp"), pal8) << "16-byte OS/2 header";
    // The same 32-bit picture with alpha: masks in a 56-byte header, after a 40-byte one with
    // compression 6, and in a version 5 header that Qt decodes.
    const Bitmap24 rgba = read("q/rgba32-1.bmp");
    EXPECT_EQ(read("q/rgba32h56.bmp"), rgba);
    EXPECT_EQ(read("q/rgba32abf.bmp"), rgba);
    EXPECT_EQ(read("q/rgb32h52.bmp"), read("g/rgb24.bmp")) << "52-byte header";
    for (const char* twoBit : {"q/pal2.bmp", "q/pal2color.bmp"}) {
        const Bitmap24 bitmap = read(twoBit);
        EXPECT_EQ(bitmap.Width(), 127) << twoBit;
        EXPECT_EQ(bitmap.Height(), 64) << twoBit;
    }
}

TEST(ToolkitMessages, TheRuntimeFolderWarningAndStrayDecoderMessagesAreDropped) {
    static std::vector<std::string> passed;
    passed.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) {
            passed.push_back(message.toStdString());
        });
    QuietToolkitMessages();
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
    QMessageLogger(nullptr, 0, nullptr, "qt.gui.imageio.png").warning("libpng error: IDAT: CRC error");
    qWarning("something else");
    qInstallMessageHandler(before);
    EXPECT_EQ(passed, std::vector<std::string>{"something else"});
}

}  // namespace
}  // namespace kensa
