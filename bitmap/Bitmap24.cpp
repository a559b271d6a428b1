#include <kensa/Bitmap24.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include <kensa/Errors.h>

namespace kensa {

namespace {

// Rows are padded to a multiple of four bytes.
int RowStride(int width) { return (width * 3 + 3) & ~3; }

// Largest pixel memory a bitmap may take (the picture reader refuses larger pictures first).
constexpr int64_t kMaxBytes = int64_t{1} << 31;

}  // namespace

Bitmap24::Bitmap24(int width, int height, Rgb fill) { SetSize(width, height, fill); }

void Bitmap24::SetSize(int width, int height, Rgb fill) {
    if (width < 0 || height < 0) throw Error("bitmap size must not be negative");
    if (width > (std::numeric_limits<int>::max() - 3) / 3 ||
        int64_t{RowStride(width)} * height > kMaxBytes)
        throw Error("bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is too large");
    // New memory starts zero, which is black.
    std::vector<uint8_t> data(static_cast<size_t>(RowStride(width)) * static_cast<size_t>(height));
    data_.swap(data);
    width_ = width;
    height_ = height;
    stride_ = RowStride(width);
    if (fill != kBlack) Fill(fill);
}

Bitmap24 Bitmap24::FromBgr(const uint8_t* pixels, int width, int height, std::ptrdiff_t rowStride) {
    if (pixels == nullptr) throw Error("a BGR picture needs its pixels (the buffer is null)");
    if (width < 1 || height < 1)
        throw Error("a BGR picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels has no pixels");
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{width} * static_cast<std::ptrdiff_t>(sizeof(Rgb));
    if (rowStride < rowBytes)
        throw Error("a BGR picture " + std::to_string(width) + " pixels wide needs rows of at least " +
                    std::to_string(rowBytes) + " bytes, not " + std::to_string(rowStride));
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.ScanLine(y), pixels + y * rowStride, static_cast<size_t>(rowBytes));
    return picture;
}

RgbRow Bitmap24::ScanLine(int y) {
    return reinterpret_cast<RgbRow>(data_.data() + static_cast<size_t>(y) * stride_);
}

const Rgb* Bitmap24::ScanLine(int y) const {
    return reinterpret_cast<const Rgb*>(data_.data() + static_cast<size_t>(y) * stride_);
}

Rgb Bitmap24::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
    return ScanLine(y)[x];
}

void Bitmap24::SetPixel(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    ScanLine(y)[x] = c;
}

void Bitmap24::Fill(Rgb c) { FillRect(0, 0, width_, height_, c); }

void Bitmap24::FillRect(int left, int top, int right, int bottom, Rgb c) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y) std::fill(ScanLine(y) + left, ScanLine(y) + right, c);
}

void Bitmap24::CopyRect(int dstX, int dstY, const Bitmap24& src, int srcX, int srcY, int width,
                        int height) {
    // Work on a copy when both are the same bitmap, so overlapping rectangles copy cleanly.
    if (&src == this) {
        const Bitmap24 copy = src;
        CopyRect(dstX, dstY, copy, srcX, srcY, width, height);
        return;
    }
    // Visit only the offsets whose destination lies inside this bitmap; 64-bit offsets keep
    // far-out coordinates from overflowing.
    const int64_t firstRow = std::max<int64_t>(0, -int64_t{dstY});
    const int64_t endRow = std::min<int64_t>(height, int64_t{height_} - dstY);
    const int64_t firstColumn = std::max<int64_t>(0, -int64_t{dstX});
    const int64_t endColumn = std::min<int64_t>(width, int64_t{width_} - dstX);
    if (firstColumn >= endColumn) return;
    // Of those, the offsets whose source column lies inside src are copied from rows inside
    // src; the others take black.
    const int64_t firstInside = std::clamp<int64_t>(-int64_t{srcX}, firstColumn, endColumn);
    const int64_t endInside = std::clamp<int64_t>(int64_t{src.width_} - srcX, firstInside, endColumn);
    for (int64_t j = firstRow; j < endRow; ++j) {
        Rgb* dstRow = ScanLine(static_cast<int>(dstY + j));
        const auto dst = [&](int64_t i) { return dstRow + (dstX + i); };
        const int64_t sy = srcY + j;
        if (sy < 0 || sy >= src.height_ || firstInside == endInside) {
            std::fill(dst(firstColumn), dst(endColumn), kBlack);
            continue;
        }
        const Rgb* srcRow = src.ScanLine(static_cast<int>(sy));
        std::fill(dst(firstColumn), dst(firstInside), kBlack);
        std::copy(srcRow + (srcX + firstInside), srcRow + (srcX + endInside), dst(firstInside));
        std::fill(dst(endInside), dst(endColumn), kBlack);
    }
}

void Bitmap24::Draw(int x, int y, const Bitmap24& src) {
    // Only the overlap is touched: draw the intersection of src placed at (x, y) with this bitmap.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = static_cast<int>(std::min<int64_t>(int64_t{x} + src.width_, width_));
    const int bottom = static_cast<int>(std::min<int64_t>(int64_t{y} + src.height_, height_));
    if (left >= right || top >= bottom) return;
    CopyRect(left, top, src, left - x, top - y, right - left, bottom - top);
}

bool Bitmap24::operator==(const Bitmap24& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    for (int y = 0; y < height_; ++y)
        if (std::memcmp(ScanLine(y), other.ScanLine(y), static_cast<size_t>(width_) * 3) != 0)
            return false;
    return true;
}

}  // namespace kensa
