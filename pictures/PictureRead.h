#pragma once
// The part of reading a picture file that every reader shares: the file rules (a regular file,
// not empty, not too large), bitmaps by their signature or, for a name ending in ".dib", without
// their file header, all checked and decoded by the project's own bitmap code. Every other file
// goes to the reader's own decoder. Standard library only.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <kensa/Bitmap24.h>
#include "pictures/PictureFile.h"
#include "pictures/PictureLimits.h"

namespace kensa {

// Decodes `file`, the bytes of a file that is not a bitmap, into `into`, or throws PictureError.
using OtherPictureDecoder =
    std::function<void(std::span<const uint8_t> file, Bitmap24& into)>;

// The rules of one reader.
struct ReadRules {
    uint64_t largestFileBytes = 0;
    SizeRules size;
};

// Reads `fileName` (UTF-8) into `file` and decodes it into `into`. Throws PictureError naming the
// file and the reason, `into` unchanged then; an Error from making the bitmap (a picture too
// large to hold) becomes a PictureError too.
void ReadPictureWith(const std::string& fileName, const ReadRules& rules, FileBytes& file,
                     Bitmap24& into, const OtherPictureDecoder& decodeOther);

}  // namespace kensa
