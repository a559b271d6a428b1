#include "pictures/PngDecode.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pictures/PictureDataError.h"

namespace kensa {

namespace {

constexpr size_t kMessageBytes = 256;
constexpr png_size_t kBytesPerPixel = 3;
// To png_set_keep_unknown_chunks: the rule holds for every chunk but IHDR, PLTE, tRNS, IDAT and
// IEND, known to libpng or not.
constexpr int kEveryAncillaryChunk = -1;

// What libpng reads from and the error it gave. libpng jumps out of its calls on an error, so
// everything here is plain data, and every function that holds the jump point holds nothing that
// would need to be destroyed.
struct PngSource {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    std::array<char, kMessageBytes> error{};
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->bytes.size() - source->at) png_error(png, "the file ends inside a chunk");
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

[[noreturn]] void KeepErrorAndLeave(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->error.data(), source->error.size(), "%s", message);
    png_longjmp(png, 1);
}

// Warnings leave the picture as libpng reads it; they are not printed.
void IgnoreWarning(png_structp, png_const_charp) {}

// The png and info structures of one read, destroyed with it.
class PngRead {
public:
    explicit PngRead(std::span<const uint8_t> file) {
        source_.bytes = file;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source_, KeepErrorAndLeave,
                                      IgnoreWarning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!png_ || !info_) throw PictureDataError("libpng could not start reading");
        png_set_read_fn(png_, &source_, ReadBytes);
    }
    ~PngRead() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;

    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }
    [[noreturn]] void Refuse() const {
        throw PictureDataError(std::string("the picture data is damaged: libpng error: ") +
                               source_.error.data());
    }

private:
    PngSource source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Every kind of PNG read as 8-bit blue, green, red: the rows of a Bitmap24.
void AskForBgr(png_structp png, png_infop info) {
    const png_byte colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // A palette's tRNS chunk comes out as alpha with the palette's colours.
    if ((colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_strip_alpha(png);
    png_set_scale_16(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
}

bool ReadHeader(const PngRead& read) {
    if (setjmp(png_jmpbuf(read.Png()))) return false;
    // Text, colour profiles and the other ancillary chunks change no pixel here: they are
    // skipped unread (a compressed text chunk would be inflated for nothing). tRNS is kept.
    png_set_keep_unknown_chunks(read.Png(), PNG_HANDLE_CHUNK_NEVER, nullptr, kEveryAncillaryChunk);
    png_read_info(read.Png(), read.Info());
    AskForBgr(read.Png(), read.Info());
    png_read_update_info(read.Png(), read.Info());
    return true;
}

// The chunks after the image are read too: a damaged one refuses the file.
bool ReadImage(const PngRead& read, png_bytepp rows) {
    if (setjmp(png_jmpbuf(read.Png()))) return false;
    png_read_image(read.Png(), rows);
    png_read_end(read.Png(), nullptr);
    return true;
}

std::vector<png_bytep> RowsOf(Bitmap24& picture) {
    std::vector<png_bytep> rows(static_cast<size_t>(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(picture.ScanLine(y));
    return rows;
}

}  // namespace

void DecodePng(std::span<const uint8_t> file, const SizeCheck& checkSize, Bitmap24& into) {
    const PngRead read(file);
    if (!ReadHeader(read)) read.Refuse();
    const png_uint_32 width = png_get_image_width(read.Png(), read.Info());
    const png_uint_32 height = png_get_image_height(read.Png(), read.Info());
    checkSize({width, height});
    if (png_get_rowbytes(read.Png(), read.Info()) != width * kBytesPerPixel)
        throw PictureDataError("libpng cannot give this picture as 24-bit rows");
    Bitmap24 picture(static_cast<int>(width), static_cast<int>(height));
    std::vector<png_bytep> rows = RowsOf(picture);
    if (!ReadImage(read, rows.data())) read.Refuse();
    into = std::move(picture);
}

}  // namespace kensa
