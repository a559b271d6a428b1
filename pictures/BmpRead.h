#pragma once
// Reads a bitmap file's bytes into a Bitmap24: the whole file is checked (its headers, then the
// size they declare, then the pixel data) before the project's own decoder decodes it.
// Standard library only.
#include <cstdint>
#include <span>
#include <string>

#include <kensa/Bitmap24.h>
#include "pictures/PictureLimits.h"

namespace kensa {

// `file` holds the bytes of the whole file `fileName`. Throws PictureError naming the file and the
// first defect found, or PictureSizeMismatch from the header, leaving `into` as it was.
void ReadBmp(const std::string& fileName, std::span<const uint8_t> file, const SizeRules& rules,
             Bitmap24& into);

// The same for a bitmap stored without its file header (a DIB); refusals say that byte counts
// include the header it was given.
void ReadHeaderlessBmp(const std::string& fileName, std::span<const uint8_t> headerless,
                       const SizeRules& rules, Bitmap24& into);

}  // namespace kensa
