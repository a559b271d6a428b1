#pragma once
// A checksum of a bitmap's pixels for tests that compare pictures by their bytes.
#include <cstdint>

#include <kensa/Bitmap24.h>

namespace kensa::testing_files {

// FNV-1a over the pixel bytes of every row, without the row padding.
inline uint64_t PixelChecksum(const Bitmap24& bitmap) {
    uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(bitmap.ScanLine(y));
        for (int i = 0; i < bitmap.Width() * 3; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

}  // namespace kensa::testing_files
