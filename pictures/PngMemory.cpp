#include "pictures/PngMemory.h"

#include <png.h>

#include <cstring>
#include <optional>
#include <string_view>

#include <kensa/Errors.h>

namespace kensa {

namespace {

// The simplified API's image, released however the work ends.
class PngImage {
public:
    PngImage() {
        std::memset(&image_, 0, sizeof image_);
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    png_image& operator*() { return image_; }
    png_image* operator->() { return &image_; }
    std::string Message() const { return image_.message; }

private:
    png_image image_;
};

// A gAMA chunk holds the gamma times 100000; this is sRGB's. libpng's simplified reader turns
// pixels stored at any other gamma into sRGB ones, so that they would not be the pixels stored.
constexpr uint32_t kSrgbGamma = 45455;
constexpr size_t kSignatureBytes = 8;
constexpr size_t kChunkFrameBytes = 12;  // length, type, and the CRC after the data

uint32_t BigEndianAt(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The gamma of the first gAMA chunk before the pixels that declares another gamma than sRGB's;
// nothing when there is none. Chunks are followed only as far as the bytes go: what is damaged
// is left to libpng.
std::optional<uint32_t> OtherGamma(std::span<const uint8_t> png) {
    size_t at = kSignatureBytes;
    while (png.size() >= kChunkFrameBytes && at <= png.size() - kChunkFrameBytes) {
        const size_t length = BigEndianAt(png, at);
        const std::string_view type(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        if (type == "IDAT" || length > png.size() - kChunkFrameBytes - at) break;
        if (type == "gAMA" && length == 4 && BigEndianAt(png, at + 8) != kSrgbGamma) return BigEndianAt(png, at + 8);
        at += kChunkFrameBytes + length;
    }
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> EncodeRgbPng(const Bitmap24& picture) {
    // The bitmap's rows are padded to four bytes; libpng takes them packed.
    const size_t rowBytes = static_cast<size_t>(picture.Width()) * 3;
    std::vector<uint8_t> packed(rowBytes * static_cast<size_t>(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y)
        std::memcpy(packed.data() + rowBytes * static_cast<size_t>(y), picture.ScanLine(y), rowBytes);
    PngImage image;
    image->width = static_cast<png_uint_32>(picture.Width());
    image->height = static_cast<png_uint_32>(picture.Height());
    image->format = PNG_FORMAT_BGR;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(*image, size, 0, packed.data(), 0, nullptr))
        throw Error("the picture cannot be encoded as PNG: " + image.Message());
    std::vector<uint8_t> png(size);
    if (!png_image_write_to_memory(&*image, png.data(), &size, 0, packed.data(), 0, nullptr))
        throw Error("the picture cannot be encoded as PNG: " + image.Message());
    png.resize(size);
    return png;
}

Bitmap24 DecodeRgbPng(std::span<const uint8_t> png, int width, int height) {
    PngImage image;
    if (!png_image_begin_read_from_memory(&*image, png.data(), png.size()))
        throw Error("the PNG cannot be read: " + image.Message());
    if (image->format != PNG_FORMAT_RGB)
        throw Error("the PNG is not of 8-bit RGB pixels without alpha");
    if (const std::optional<uint32_t> gamma = OtherGamma(png))
        throw Error("the PNG declares the gamma " + std::to_string(*gamma) + " / 100000 (gAMA), not sRGB's " +
                    std::to_string(kSrgbGamma) + ": its pixels would be changed when they are read");
    if (image->width != static_cast<png_uint_32>(width) || image->height != static_cast<png_uint_32>(height))
        throw Error("the PNG is " + std::to_string(image->width) + " x " + std::to_string(image->height) +
                    " pixels, not " + std::to_string(width) + " x " + std::to_string(height));
    image->format = PNG_FORMAT_BGR;
    std::vector<uint8_t> packed(PNG_IMAGE_SIZE(*image));
    if (!png_image_finish_read(&*image, nullptr, packed.data(), 0, nullptr))
        throw Error("the PNG is damaged: " + image.Message());
    return Bitmap24::FromBgr(packed.data(), width, height, static_cast<std::ptrdiff_t>(width) * 3);
}

}  // namespace kensa
