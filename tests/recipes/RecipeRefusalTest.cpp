// Every recipe file that is not whole, not ours, of a newer format or hand-edited out of range
// is refused with RecipeError naming the file and the fault; an inspector set up before keeps
// inspecting as it did.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <kensa/RecipeFile.h>

#include "RecipeSupport.h"

namespace kensa::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// ---- Base64 and PNG, written here independently of the recipe library -----------------------

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) group |= uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) group |= bytes[i + 2];
        for (size_t k = 0; k < 4; ++k)
            text += i + k <= bytes.size() ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

std::vector<uint8_t> FromBase64(const std::string& text) {
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        bits = (bits << 6) | static_cast<uint32_t>(kAlphabet.find(c));
        if ((count += 6) >= 8) bytes.push_back(static_cast<uint8_t>(bits >> (count -= 8)));
    }
    return bytes;
}

// A PNG of `format` (libpng's simplified formats) with some pattern in its pixels.
std::vector<uint8_t> MakePng(int width, int height, png_uint_32 format) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> png(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr));
    png.resize(size);
    return png;
}

// Offset of the first IDAT chunk's data.
size_t IdatData(const std::vector<uint8_t>& png) {
    for (size_t at = 8; at + 8 <= png.size();) {
        const size_t length = size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) return at + 8;
        at += 12 + length;
    }
    ADD_FAILURE() << "no IDAT";
    return 0;
}

// ---- The cases -------------------------------------------------------------------------------

// The good recipe of the linked scene: slot 1 the part, slot 2 its label following it.
const std::string& GoodText() {
    static const std::string text = RecipeText(SceneInspector(true).ToRecipe());
    return text;
}

// Makes the file (or whatever) to open in `dir` and returns its path.
using Placement = std::function<fs::path(const fs::path& dir)>;

Placement Bytes(std::function<std::string(std::string)> edit) {
    return [edit](const fs::path& dir) {
        const fs::path path = dir / "bad.kensa";
        WriteAll(path, edit(GoodText()));
        return path;
    };
}

Placement Edited(std::function<void(Json&)> edit) {
    return Bytes([edit](const std::string& text) {
        Json json = Json::parse(text);
        edit(json);
        return json.dump(2);
    });
}

Placement WithText(const std::string& text) {
    return Bytes([text](const std::string&) { return text; });
}

Placement WithWindowPng(std::function<std::vector<uint8_t>(std::vector<uint8_t>)> edit) {
    return Edited([edit](Json& json) {
        Json& png = json["slots"][0]["window_png"];
        png = ToBase64(edit(FromBase64(png.get<std::string>())));
    });
}

Placement WithOtherPng(int width, int height, png_uint_32 format) {
    return WithWindowPng([=](const std::vector<uint8_t>&) { return MakePng(width, height, format); });
}

Placement SlotSet(size_t slot, const std::string& key, Json value) {
    return Edited([=](Json& json) { json["slots"][slot][key] = value; });
}

// Reading: ReadRecipe (and so kensa-cli recipe show) refuses it already; Opening: the file is
// a well-formed recipe whose settings the inspector refuses.
enum class Stage { Reading, Opening };

