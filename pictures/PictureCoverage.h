#pragma once
// GIF and XBM files whose data stop before the picture is full are decoded by Qt without a word,
// the rest of the picture made up. These checks count, from the data themselves, how many pixels
// a file gives. Standard library only.
#include <cstdint>
#include <optional>
#include <span>

#include "pictures/PictureHeaders.h"

namespace kensa {

bool IsGif(std::span<const uint8_t> file);

// The picture size a GIF file declares: its logical screen, where a side of it is 0 the first
// image's reach on that side. Throws PictureDataError when the file ends before it tells.
DeclaredSize GifDeclaredSize(std::span<const uint8_t> file);

// Walks a GIF file's blocks up to its first image and follows that image's LZW codes. Throws
// PictureDataError when a block is cut short or of unknown type, a code names no table entry, or
// the codes end before they give every pixel of the image.
void CheckGifCoverage(std::span<const uint8_t> file);

// The size an XBM file's defines declare ("#define NAME_width W", "#define NAME_height H"
// before its data); empty when the file does not start so.
std::optional<DeclaredSize> XbmDeclaredSize(std::span<const uint8_t> file);

// Counts the hexadecimal bytes after an XBM file's opening brace, as the decoder takes them.
// Throws PictureDataError when they are fewer than a `width` x `height` picture needs.
void CheckXbmCoverage(std::span<const uint8_t> file, int64_t width, int64_t height);

}  // namespace kensa
