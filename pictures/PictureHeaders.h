#pragma once
// The picture sizes that PNG and JPEG files declare in their headers, read without decoding, and
// the walk over a PNG file's chunks that refuses a chunk claiming more bytes than the file has
// (the decoder would reserve memory for the claim first). Standard library only.
#include <cstdint>
#include <optional>
#include <span>

#include "pictures/PictureDataError.h"

namespace kensa {

// A size as a header states it: counts wider than a picture can have are kept as they are.
struct DeclaredSize {
    int64_t width = 0;
    int64_t height = 0;
};

bool IsPng(std::span<const uint8_t> file);
bool IsJpeg(std::span<const uint8_t> file);

// Walks the chunks of a PNG file from its signature to its IEND chunk and returns the size its
// IHDR chunk declares. Throws PictureDataError for a chunk that claims more bytes than follow,
// a first chunk that is not a whole IHDR, or a file that ends before IEND.
DeclaredSize WalkPngChunks(std::span<const uint8_t> file);

// The size of a JPEG file's frame header (the first SOF marker), walking the markers before it;
// empty when the walk does not reach one (the decoder then tells what is wrong).
std::optional<DeclaredSize> JpegDeclaredSize(std::span<const uint8_t> file);

}  // namespace kensa
