/*
 * Builds the inputs and expected outputs of the picture tests. ScratchFolder gives each test a
 * folder named by process id and a process-wide counter, and File, WriteBytes and ReadBytes move
 * raw bytes in and out of it through UTF-8 paths. PaletteBmpFile and GifFile put whole files
 * together byte by byte from little-endian fields, GifFile taking its LZW stream from
 * GifImageData; BmpFile is PaletteBmpFile with no palette and compression 0. PatternPicture,
 * CheckerPicture and PictureFixtureCases give the pictures that fixture files must decode to, and
 * PixelsOf turns a Qt decoding into the same Bitmap24 form so the two can be compared.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kensa::testing_files {

Bitmap24 PixelsOf(const QImage& image) {
    // Converting first gives one known layout whatever format Qt decoded to; qRed, qGreen and
    // qBlue then read only the colour channels, so alpha never reaches the result.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Bitmap24 bitmap(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            bitmap.SetPixel(x, y, Rgb{static_cast<uint8_t>(qBlue(pixel)), static_cast<uint8_t>(qGreen(pixel)),
                                      static_cast<uint8_t>(qRed(pixel))});
        }
    return bitmap;
}

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

// Little-endian, as both BMP and GIF fields are: PutU32(out, 0x12345678) appends 78 56 34 12.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

}  // namespace

ScratchFolder::ScratchFolder() {
    // The counter keeps folders of one process apart, and the pid keeps apart test processes that
    // run at the same time.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::path(::testing::TempDir()) /
            ("kensa_bitmap_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Clears whatever an earlier process with the same pid left under this name, so the folder
    // always starts empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload reports failure there instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::File(const std::string& name) const {
    // Going through std::u8string makes the bytes of `name` be read as UTF-8 rather than in the
    // platform's narrow encoding, and the result is handed back as the same UTF-8 bytes.
    const std::u8string utf8(
        (path_ / std::filesystem::path(std::u8string(name.begin(), name.end()))).u8string());
    return std::string(utf8.begin(), utf8.end());
}

void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    std::ofstream out(std::filesystem::path(std::u8string(fileName.begin(), fileName.end())),
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A fatal gtest assertion in a helper returns only from the helper; the calling test carries
    // on after it.
    ASSERT_TRUE(out.good()) << "cannot write " << fileName;
}

std::vector<uint8_t> ReadBytes(const std::string& fileName) {
    std::ifstream in(std::filesystem::path(std::u8string(fileName.begin(), fileName.end())),
                     std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> BmpFile(int32_t width, int32_t height, uint16_t bitCount,
                             const std::vector<uint8_t>& pixelData) {
    return PaletteBmpFile(width, height, bitCount, 0, {}, pixelData);
}

std::vector<uint8_t> PaletteBmpFile(int32_t width, int32_t height, uint16_t bitCount,
                                    uint32_t compression, const std::vector<uint32_t>& palette,
                                    const std::vector<uint8_t>& pixelData) {
    const auto paletteBytes = static_cast<uint32_t>(4 * palette.size());
    // With the RLE tests' 4-entry palette: 14 + 40 + 16 = 70, the byte where the pixel codes
    // start.
    const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + paletteBytes;
    std::vector<uint8_t> out{'B', 'M'};
    PutU32(out, offset + static_cast<uint32_t>(pixelData.size()));
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, kInfoHeaderBytes);
    PutU32(out, static_cast<uint32_t>(width));
    // A negative height survives the cast as its two's complement bit pattern, which is how the
    // field stores top-down rows.
    PutU32(out, static_cast<uint32_t>(height));
    PutU16(out, 1);  // planes
    PutU16(out, bitCount);
    PutU32(out, compression);
    PutU32(out, static_cast<uint32_t>(pixelData.size()));
    PutU32(out, 0);  // resolution
    PutU32(out, 0);
    // The colours-used field is the palette's length, so readers take exactly the entries written
    // after the header.
    PutU32(out, static_cast<uint32_t>(palette.size()));
    PutU32(out, 0);  // important colours
    for (uint32_t colour : palette) PutU32(out, colour);  // blue, green, red, 0 in the file
    out.insert(out.end(), pixelData.begin(), pixelData.end());
    return out;
}

namespace {

// LZW codes of 9 bits for 8-bit pixels: every pixel as its own code, with a clear code before the
// decoder's table would grow into 10-bit codes.
std::vector<uint8_t> GifImageData(const std::vector<uint8_t>& indices) {
    constexpr uint32_t kClear = 256;
    constexpr uint32_t kEnd = 257;
    constexpr int kCodeBits = 9;
    // 512 - 258 - 1 = 253 pixels per clear: after a clear each code but the first adds one table
    // entry from 258 up, so 253 codes reach entry 509 and the table stays below 512 entries.
    constexpr int kPixelsPerClear = (1 << kCodeBits) - (kEnd + 1) - 1;
    std::vector<uint32_t> codes = {kClear};
    for (size_t i = 0; i < indices.size(); ++i) {
        // A clear goes before pixels 253, 506 and so on, never before the first, which the leading
        // clear already covers.
        if (i > 0 && i % kPixelsPerClear == 0) codes.push_back(kClear);
        codes.push_back(indices[i]);
    }
    codes.push_back(kEnd);
    std::vector<uint8_t> packed;
    uint32_t bits = 0;
    int count = 0;
    for (const uint32_t code : codes) {
        // Codes are packed lowest bit first: the first clear, 0x100, emits byte 0x00 and leaves
        // one bit set with count 1. Fewer than 8 bits are left over before each code, so 9 more
        // always fit in 32 bits.
        bits |= code << count;
        for (count += kCodeBits; count >= 8; count -= 8, bits >>= 8)
            packed.push_back(static_cast<uint8_t>(bits));
    }
    // The last partial byte keeps its unused high bits at zero.
    if (count > 0) packed.push_back(static_cast<uint8_t>(bits));
    return packed;
}

}  // namespace

std::vector<uint8_t> GifFile(uint16_t width, uint16_t height, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& indices) {
    constexpr uint8_t kGlobalPalette256 = 0xF7;  // palette present, 8 bits of colour, 256 entries
    constexpr size_t kLargestSubBlock = 255;
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutU16(out, width);
    PutU16(out, height);
    out.insert(out.end(), {kGlobalPalette256, 0, 0});
    for (size_t i = 0; i < 256; ++i) {
        // Entries past the end of `palette` are written as black, so the 256-entry table is always
        // full.
        const uint32_t colour = i < palette.size() ? palette[i] : 0;
        out.insert(out.end(), {static_cast<uint8_t>(colour >> 16),
                               static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)});
    }
    out.push_back(',');  // image descriptor: place, size, no local palette
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, width);
    PutU16(out, height);
    out.insert(out.end(), {0, 8});  // packed fields; LZW code size
    const std::vector<uint8_t> data = GifImageData(indices);
    // Image data goes in sub-blocks of at most 255 bytes, each after its length byte: 300 bytes
    // become 255 then 45.
    for (size_t at = 0; at < data.size(); at += kLargestSubBlock) {
        const size_t length = std::min(kLargestSubBlock, data.size() - at);
        out.push_back(static_cast<uint8_t>(length));
        out.insert(out.end(), data.begin() + at, data.begin() + at + length);
    }
    out.insert(out.end(), {0, ';'});  // end of the image data; trailer
    return out;
}

Bitmap24 PatternPicture() {
    Bitmap24 bitmap(5, 3);
    // Pixel k lies at x = k % 5, y = k / 5; k = 7 is (2, 1) with blue 259 % 256 = 3, green 136 and
    // red 75. Green stays positive, since 17 * 14 = 238.
    for (int k = 0; k < 15; ++k)
        bitmap.SetPixel(k % 5, k / 5,
                        Rgb{static_cast<uint8_t>(37 * k % 256), static_cast<uint8_t>(255 - 17 * k),
                            static_cast<uint8_t>((10 * k + 5) % 256)});
    return bitmap;
}

Bitmap24 CheckerPicture() {
    // Starts all black, so only the even squares need setting; (0, 0) is white.
    Bitmap24 bitmap(5, 3, kBlack);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            if ((x + y) % 2 == 0) bitmap.SetPixel(x, y, kWhite);
    return bitmap;
}

const std::vector<FixtureCase>& PictureFixtureCases() {
    // Built on first call and shared after that; the checker picture belongs only to the 1-bit
    // palette file.
    static const std::vector<FixtureCase> cases = {
        {"pal1.bmp", CheckerPicture}, {"pal4.bmp", PatternPicture},   {"pal8rle.bmp", PatternPicture},
        {"rgb24.bmp", PatternPicture}, {"rgba32.bmp", PatternPicture}, {"pattern.png", PatternPicture}};
    return cases;
}

void MakeSymbolicLink(const std::string& target, const std::string& link) {
    // create_symlink throws std::filesystem::error when the link cannot be made, for example when
    // `link` already exists.
    std::filesystem::create_symlink(std::filesystem::u8path(target), std::filesystem::u8path(link));
}

}  // namespace kensa::testing_files