struct Refusal {
    std::string name;
    Placement place;
    std::string fault;  // what the reason must say
    Stage stage = Stage::Reading;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

const std::string kNotJson = "the recipe is not whole JSON";
const std::string kNotRecipe = "this is not a Kensa recipe (it has no \"kensa_recipe\" format version)";
const std::string kSlotCount = "the recipe's \"slots\" is not a list of 1 to 5 slots";
const std::string kNotRgb = "slot 1: \"window_png\": the PNG is not of 8-bit RGB pixels without alpha";

const std::vector<Refusal> kRefusals = {
    // Damaged files.
    {"Truncated", Bytes([](std::string t) { return t.substr(0, t.size() / 2); }), kNotJson},
    {"TruncatedByOneByte", Bytes([](std::string t) { return t.substr(0, t.size() - 2); }), kNotJson},
    {"CorruptedJsonByte", Bytes([](std::string t) { return t.replace(t.find(':'), 1, ";"); }), kNotJson},
    {"TrailingBytes", Bytes([](std::string t) { return t + "}"; }), kNotJson},
    {"CorruptedBase64", Bytes([](std::string t) { return t.replace(t.find("window_png") + 200, 1, "#"); }),
     "slot 1: \"window_png\" is not base64"},
    {"Base64LosesACharacter",
     Bytes([](std::string t) { return t.erase(t.find("window_png", t.find("\"barcode\"")) + 100, 1); }),
     "slot 2: \"window_png\" is not base64"},
    {"CorruptedPngPixels", WithWindowPng([](std::vector<uint8_t> png) {
         png[IdatData(png) + 40] ^= 0x5A;
         return png;
     }),
     "slot 1: \"window_png\": the PNG is damaged"},
    {"CorruptedPngHeader", WithWindowPng([](std::vector<uint8_t> png) {
         png[1] = 'Q';
         return png;
     }),
     "slot 1: \"window_png\": the PNG cannot be read"},
    {"TruncatedPng", WithWindowPng([](std::vector<uint8_t> png) {
         png.resize(png.size() / 2);
         return png;
     }),
     "slot 1: \"window_png\": the PNG is damaged"},
    // Not ours.
    {"NotJson", WithText("inspection program for line 3\n"), kNotJson},
    {"ForeignJson", WithText(R"({"name": "kensa", "version": "1.2.0", "dependencies": {}})"), kNotRecipe},
    {"JsonList", WithText("[1, 2, 3]"), kNotRecipe},
    {"MissingFormatVersion", Edited([](Json& j) { j.erase("kensa_recipe"); }), kNotRecipe},
    {"NewerFormat", Edited([](Json& j) { j["kensa_recipe"] = 2; }),
     "the recipe is of format version 2, newer than this Kensa reads (1)"},
    {"FormatVersionZero", Edited([](Json& j) { j["kensa_recipe"] = 0; }),
     "the format version \"kensa_recipe\" is not a whole number from 1"},
    {"FormatVersionAsText", Edited([](Json& j) { j["kensa_recipe"] = "1"; }),
     "the format version \"kensa_recipe\" is not a whole number from 1"},
    // Keys and types.
    {"KeyGivenTwice",
     Bytes([](std::string t) { return t.replace(t.find("\"quality\""), 0, "\"quality\": 101,\n      "); }),
     "the key \"quality\" is given twice in one object"},
    {"PictureKeyGivenTwice", Bytes([](std::string t) { return t.replace(t.find("\"width\""), 0, "\"width\": 1000, "); }),
     "the key \"width\" is given twice in one object"},
    {"UnknownKey", Edited([](Json& j) { j["comment"] = "line 3"; }),
     "the recipe has \"comment\", which a recipe does not hold"},
    {"UnknownSlotKey", SlotSet(1, "colour", "red"), "slot 2 has \"colour\", which a recipe does not hold"},
    {"BarcodeKeyInPatternSlot", SlotSet(0, "expected", "TEST"), "slot 1 has \"expected\", which a recipe does not hold"},
    {"UnknownPictureKey", Edited([](Json& j) { j["picture"]["depth"] = 24; }),
     "the recipe's \"picture\" has \"depth\", which a recipe does not hold"},
    {"MissingKey", Edited([](Json& j) { j["slots"][0].erase("frame"); }), "slot 1 has no \"frame\""},
    {"QualityAsText", SlotSet(0, "quality", "50"), "slot 1: \"quality\" is not a whole number"},
    {"QualityAsFraction", SlotSet(0, "quality", 50.5), "slot 1: \"quality\" is not a whole number"},
    {"FrameOfThreeNumbers", SlotSet(0, "frame", Json::array({60, 30, 180})),
     "slot 1: \"frame\" is not a list of 4 whole numbers"},
    {"WindowAsText", SlotSet(0, "reference_window", "80,60"),
     "slot 1: \"reference_window\" is not a list of 2 whole numbers"},
    {"ExpectedAsNumber", SlotSet(1, "expected", 5), "slot 2: \"expected\" is not a text"},
    {"WindowPngNull", SlotSet(0, "window_png", nullptr), "slot 1: \"window_png\" is not a text"},
    {"UnknownKind", SlotSet(0, "kind", "label"), "slot 1: \"kind\" is \"label\", not \"pattern\" or \"barcode\""},
    {"SlotNotAnObject", Edited([](Json& j) { j["slots"][0] = 1; }), "slot 1 is not a JSON object"},
    {"SlotsAnObject", Edited([](Json& j) { j["slots"] = Json::object(); }), kSlotCount},
    {"PictureAList", Edited([](Json& j) { j["picture"] = Json::array({480, 360}); }),
     "the recipe's \"picture\" is not a JSON object"},
    // Geometry.
    {"FrameOutsideTheWindow", SlotSet(0, "frame", Json::array({300, 200, 400, 300})),
     "slot 1: the inspection frame (300, 200)-(400, 300) is not a frame of the 320 x 240 reference window", Stage::Opening},
    {"FrameCornersSwapped", SlotSet(0, "frame", Json::array({180, 110, 60, 30})),
     "slot 1: the inspection frame (180, 110)-(60, 30) is not a frame of the 320 x 240 reference window", Stage::Opening},
    {"SizeClassZero", SlotSet(0, "size_class", 0), "slot 1: \"size_class\" 0 is outside 1..4"},
    {"SizeClassFive", SlotSet(0, "size_class", 5), "slot 1: \"size_class\" 5 is outside 1..4"},
    {"SizeClassOfAnotherFrame", SlotSet(0, "size_class", 4),
     "slot 1: the size class is 4, but the frame (60, 30)-(180, 110) has size class 2", Stage::Opening},
    {"WindowLeavesThePicture", SlotSet(0, "reference_window", Json::array({161, 60})),
     "slot 1: the 320 x 240 reference window at (161, 60) leaves the 480 x 360 picture", Stage::Opening},
    {"WindowBelowThePicture", SlotSet(1, "reference_window", Json::array({80, 121})),
     "slot 2: the 320 x 240 reference window at (80, 121) leaves the 480 x 360 picture", Stage::Opening},
    {"WindowAtANegativePlace", SlotSet(0, "reference_window", Json::array({-1, 60})),
     "slot 1: \"reference_window\" -1 is outside 0..65536"},
    {"PictureNarrowerThanTheWindow", Edited([](Json& j) { j["picture"]["width"] = 319; }),
     "the recipe's \"picture\": \"width\" 319 is outside 320..65536"},
    {"PictureLowerThanTheWindow", Edited([](Json& j) { j["picture"]["height"] = 239; }),
     "the recipe's \"picture\": \"height\" 239 is outside 240..65536"},
    {"PictureTooLargeToHold", Edited([](Json& j) { j["picture"] = {{"width", 65536}, {"height", 65536}}; }),
     "the picture of 65536 x 65536 pixels is larger than a recipe's picture may be"},
    // Links.
    {"LinkToNoSlot", SlotSet(1, "follows", 3), "slot 2: \"follows\" 3 is outside 0..2"},
    {"LinkBelowZero", SlotSet(1, "follows", -1), "slot 2: \"follows\" -1 is outside 0..2"},
    {"LinkToItself", SlotSet(1, "follows", 2), "slot 2: it follows slot 2, which is not a slot before it",
     Stage::Opening},
    {"PatternLinkedToItself", SlotSet(0, "follows", 1), "slot 1: it follows slot 1, which is not a slot before it",
     Stage::Opening},
    {"LinkToABarcodeSlot", Edited([](Json& j) {
         Json third = j["slots"][1];
         third["follows"] = 2;
         j["slots"].push_back(third);
     }),
     "slot 3: it follows slot 2, which is not a pattern slot", Stage::Opening},
    // Values out of range.
    {"QualityZero", SlotSet(0, "quality", 0), "slot 1: \"quality\" 0 is outside 1..100"},
    {"QualityHundredAndOne", SlotSet(0, "quality", 101), "slot 1: \"quality\" 101 is outside 1..100"},
    {"JudgementHundredAndOne", SlotSet(0, "judgement", 101), "slot 1: \"judgement\" 101 is outside 1..100"},
    {"HugeWholeNumber", SlotSet(0, "judgement", 18446744073709551615u),
     "slot 1: \"judgement\" 18446744073709551615 is outside 1..100"},
    {"HugeCoordinate", SlotSet(0, "frame", Json::array({60, 30, 180, -9223372036854775807LL - 1})),
     "slot 1: \"frame\" -9223372036854775808 is outside -2147483647..2147483647"},
    {"NoScanLines", SlotSet(1, "scan_lines", 0), "slot 2: barcode settings: scan lines 0 is outside 1..5", Stage::Opening},
    {"LabelRegionOnTheWindowEdge", SlotSet(1, "region", Json::array({1, 150, 281, 205})),
     "slot 2: barcode settings: the region (1, 150)-(281, 205) must lie within (2, 2)-(317, 237)", Stage::Opening},
    {"EmptyExpectedText", SlotSet(1, "expected", ""), "slot 2: barcode settings: the expected text is empty",
     Stage::Opening},
    {"ExpectedTextCode39CannotCarry", SlotSet(1, "expected", "test"),
     "slot 2: barcode settings: the expected text: Code 39 cannot carry 't'", Stage::Opening},
    // Slot counts.
    {"TooManySlots", Edited([](Json& j) {
         for (int i = 0; i < 4; ++i) j["slots"].push_back(j["slots"][0]);
     }),
     kSlotCount},
    {"NoSlots", Edited([](Json& j) { j["slots"] = Json::array(); }), kSlotCount},
    // The reference window's pixels.
    {"PngOfAnotherSize", WithOtherPng(100, 100, PNG_FORMAT_RGB),
     "slot 1: \"window_png\": the PNG is 100 x 100 pixels, not 320 x 240"},
    {"RgbaPng", WithOtherPng(320, 240, PNG_FORMAT_RGBA), kNotRgb},
    {"GrayPng", WithOtherPng(320, 240, PNG_FORMAT_GRAY), kNotRgb},
    {"SixteenBitPng", WithOtherPng(320, 240, PNG_FORMAT_LINEAR_RGB), kNotRgb},
    // Not a file to read.
    {"EmptyFile", WithText(""), "the file is empty (0 bytes)"},
    {"Folder",
     [](const fs::path& dir) {
         fs::create_directory(dir / "folder.kensa");
         return dir / "folder.kensa";
     },
     "it is a folder (directory), not a regular file"},
    {"MissingFile", [](const fs::path& dir) { return dir / "missing.kensa"; }, "the file does not exist"},
    {"FarTooLarge",
     [](const fs::path& dir) {
         std::ofstream(dir / "large.kensa") << "{";
         fs::resize_file(dir / "large.kensa", uint64_t{65} << 20);  // sparse: nothing written
         return dir / "large.kensa";
     },
     "the file has 68157440 bytes, more than the limit of 67108864 bytes"},
};

class Refused : public RecipeFolder, public ::testing::WithParamInterface<Refusal> {
protected:
    // An inspector set up before every case, from the good recipe, with what it gave.
    static void SetUpTestSuite() {
        existing_.emplace(Inspector::FromRecipe(ParseRecipe(GoodText(), "good")));
        picture_ = DataPicture(MovedScenes().back().file);
        before_ = InspectPicture(*existing_, picture_, "part");
    }
    static void TearDownTestSuite() { existing_.reset(); }
    static inline std::optional<Inspector> existing_;
    static inline Bitmap24 picture_;
    static inline std::vector<SlotResult> before_;
};

TEST_P(Refused, WithTheFileAndTheFaultNamed) {
    const Refusal& refusal = GetParam();
    const std::string path = refusal.place(dir).string();
    try {
        *existing_ = OpenRecipe(path);
        FAIL() << "opened";
    } catch (const RecipeError& e) {
        EXPECT_EQ(e.fileName(), path);
        EXPECT_EQ(std::string(e.what()), path + ": " + e.reason());
        EXPECT_NE(e.reason().find(refusal.fault), std::string::npos) << e.reason();
    }
    if (refusal.stage == Stage::Reading) {
        EXPECT_THROW(ReadRecipe(path), RecipeError);
    }
    // The inspector that was there inspects as before.
    ASSERT_EQ(existing_->SlotCount(), 2);
    ExpectSameResults(before_, InspectPicture(*existing_, picture_, "part"), "after the refusal");
}

INSTANTIATE_TEST_SUITE_P(Cases, Refused, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return info.param.name; });

// The cases start from a recipe that opens.
TEST_F(RecipeFolder, TheRecipeTheRefusalsStartFromOpens) {
    const fs::path path = dir / "good.kensa";
    WriteAll(path, GoodText());
    EXPECT_EQ(OpenRecipe(path.string()).SlotCount(), 2);
    // And so does its JSON written anew, as the cases write it.
    WriteAll(path, Json::parse(GoodText()).dump(2));
    EXPECT_EQ(RecipeText(OpenRecipe(path.string()).ToRecipe()), GoodText());
}

}  // namespace
}  // namespace kensa::test
