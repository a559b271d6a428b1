#pragma once
// Files written by the picture tests: a private scratch folder and hand-built bitmap files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include <kensa/Bitmap24.h>

namespace kensa::testing_files {

// The pixels of a picture Qt decoded, alpha dropped: what Qt's own decoders give, to hold the
// project's decoders against.
Bitmap24 PixelsOf(const QImage& image);

// A fresh empty folder for one test, removed when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Path of `name` inside the folder, as a UTF-8 string.
    std::string File(const std::string& name) const;

private:
    std::filesystem::path path_;
};

void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& fileName);

// A bitmap file with a 40-byte info header, no palette and `pixelData` as given.
// A negative height stores the rows top-down.
std::vector<uint8_t> BmpFile(int32_t width, int32_t height, uint16_t bitCount,
                             const std::vector<uint8_t>& pixelData);

constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpRle4 = 2;

// The same with a palette (colours 0xRRGGBB, stated as the colours used) and a compression
// method.
std::vector<uint8_t> PaletteBmpFile(int32_t width, int32_t height, uint16_t bitCount,
                                    uint32_t compression, const std::vector<uint32_t>& palette,
                                    const std::vector<uint8_t>& pixelData);

// A GIF file: one image with a 256-colour global palette (colours 0xRRGGBB) and `indices`, one
// per pixel, rows from the top.
std::vector<uint8_t> GifFile(uint16_t width, uint16_t height, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& indices);

// The fixtures' "pattern" picture (see tests/data/pictures/make_pictures.sh): 5 x 3, pixel
// k = y * 5 + x has red 10k + 5, green 255 - 17k and blue 37k, each mod 256.
Bitmap24 PatternPicture();
// The fixtures' "checker" picture: 5 x 3, white where x + y is even, black elsewhere.
Bitmap24 CheckerPicture();

// The fixture files of tests/data/pictures that hold those pictures, each with its picture,
// which every picture reader must give.
struct FixtureCase {
    const char* file;
    Bitmap24 (*expected)();
};
const std::vector<FixtureCase>& PictureFixtureCases();

// A symbolic link `link` to `target`, both UTF-8.
void MakeSymbolicLink(const std::string& target, const std::string& link);

}  // namespace kensa::testing_files
