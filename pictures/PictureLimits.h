#pragma once
// What the size a picture declares decides before it is decoded: a picture of another size than
// the one required is refused, and so is one whose reading would take more memory than one
// picture may. Standard library only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <kensa/Geometry.h>
#include "pictures/PictureHeaders.h"

namespace kensa {

// The memory one picture may take while it is read: the decoder's picture and its own buffers,
// the conversion to 32-bit RGB and the 24-bit bitmap. A pixel costs at most 4 bytes in the
// decoder's picture, 4 in the conversion, 3 in the bitmap and up to 5 in a decoder's buffers (a
// progressive JPEG keeps every coefficient of the picture), 16 in all: the budget holds a
// picture of 8192 x 8192 pixels.
constexpr int64_t kPictureBudgetBytes = int64_t{1} << 30;
constexpr int64_t kBytesPerPixelRead = 16;

// A decoder's own limit counts its 32-bit picture alone.
constexpr int64_t kDecodedBytesPerPixel = 4;

// The rules one read puts on a picture's size.
struct SizeRules {
    std::optional<PictureSize> required;  // any size when empty
    // The most the decoder's own picture may take, when its library has such a limit.
    std::optional<int64_t> decoderLimitBytes;
};

// Refuses a picture of `size` (as its header declares it, or as it was decoded) that `rules` do
// not allow: PictureSizeMismatch for a size other than the one required, else PictureError for
// a picture too large for the budget or for the decoder's limit.
void CheckDeclaredSize(const std::string& fileName, DeclaredSize size, const SizeRules& rules);

// What a decoder calls with the size it read from the picture's header, before it makes room
// for the pixels; it throws to refuse the picture.
using SizeCheck = std::function<void(DeclaredSize)>;

}  // namespace kensa
