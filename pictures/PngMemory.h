#pragma once
// A picture as an 8-bit RGB PNG in memory, and back: lossless, as a recipe keeps its reference
// windows and line mode the pictures of NG parts.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <kensa/Bitmap24.h>

namespace kensa {

// Throws Error when libpng cannot encode it.
std::vector<uint8_t> EncodeRgbPng(const Bitmap24& picture);
// Throws Error naming what is wrong when `png` is not a whole, undamaged PNG of 8-bit RGB
// pixels (no alpha, no palette, no gray, no gamma but sRGB's: nothing that would have to be
// converted) of `width` x `height` pixels.
Bitmap24 DecodeRgbPng(std::span<const uint8_t> png, int width, int height);

}  // namespace kensa
