#include "TestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace kensa::testing_files {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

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
    static std::atomic<int> counter{0};
    path_ = std::filesystem::path(::testing::TempDir()) /
            ("kensa_bitmap_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::File(const std::string& name) const {
    const std::u8string utf8(
        (path_ / std::filesystem::path(std::u8string(name.begin(), name.end()))).u8string());
    return std::string(utf8.begin(), utf8.end());
}

void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    std::ofstream out(std::filesystem::path(std::u8string(fileName.begin(), fileName.end())),
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << fileName;
}

std::vector<uint8_t> ReadBytes(const std::string& fileName) {
    std::ifstream in(std::filesystem::path(std::u8string(fileName.begin(), fileName.end())),
                     std::ios::binary);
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
    const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + paletteBytes;
    std::vector<uint8_t> out{'B', 'M'};
    PutU32(out, offset + static_cast<uint32_t>(pixelData.size()));
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, kInfoHeaderBytes);
    PutU32(out, static_cast<uint32_t>(width));
    PutU32(out, static_cast<uint32_t>(height));
    PutU16(out, 1);  // planes
    PutU16(out, bitCount);
    PutU32(out, compression);
    PutU32(out, static_cast<uint32_t>(pixelData.size()));
    PutU32(out, 0);  // resolution
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(palette.size()));
    PutU32(out, 0);  // important colours
    for (uint32_t colour : palette) PutU32(out, colour);  // blue, green, red, 0 in the file
    out.insert(out.end(), pixelData.begin(), pixelData.end());
    return out;
}

}  // namespace kensa::testing_files
