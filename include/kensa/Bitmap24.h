#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <kensa/Geometry.h>

namespace kensa {

// One pixel of a 24-bit row: blue, green, red.
struct Rgb {
    uint8_t B = 0;
    uint8_t G = 0;
    uint8_t R = 0;
    bool operator==(const Rgb&) const = default;
};
static_assert(sizeof(Rgb) == 3);

using RgbRow = Rgb*;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// A 24-bit bitmap, rows top to bottom, each row blue-green-red triples padded to a
// multiple of four bytes (so the pixel memory can be handed to the toolkit as is).
// Every operation that takes coordinates clips them to the bitmap: nothing is read or
// written outside it.
class Bitmap24 {
public:
    Bitmap24() = default;
    Bitmap24(int width, int height, Rgb fill = kBlack);
    // A copy of `height` rows of `width` blue-green-red pixels, 3 bytes each, whose rows start
    // `rowStride` bytes apart (at least 3 x width): how OpenCV and NumPy hold a colour picture.
    // Throws Error for a null buffer, a size below 1 x 1 or too large, or a short row stride.
    static Bitmap24 FromBgr(const uint8_t* pixels, int width, int height, std::ptrdiff_t rowStride);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    int BytesPerLine() const { return stride_; }

    // New size; every pixel becomes `fill`. Throws Error for negative sizes or
    // sizes whose pixel memory would overflow.
    void SetSize(int width, int height, Rgb fill = kBlack);

    // Row y (0 <= y < Height()); the caller indexes 0..Width()-1.
    RgbRow ScanLine(int y);
    const Rgb* ScanLine(int y) const;
    uint8_t* Bits() { return data_.data(); }
    const uint8_t* Bits() const { return data_.data(); }

    Rgb Pixel(int x, int y) const;          // black outside the bitmap
    void SetPixel(int x, int y, Rgb c);     // ignored outside the bitmap

    void Fill(Rgb c);
    // Fills columns left..right-1, rows top..bottom-1 (right and bottom exclusive), clipped.
    void FillRect(int left, int top, int right, int bottom, Rgb c);

    // Copies the source rectangle whose top-left is (srcX, srcY) and size width x height
    // pixel for pixel to (dstX, dstY). Source pixels outside `src` are black; destination
    // pixels outside this bitmap are skipped.
    void CopyRect(int dstX, int dstY, const Bitmap24& src, int srcX, int srcY, int width,
                  int height);

    // Draws the whole of `src` with its top-left corner at (x, y), clipped.
    void Draw(int x, int y, const Bitmap24& src);

    bool operator==(const Bitmap24& other) const;

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<uint8_t> data_;
};

}  // namespace kensa
