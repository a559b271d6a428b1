#pragma once
// The few fields of a Windows bitmap file's headers that tell how large its picture is and how
// many bytes of pixel data the file must hold. Standard library only.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kensa {

// Bytes at the start of a file that ParseBmpHeader reads at most.
constexpr size_t kBmpHeaderProbeBytes = 64;

struct BmpHeader {
    int64_t width = 0;
    int64_t height = 0;  // rows, whatever the direction they are stored in
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t dataOffset = 0;  // where the pixel data starts
    uint32_t dataSize = 0;    // size of the pixel data as the header states it (0: not given)
};

// Reads the file header and the size fields of the info header from the first bytes of a
// file; empty when they are not those of a bitmap file.
std::optional<BmpHeader> ParseBmpHeader(const uint8_t* bytes, size_t count);

// The file size the pixel data needs, as far as the header tells it: exact for uncompressed
// data, the stated data size for run-length data; empty when the header does not tell or names a
// bit count no bitmap has.
std::optional<int64_t> RequiredFileSize(const BmpHeader& header);

}  // namespace kensa
