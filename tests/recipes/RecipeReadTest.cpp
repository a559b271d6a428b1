// What reading and opening a recipe refuse, with RecipeError and words that say why.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <kensa/Inspector.h>
#include <kensa/RecipeFile.h>

#include "recipes/Base64.h"
#include "pictures/PngMemory.h"

namespace kensa {
namespace {

// A textured window: blocks of many levels.
Bitmap24 Window() {
    // Mid-gray, then 60 rectangles; the corners step by 53 and 37 modulo 300 and 220. For i = 1
    // the rectangle runs from (53, 37) to (66, 53) in (97, 158, 9). Since 97 is odd, i * 97 modulo
    // 256 differs for each i, so all 60 levels differ.
    Bitmap24 window(kReferenceWindowWidth, kReferenceWindowHeight, {128, 128, 128});
    for (int i = 0; i < 60; ++i) {
        const int x = (i * 53) % 300, y = (i * 37) % 220;
        const auto level = static_cast<uint8_t>((i * 97) % 256);
        window.FillRect(x, y, x + 6 + (i * 7) % 24, y + 5 + (i * 11) % 19, {level, static_cast<uint8_t>(255 - level), 9});
    }
    return window;
}

// One pattern slot on a 320 x 240 picture: the frame (100, 80)-(180, 120) squared up.
Recipe OnePattern() {
    Recipe recipe;
    recipe.pictureSize = {320, 240};
    RecipeSlot slot;
    slot.frame = {100, 80, 180, 120};
    slot.sizeClass = 1;
    // The window bitmap is what the recipe stores as its PNG.
    slot.windowPixels = Window();
    recipe.slotList.push_back(slot);
    return recipe;
}

// Only the first occurrence is replaced; a missing `from` fails the test and returns the text
// unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The reason ParseRecipe gives for `text`; empty when it reads it.
std::string Refusal(const std::string& text) {
    // The file name given here must come back in the RecipeError.
    try {
        ParseRecipe(text, "test.kensa");
    } catch (const RecipeError& e) {
        EXPECT_EQ(e.fileName(), "test.kensa");
        return e.reason();
    }
    return {};
}

// The CRC-32 of PNG chunks: starts at all ones, reflected polynomial 0xEDB88320, inverted at the
// end. 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
// applied only then.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// PNG stores chunk lengths, CRCs and the gamma as big-endian 32-bit numbers.
std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The window's PNG with a gAMA chunk of `gamma` after its header.
std::string PngWithGamma(uint32_t gamma) {
    const std::vector<uint8_t> png = EncodeRgbPng(Window());
    std::string bytes(png.begin(), png.end());
    // PNG stores gamma times 100000; the CRC covers the chunk type and its data but not the
    // length.
    const std::string body = "gAMA" + BigEndian(gamma);
    // 8 + 4 + 4 + 13 + 4 = 33: the signature, then IHDR's length, type, data and CRC.
    const size_t afterHeader = 8 + 25;  // the signature, then IHDR's 13 bytes in their frame
    bytes.insert(afterHeader, BigEndian(4) + body + BigEndian(Crc32(body)));
    return bytes;
}

std::string WithWindowPng(const std::string& png) {
    const std::string text = RecipeText(OnePattern());
    // 15 is the length of "window_png": " with its quotes, colon and space, so start is the first
    // base64 character and end is the closing quote.
    const size_t start = text.find("\"window_png\": \"") + 15;
    const size_t end = text.find('"', start);
    return text.substr(0, start) + EncodeBase64({reinterpret_cast<const uint8_t*>(png.data()), png.size()}) +
           text.substr(end);
}

// Parsing and writing again must give the same text, and the pixels must survive PNG and base64.
TEST(RecipeRead, ReadsWhatItWrites) {
    const Recipe recipe = ParseRecipe(RecipeText(OnePattern()), "test.kensa");
    EXPECT_EQ(RecipeText(recipe), RecipeText(OnePattern()));
    EXPECT_TRUE(recipe.slotList.front().windowPixels == Window());
}

TEST(RecipeRead, RefusesANumberBeyondWhatADoubleHolds) {
    // 1e400 is beyond the largest double, about 1.8e308; -1e99999 is beyond it on the negative
    // side.
    EXPECT_NE(Refusal("{\"kensa_recipe\": 1e400}").find("number overflow"), std::string::npos);
    const std::string text = Replaced(RecipeText(OnePattern()), "\"quality\": 50", "\"quality\": -1e99999");
    EXPECT_NE(Refusal(text).find("number"), std::string::npos);
}

TEST(RecipeRead, RefusesAKeyGivenTwice) {
    // The duplicate is placed inside a slot object; the second check repeats a top-level key.
    const std::string text = Replaced(RecipeText(OnePattern()), "\"follows\": 0", "\"follows\": 0, \"follows\": 0");
    EXPECT_EQ(Refusal(text), "the key \"follows\" is given twice in one object");
    EXPECT_NE(Refusal("{\"kensa_recipe\": 1, \"kensa_recipe\": 1}").find("twice"), std::string::npos);
}

TEST(RecipeRead, RefusesAPngOfAnotherGammaThanSrgb) {
    // 45455 is the sRGB gamma, 1 / 2.2, and is accepted with the pixels unchanged; 100000 is
    // refused with the slot named.
    EXPECT_EQ(Refusal(WithWindowPng(PngWithGamma(45455))), "");
    EXPECT_TRUE(ParseRecipe(WithWindowPng(PngWithGamma(45455)), "test.kensa").slotList.front().windowPixels == Window());
    const std::string refusal = Refusal(WithWindowPng(PngWithGamma(100000)));
    EXPECT_NE(refusal.find("slot 1: \"window_png\": the PNG declares the gamma 100000"), std::string::npos) << refusal;
}

TEST(RecipeRead, RefusesAPictureLargerThanAnyPictureFile) {
    const std::string text = RecipeText(OnePattern());
    // 8192 on each side is accepted and one pixel wider is refused.
    EXPECT_EQ(Refusal(Replaced(Replaced(text, "\"width\": 320", "\"width\": 8192"), "\"height\": 240",
                               "\"height\": 8192")),
              "");
    const std::string refusal =
        Refusal(Replaced(Replaced(text, "\"width\": 320", "\"width\": 8193"), "\"height\": 240", "\"height\": 8192"));
    EXPECT_NE(refusal.find("the picture of 8193 x 8192 pixels is larger than"), std::string::npos) << refusal;

    Recipe large = OnePattern();
    large.pictureSize = {26000, 26000};
    // A 26000 x 26000 recipe is refused already when its text is made.
    EXPECT_THROW(RecipeText(large), Error);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kensa-recipe-read-" + std::to_string(getpid()))).string();
    // Saving it throws WriteError and leaves no file at the path; the process id keeps the path
    // apart from other runs.
    EXPECT_THROW(SaveRecipe(large, path), WriteError);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(RecipeOpenRefusal, NamesTheSlotOnce) {
    Recipe recipe = OnePattern();
    // One pixel more on the right and bottom makes a frame that registration does not square up.
    recipe.slotList.front().frame = {100, 80, 181, 121};
    try {
        Inspector::FromRecipe(recipe);
        FAIL() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "slot 1: the inspection frame (100, 80)-(181, 121) is not a frame of the 320 x 240 reference window "
                  "as registration squares it up");
    }
    recipe = OnePattern();
    recipe.slotList.front().sizeClass = 2;
    EXPECT_THROW(
        {
            try {
                Inspector::FromRecipe(recipe);
            } catch (const Error& e) {
                // The message must begin with the slot prefix; rethrowing lets EXPECT_THROW see
                // the Error.
                EXPECT_EQ(std::string(e.what()).rfind("slot 1: the size class is 2", 0), 0u) << e.what();
                throw;
            }
        },
        Error);
}

}  // namespace
}  // namespace kensa
