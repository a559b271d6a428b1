#include "pictures/BmpRunLengths.h"

#include <string>

#include "pictures/BmpPaletteIndices.h"

namespace kensa {

namespace {

// Second bytes of the codes whose first byte is 0; larger ones start an absolute run.
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;

constexpr int kBitsPerByte = 8;
constexpr int kNibbleBits = 4;
constexpr uint8_t kLowNibble = 0x0F;

// Rows count from the bottom, as the codes fill them; a row equal to the height is just past
// the top, where only end-of-line and delta codes may lead. Some encoders pad each row as an
// uncompressed one would be padded, so runs may reach into that padding; the colours there are
// never shown and go unchecked. With `indices` the walk stores each pixel's palette index there.
class RunLengthWalk {
public:
    RunLengthWalk(const BmpHeader& header, std::span<const uint8_t> data,
                  std::span<uint8_t> indices = {})
        : header_(header), data_(data), indices_(indices),
          fourBit_(header.compression == kBmpRunLength4),
          entries_(PaletteEntries(header)),
          paddedWidth_(RowBytes(header) * kBitsPerByte / header.bitCount) {}

    void Walk() {
        for (;;) {
            const uint8_t count = Next();
            const uint8_t value = Next();
            if (count > 0)
                EncodedRun(count, value);
            else if (value == kEndOfBitmap)
                return;
            else if (value == kEndOfLine)
                EndLine();
            else if (value == kDelta)
                Move();
            else
                AbsoluteRun(value);
        }
    }

private:
    uint8_t Next() {
        if (position_ >= data_.size())
            throw BmpFormatError("the RLE data ends before its end-of-bitmap code");
        return data_[position_++];
    }

    std::string Where() const {
        if (y_ >= header_.height) return "past the last row";
        return "row " + std::to_string(RowFromTop(header_, y_)) + ", column " +
               std::to_string(x_);
    }

    // Claims `count` pixels from the current place on.
    void Place(int count) {
        if (y_ >= header_.height)
            throw BmpFormatError("the RLE data continues past the last row");
        if (x_ + count > paddedWidth_)
            throw BmpFormatError("the RLE data runs past the end of a row: " +
                                 std::to_string(count) + " pixels from " + Where());
    }

    void CheckIndex(uint32_t index, int offset) const {
        if (x_ + offset >= header_.width) return;
        CheckPaletteIndex(index, entries_, x_ + offset, RowFromTop(header_, y_));
    }

    // Checks the index of pixel x_ + offset of the current row and stores it when decoding.
    void Put(uint32_t index, int offset) {
        CheckIndex(index, offset);
        if (indices_.empty() || x_ + offset >= header_.width) return;
        indices_[RowFromTop(header_, y_) * header_.width + x_ + offset] =
            static_cast<uint8_t>(index);
    }

    // One colour repeated, or two alternating in 4-bit data.
    void EncodedRun(int count, uint8_t value) {
        Place(count);
        const uint32_t first = fourBit_ ? value >> kNibbleBits : value;
        const uint32_t second = fourBit_ ? value & kLowNibble : value;
        for (int i = 0; i < count; ++i) Put(i % 2 == 0 ? first : second, i);
        x_ += count;
    }

    // `count` pixels stored as they are, padded to a whole 16-bit word.
    void AbsoluteRun(int count) {
        Place(count);
        const int bytes = fourBit_ ? (count + 1) / 2 : count;
        for (int i = 0; i < bytes; ++i) PutAbsoluteByte(Next(), i, count);
        if (bytes % 2 != 0) Next();
        x_ += count;
    }

    void PutAbsoluteByte(uint8_t byte, int i, int count) {
        if (!fourBit_) return Put(byte, i);
        Put(byte >> kNibbleBits, 2 * i);
        if (2 * i + 1 < count) Put(byte & kLowNibble, 2 * i + 1);
    }

    void EndLine() {
        if (y_ >= header_.height)
            throw BmpFormatError("the RLE data continues past the last row");
        x_ = 0;
        ++y_;
    }

    void Move() {
        const int dx = Next();
        const int dy = Next();
        if (y_ + dy > header_.height)
            throw BmpFormatError("an RLE delta of " + std::to_string(dy) +
                                 " rows moves past the last row");
        if (x_ + dx > paddedWidth_)
            throw BmpFormatError("an RLE delta of " + std::to_string(dx) +
                                 " pixels moves past the end of a row from " + Where());
        x_ += dx;
        y_ += dy;
    }

    const BmpHeader& header_;
    std::span<const uint8_t> data_;
    std::span<uint8_t> indices_;
    bool fourBit_;
    int64_t entries_;
    int64_t paddedWidth_;  // pixels
    size_t position_ = 0;
    int64_t x_ = 0;
    int64_t y_ = 0;
};

}  // namespace

void CheckRunLengthData(const BmpHeader& header, std::span<const uint8_t> data) {
    RunLengthWalk(header, data).Walk();
}

void DecodeRunLengthData(const BmpHeader& header, std::span<const uint8_t> data,
                         std::span<uint8_t> indices) {
    RunLengthWalk(header, data, indices).Walk();
}

}  // namespace kensa
