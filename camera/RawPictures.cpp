/*
 * Turns raw camera frame buffers into Bitmap24 pictures. RawFormatFromCode maps a GenICam pixel
 * format code to a RawFormat. DecodeRaw checks the size, stride and buffer length and then takes
 * one of three paths: BGR8 goes straight to Bitmap24::FromBgr, Bayer mosaics go through
 * DecodeBayer and Demosaic, and Mono8 and RGB8 are copied pixel by pixel. Every path reads rows
 * `stride` bytes apart, so padded camera rows never reach the picture.
 */
#include "camera/RawPictures.h"

#include <array>
#include <cstring>
#include <limits>

#include <kensa/Errors.h>

namespace kensa {

namespace {

enum Colour : uint8_t { kRed, kGreen, kBlue };

// The colours of a mosaic's 2 x 2 cell: [row parity][column parity].
using Cell = std::array<std::array<Colour, 2>, 2>;

// The default case stands for BayerGB8. DecodeRaw only reaches this through IsBayer, so no other
// format arrives here.
Cell CellOf(RawFormat format) {
    switch (format) {
    case RawFormat::BayerRG8: return {{{kRed, kGreen}, {kGreen, kBlue}}};
    case RawFormat::BayerGR8: return {{{kGreen, kRed}, {kBlue, kGreen}}};
    case RawFormat::BayerBG8: return {{{kBlue, kGreen}, {kGreen, kRed}}};
    default: return {{{kGreen, kBlue}, {kRed, kGreen}}};  // BayerGB8
    }
}

bool IsBayer(RawFormat format) {
    return format == RawFormat::BayerRG8 || format == RawFormat::BayerGR8 ||
           format == RawFormat::BayerBG8 || format == RawFormat::BayerGB8;
}

// Adding half the divisor before the shift rounds half up: 3 and 4 give (3+4+1)>>1 = 4, and Mean4
// of 1, 1, 2, 2 gives (6+2)>>2 = 2.
uint8_t Mean2(int a, int b) { return static_cast<uint8_t>((a + b + 1) >> 1); }
uint8_t Mean4(int a, int b, int c, int d) { return static_cast<uint8_t>((a + b + c + d + 2) >> 2); }

// Pixel x of a mosaic row `here`, between rows `above` and `below`; `left` and `right` are the
// columns beside it (mirrored at the border). `own` is the pixel's colour, `beside` the colour
// of its row neighbours.
inline Rgb Demosaic(const uint8_t* above, const uint8_t* here, const uint8_t* below, int x, int left,
                    int right, Colour own, Colour beside) {
    const int centre = here[x];
    if (own == kGreen) {
        const uint8_t across = Mean2(here[left], here[right]);  // the colour beside it
        const uint8_t upDown = Mean2(above[x], below[x]);       // the third colour
        // Rgb is ordered blue, green, red. With red beside it, the row mean is red and the column
        // mean is blue.
        if (beside == kRed) return Rgb{upDown, static_cast<uint8_t>(centre), across};
        return Rgb{across, static_cast<uint8_t>(centre), upDown};
    }
    // At a red or blue pixel, the four edge neighbours are green and the four corners are the
    // third colour.
    const uint8_t green = Mean4(above[x], below[x], here[left], here[right]);
    const uint8_t corners = Mean4(above[left], above[right], below[left], below[right]);
    // A red pixel's corners are blue, so they fill the first field, and its own sample fills the
    // last.
    if (own == kRed) return Rgb{corners, green, static_cast<uint8_t>(centre)};
    return Rgb{static_cast<uint8_t>(centre), green, corners};
}

void DecodeBayer(RawFormat format, const uint8_t* data, int width, int height, size_t stride, Bitmap24& picture) {
    const Cell cell = CellOf(format);
    const auto row = [&](int y) { return data + static_cast<size_t>(y) * stride; };
    for (int y = 0; y < height; ++y) {
        // Row -1 is mirrored to row 1 and row `height` to row height-2. This needs at least two
        // rows, which DecodeRaw's 2 x 2 minimum guarantees.
        const uint8_t* above = row(y == 0 ? 1 : y - 1);
        const uint8_t* here = row(y);
        const uint8_t* below = row(y == height - 1 ? height - 2 : y + 1);
        const Colour even = cell[y & 1][0];
        const Colour odd = cell[y & 1][1];
        Rgb* out = picture.ScanLine(y);
        // Column 0 has no left neighbour, so both of its row neighbours are column 1.
        out[0] = Demosaic(above, here, below, 0, 1, 1, even, odd);
        int x = 1;
        // The loop takes an odd column and the even one after it, and stops before the last
        // column. For width 4 it fills columns 1 and 2; for width 5 it leaves column 3 to the next
        // loop.
        for (; x + 1 < width - 1; x += 2) {
            out[x] = Demosaic(above, here, below, x, x - 1, x + 1, odd, even);
            out[x + 1] = Demosaic(above, here, below, x + 1, x, x + 2, even, odd);
        }
        // This catches the single column the pair loop leaves when width is odd. The colours come
        // straight from the cell by x's parity.
        for (; x < width - 1; ++x)
            out[x] = Demosaic(above, here, below, x, x - 1, x + 1, cell[y & 1][x & 1], cell[y & 1][(x + 1) & 1]);
        const int last = width - 1;
        // The last column mirrors to last-1 on both sides. For width 2 this is column 0, the same
        // column that column 0 used for its own neighbour.
        out[last] = Demosaic(above, here, below, last, last - 1, last - 1, cell[y & 1][last & 1],
                             cell[y & 1][(last + 1) & 1]);
    }
}

}  // namespace

std::optional<RawFormat> RawFormatFromCode(uint32_t code) {
    switch (code) {
    case 0x01080001: return RawFormat::Mono8;
    case 0x02180014: return RawFormat::Rgb8;
    case 0x02180015: return RawFormat::Bgr8;
    case 0x01080008: return RawFormat::BayerGR8;
    case 0x01080009: return RawFormat::BayerRG8;
    case 0x0108000A: return RawFormat::BayerGB8;
    case 0x0108000B: return RawFormat::BayerBG8;
    default: return std::nullopt;
    }
}

std::string_view RawFormatName(RawFormat format) {
    switch (format) {
    case RawFormat::Mono8: return "Mono8";
    case RawFormat::Rgb8: return "RGB8";
    case RawFormat::Bgr8: return "BGR8";
    case RawFormat::BayerRG8: return "BayerRG8";
    case RawFormat::BayerGR8: return "BayerGR8";
    case RawFormat::BayerBG8: return "BayerBG8";
    case RawFormat::BayerGB8: return "BayerGB8";
    }
    return "?";
}

std::string RawFormatNames() {
    std::string names;
    for (RawFormat format : {RawFormat::Mono8, RawFormat::Rgb8, RawFormat::Bgr8, RawFormat::BayerRG8,
                             RawFormat::BayerGR8, RawFormat::BayerBG8, RawFormat::BayerGB8}) {
        if (!names.empty()) names += ", ";
        names += RawFormatName(format);
    }
    return names;
}

int RawBytesPerPixel(RawFormat format) {
    return format == RawFormat::Rgb8 || format == RawFormat::Bgr8 ? 3 : 1;
}

Bitmap24 DecodeRaw(RawFormat format, const uint8_t* data, size_t size, int width, int height, size_t rowStride) {
    const std::string name(RawFormatName(format));
    const std::string dimensions = std::to_string(width) + " x " + std::to_string(height);
    // A Bayer frame needs 2 x 2 so that each mirrored row and column exists.
    const int minimum = IsBayer(format) ? 2 : 1;
    if (width < minimum || height < minimum)
        throw Error("a " + name + " frame of " + dimensions + " pixels is too small (at least " +
                    std::to_string(minimum) + " x " + std::to_string(minimum) + ")");
    if (data == nullptr) throw Error("a " + name + " frame needs its pixels (the buffer is null)");
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(RawBytesPerPixel(format));
    // A stride of 0 means the rows are packed, one row directly after another.
    const size_t stride = rowStride == 0 ? rowBytes : rowStride;
    if (stride < rowBytes)
        throw Error("a " + name + " frame " + std::to_string(width) + " pixels wide needs rows of at least " +
                    std::to_string(rowBytes) + " bytes, not " + std::to_string(stride));
    // The last row needs only its own bytes, not a full stride: a 10 x 3 Mono8 frame with stride
    // 16 needs 16 x 2 + 10 = 42 bytes.
    const size_t needed = stride * static_cast<size_t>(height - 1) + rowBytes;
    if (size < needed)
        throw Error("a " + name + " frame of " + dimensions + " pixels needs " + std::to_string(needed) +
                    " bytes, the buffer has " + std::to_string(size));
    // This keeps stride x height within ptrdiff_t, so the row offsets and the signed stride passed
    // to FromBgr stay representable.
    if (stride > static_cast<size_t>(std::numeric_limits<std::ptrdiff_t>::max() / height))
        throw Error("a " + name + " frame's rows are too far apart");

    // BGR8 is already the picture's own byte order, so it needs no per-pixel decoding.
    if (format == RawFormat::Bgr8)
        return Bitmap24::FromBgr(data, width, height, static_cast<std::ptrdiff_t>(stride));
    Bitmap24 picture(width, height);
    if (IsBayer(format)) {
        DecodeBayer(format, data, width, height, stride, picture);
        return picture;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = data + static_cast<size_t>(y) * stride;
        Rgb* out = picture.ScanLine(y);
        if (format == RawFormat::Mono8) {
            for (int x = 0; x < width; ++x) out[x] = Rgb{in[x], in[x], in[x]};
        } else {  // RGB8
            // RGB8's byte 3x+2 is blue and 3x is red, which swaps it into the picture's
            // blue-green-red order.
            for (int x = 0; x < width; ++x) out[x] = Rgb{in[3 * x + 2], in[3 * x + 1], in[3 * x]};
        }
    }
    return picture;
}

}  // namespace kensa
