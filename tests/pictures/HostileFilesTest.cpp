// The hostile files of tests/data/hostile (make_hostile.py writes them) read without Qt: each is
// refused as the window refuses it, with the same words, but the GIF and XBM files, which are
// refused for their format; the bombs with a required size from their headers alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ReadOutcome.h"
#include <kensa/Pictures.h>

namespace kensa::testing_pictures {
namespace {

constexpr PictureSize kReference{400, 300};
constexpr PictureSize kDeclared{8192, 4096};  // by every bomb
const std::string kNotOurFormat = "the file is not a BMP, PNG or JPEG picture";
const std::string kBombMismatch = "the picture is 8192 x 4096 pixels, the reference 400 x 300";

std::string Hostile(const std::string& name) { return (kData / "hostile" / name).string(); }

struct Hostility {
    const char* file;
    std::optional<PictureSize> required;
    std::string reason;         // the whole reason
    bool asTheWindow;           // the window refuses the file with the same reason
};

void PrintTo(const Hostility& h, std::ostream* out) {
    *out << h.file << (h.required ? " with a required size" : "");
}

class HostileFiles : public testing::TestWithParam<Hostility> {};

TEST_P(HostileFiles, AreRefusedLeavingTheBitmapAlone) {
    const Hostility& hostile = GetParam();
    const Bitmap24 before(2, 2, kWhite);
    Bitmap24 bitmap = before;
    try {
        FilePictureReader().ReadPicture(Hostile(hostile.file), bitmap, hostile.required);
        ADD_FAILURE() << "was read";
    } catch (const PictureSizeMismatch& e) {
        EXPECT_EQ(e.required(), kReference);
        EXPECT_EQ(e.declared(), kDeclared);
        EXPECT_EQ(e.reason(), hostile.reason);
    } catch (const PictureError& e) {
        EXPECT_EQ(e.fileName(), Hostile(hostile.file));
        EXPECT_EQ(e.reason(), hostile.reason);
    }
    EXPECT_EQ(bitmap, before);
    if (hostile.asTheWindow) {
        EXPECT_EQ(ReadAsTheWindow(Hostile(hostile.file), hostile.required).refusal,
                  hostile.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFiles,
    testing::Values(
        Hostility{"rle8-bomb.bmp", kReference, kBombMismatch, true},
        Hostility{"jpeg-bomb.jpg", kReference, kBombMismatch, true},
        Hostility{"jpeg-bomb.jpg", std::nullopt,
                  "the picture data is damaged or cut short: Corrupt JPEG data: premature end of "
                  "data segment",
                  true},
        Hostility{"png-text-bomb.png", std::nullopt,
                  "the PNG data is damaged or cut short: its tEXt chunk at byte 33 claims "
                  "2147483647 bytes of data but only 235 follow",
                  true},
        Hostility{"png-bad-data.png", std::nullopt,
                  "the picture data is damaged: libpng error: IDAT: invalid code lengths set",
                  true},
        Hostility{"bmp-info-size.bmp", std::nullopt, "info header size 4294967295 is not valid",
                  true},
        Hostility{"gif-bomb.gif", kReference, kNotOurFormat, false},
        Hostility{"gif-short.gif", std::nullopt, kNotOurFormat, false},
        Hostility{"xbm-bomb.xbm", kReference, kNotOurFormat, false},
        Hostility{"xbm-short.xbm", std::nullopt, kNotOurFormat, false}),
    [](const testing::TestParamInfo<Hostility>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.')) + (info.param.required ? "_required" : "");
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

// All its pixels skipped, the run-length bomb is a picture after all, as in the window.
TEST(HostileFiles, TheRunLengthBombIsReadWithoutARequiredSize) {
    const Bitmap24 picture = ReadPicture(Hostile("rle8-bomb.bmp"));
    EXPECT_EQ(picture.Width(), kDeclared.width);
    EXPECT_EQ(picture.Height(), kDeclared.height);
}

}  // namespace
}  // namespace kensa::testing_pictures
