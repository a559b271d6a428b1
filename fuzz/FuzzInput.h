#pragma once
// Reading a fuzzer's input bytes as the values a target needs. Every read takes bytes from the
// front; once the input is used up every read gives 0 (or the lowest value of its range), so
// any input, however short, describes a complete case.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace kensa::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : rest_(data, size) {}

    size_t Remaining() const { return rest_.size(); }
    bool Empty() const { return rest_.empty(); }

    uint8_t Byte() {
        if (rest_.empty()) return 0;
        const uint8_t b = rest_.front();
        rest_ = rest_.subspan(1);
        return b;
    }
    bool Flag() { return (Byte() & 1) != 0; }

    // Any 32-bit value, four bytes little-endian.
    int32_t Int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }

    // A value in lo..hi (lo <= hi), from as few bytes as the range needs.
    int32_t InRange(int32_t lo, int32_t hi) {
        const uint64_t span = static_cast<uint64_t>(int64_t{hi} - lo);
        uint64_t v = 0;
        for (uint64_t covered = 0; covered < span; covered = (covered << 8) | 0xFF)
            v = (v << 8) | Byte();
        return static_cast<int32_t>(lo + static_cast<int64_t>(v % (span + 1)));
    }

    // Mostly a value of `lo..hi`, sometimes one of the 32-bit range's awkward values, so that
    // fields read from records also meet the ends of the range.
    int32_t Field(int32_t lo, int32_t hi) {
        const uint8_t kind = Byte();
        if (kind < kPlainShare) return InRange(lo, hi);
        switch (kind % 6) {
            case 0:
                return std::numeric_limits<int32_t>::min();
            case 1:
                return std::numeric_limits<int32_t>::max();
            case 2:
                return -1;
            case 3:
                return 0;
            case 4:
                return InRange(-100000, 100000);
            default:
                return Int32();
        }
    }

    // Up to `maxLength` bytes as a string.
    std::string Text(size_t maxLength) {
        const size_t n =
            std::min<size_t>(InRange(0, static_cast<int32_t>(maxLength)), rest_.size());
        std::string s(reinterpret_cast<const char*>(rest_.data()), n);
        rest_ = rest_.subspan(n);
        return s;
    }

    // Everything not read yet.
    std::span<const uint8_t> Rest() {
        const auto r = rest_;
        rest_ = {};
        return r;
    }

private:
    static constexpr uint8_t kPlainShare = 224;  // of 256: a plain value of the range
    std::span<const uint8_t> rest_;
};

}  // namespace kensa::fuzz
