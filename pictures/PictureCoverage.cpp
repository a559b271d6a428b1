/*
 * Finds the size that GIF and XBM files declare and checks that their data hold enough pixels to
 * fill it. For GIF, GifBlocks walks the blocks to the first image and joins its LZW sub-blocks.
 * PixelsGiven then replays the code table, keeping only string lengths, to count the pixels. A
 * file that is cut short gives fewer than width times height pixels and is refused. For XBM, the
 * #define lines before the first brace give the size, and each hex literal after that brace counts
 * as one data byte.
 */
#include "pictures/PictureCoverage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace kensa {

namespace {

// GIF: a 6-byte signature and a 7-byte screen descriptor, an optional global colour table, then
// blocks (extensions, images) up to the trailer. Data comes in sub-blocks, each led by its
// length, the last one empty.
constexpr size_t kGifSignatureBytes = 6;
// The 6-byte signature is followed by width and height, two bytes each, so the screen descriptor's
// packed field falls at byte 10.
constexpr size_t kGifHeaderBytes = 13;
constexpr size_t kGifPackedField = 10;
constexpr size_t kImageDescriptorBytes = 9;  // after the separator
// Left, top, width and height take two bytes each, so the packed field follows at offset 8.
constexpr size_t kImagePackedField = 8;
constexpr uint8_t kColourTableFlag = 0x80;
constexpr uint8_t kColourTableSizeBits = 0x07;
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;

// LZW codes grow to 12 bits; the table holds at most 4096 entries.
constexpr int kLargestCodeBits = 12;
constexpr uint32_t kTableEntries = uint32_t{1} << kLargestCodeBits;
// With 11 root bits the first code is already 12 bits wide, the most that LZW allows.
constexpr int kLargestRootBits = kLargestCodeBits - 1;
constexpr int kBitsPerByte = 8;

uint32_t LittleEndian16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Where a GIF's first image lies and how large it is.
struct GifImage {
    size_t dataStart = 0;  // the LZW code size byte
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
};

class GifBlocks {
public:
    explicit GifBlocks(std::span<const uint8_t> file) : file_(file) {}

    // Finds the first image, skipping the colour table and the extensions before it.
    GifImage FirstImage() {
        // Require measures from position_, which is 0 on a new object, so this makes sure all 13
        // header bytes exist before byte 10 is read.
        Require(kGifHeaderBytes);
        position_ = kGifHeaderBytes;
        SkipColourTable(file_[kGifPackedField]);
        for (;;) {
            Require(1);
            const uint8_t block = file_[position_++];
            if (block == kImageSeparator) return ImageHere();
            if (block == kTrailer)
                throw PictureDataError("the GIF file has no image: its trailer comes first");
            // UnknownBlock never returns, so only extensions reach the lines below.
            if (block != kExtension) UnknownBlock(block);
            Require(1);
            ++position_;  // the extension's label
            SkipSubBlocks();
        }
    }

    // The data of the sub-blocks from `position`, which starts the first of them, joined.
    std::vector<uint8_t> JoinSubBlocks(size_t position) {
        position_ = position;
        std::vector<uint8_t> joined;
        for (;;) {
            // A file that is cut short is not refused here; PixelsGiven then counts too few
            // pixels, and CheckGifCoverage reports the shortfall.
            if (position_ >= file_.size()) return joined;  // cut short: what there is
            const uint8_t length = file_[position_++];
            if (length == 0) return joined;
            // A sub-block whose stated length runs past the file gives only its remaining bytes;
            // the next pass of the loop then stops at the size check.
            const size_t available = std::min<size_t>(length, file_.size() - position_);
            joined.insert(joined.end(), file_.begin() + position_,
                          file_.begin() + position_ + available);
            position_ += available;
        }
    }

private:
    void Require(size_t count) const {
        // In FirstImage's walk, each advance of position_ follows a Require, so position_ stays
        // within the file and this subtraction does not wrap.
        if (file_.size() - position_ < count)
            throw PictureDataError("the GIF file is cut short: it ends inside its block at byte " +
                                   std::to_string(position_));
    }

    [[noreturn]] void UnknownBlock(uint8_t block) const {
        throw PictureDataError("the GIF data is damaged: byte " + std::to_string(position_ - 1) +
                               " starts a block of unknown type " + std::to_string(block));
    }

    void SkipColourTable(uint8_t packed) {
        if ((packed & kColourTableFlag) == 0) return;
        // A size field of 7 gives 3 << 8 = 768 bytes (256 entries of three bytes); a field of 0
        // gives 6 bytes.
        const size_t bytes = size_t{3} << ((packed & kColourTableSizeBits) + 1);
        Require(bytes);
        position_ += bytes;
    }

    void SkipSubBlocks() {
        for (;;) {
            Require(1);
            const uint8_t length = file_[position_++];
            if (length == 0) return;
            Require(length);
            position_ += length;
        }
    }

    GifImage ImageHere() {
        Require(kImageDescriptorBytes);
        const uint8_t* descriptor = &file_[position_];
        GifImage image;
        image.left = LittleEndian16(descriptor);
        image.top = LittleEndian16(descriptor + 2);
        image.width = LittleEndian16(descriptor + 4);
        image.height = LittleEndian16(descriptor + 6);
        position_ += kImageDescriptorBytes;
        // A flagged local colour table sits between the descriptor and the code size byte.
        // Require(1) then makes sure that byte exists, since CheckGifCoverage reads it without a
        // check of its own.
        SkipColourTable(descriptor[kImagePackedField]);
        Require(1);
        image.dataStart = position_;
        return image;
    }

    std::span<const uint8_t> file_;
    size_t position_ = 0;
};

// Reads codes of a varying width from the low bits of each byte up.
class CodeStream {
public:
    explicit CodeStream(const std::vector<uint8_t>& data) : data_(data) {}
    bool Next(int bits, uint32_t& code) {
        while (held_ < bits) {
            if (next_ >= data_.size()) return false;
            // For the codes of at most 12 bits that PixelsGiven asks for, held_ stays below 20, so
            // buffer_ never overflows its 32 bits.
            buffer_ |= uint32_t{data_[next_++]} << held_;
            held_ += kBitsPerByte;
        }
        // With 3 bits held and 9 wanted, one byte raises held_ to 11; the low 9 bits make the code
        // and 2 remain for the next call.
        code = buffer_ & ((uint32_t{1} << bits) - 1);
        buffer_ >>= bits;
        held_ -= bits;
        return true;
    }

private:
    const std::vector<uint8_t>& data_;
    size_t next_ = 0;
    uint32_t buffer_ = 0;  // bits read and not yet taken, lowest first
    int held_ = 0;
};

// Follows the codes as a decoder builds its table, keeping only the length of each entry's
// string: the pixels the codes give, up to an end code or the end of the data.
int64_t PixelsGiven(int rootBits, const std::vector<uint8_t>& data, int64_t needed) {
    const uint32_t clear = uint32_t{1} << rootBits;
    const uint32_t end = clear + 1;
    // Each root entry's string is one pixel long. A new entry gets the previous code's length plus
    // one, because the decoder adds one pixel to that string.
    std::vector<int64_t> lengths(kTableEntries, 1);
    CodeStream codes(data);
    uint32_t next = end + 1;
    int bits = rootBits + 1;
    bool afterClear = true;
    uint32_t previous = 0;
    int64_t pixels = 0;
    uint32_t code = 0;
    // Stops once `needed` pixels are counted, so data after the image is never read. Data that run
    // out end the loop with the count so far.
    while (pixels < needed && codes.Next(bits, code)) {
        if (code == clear) {
            next = end + 1;
            bits = rootBits + 1;
            afterClear = true;
            continue;
        }
        if (code == end) break;
        // A code may name `next`, the entry about to be made, for a string that repeats its own
        // first pixel. Right after a clear code, only root codes are accepted.
        if (code > next || (afterClear && code >= clear))
            throw PictureDataError("the GIF data is damaged: after " + std::to_string(pixels) +
                                   " pixels an LZW code names no table entry");
        // The first code after a clear adds no entry, and once 4096 entries exist none are added
        // and the width stays at 12. With 2 root bits, codes start at 3 bits and widen to 4 when
        // next reaches 8.
        if (!afterClear && next < kTableEntries) {
            lengths[next] = lengths[previous] + 1;
            if (++next == (uint32_t{1} << bits) && bits < kLargestCodeBits) ++bits;
        }
        // When the code equals the old `next`, its length was set just above, so that case is
        // counted correctly.
        pixels += lengths[code];
        previous = code;
        afterClear = false;
    }
    return pixels;
}

constexpr std::string_view kDefine = "#define";

// The number after the first "#define NAME<suffix>" in `text`.
std::optional<int64_t> DefinedNumber(std::string_view text, std::string_view suffix) {
    // Each #define is tried in turn until its name ends in the suffix. A #define cut off before
    // its name starts or ends stops the search with no result.
    for (size_t at = text.find(kDefine); at != std::string_view::npos;
         at = text.find(kDefine, at + 1)) {
        const size_t nameStart = text.find_first_not_of(" \t", at + kDefine.size());
        if (nameStart == std::string_view::npos) return std::nullopt;
        const size_t nameEnd = text.find_first_of(" \t\r\n", nameStart);
        if (nameEnd == std::string_view::npos) return std::nullopt;
        const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
        if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
            continue;
        const size_t digits = text.find_first_not_of(" \t", nameEnd);
        int64_t value = 0;
        const char* end = text.data() + text.size();
        // `digits` is npos when nothing follows the name; min then starts from_chars at the end of
        // the text, where it fails and no number is returned.
        const auto [stop, error] = std::from_chars(text.data() + std::min(digits, text.size()), end, value);
        if (error != std::errc() || stop == text.data() + digits) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

bool IsGif(std::span<const uint8_t> file) {
    // std::equal compares only the first six characters of each literal, never its terminating
    // null.
    return file.size() >= kGifSignatureBytes &&
           (std::equal(file.begin(), file.begin() + kGifSignatureBytes, "GIF87a") ||
            std::equal(file.begin(), file.begin() + kGifSignatureBytes, "GIF89a"));
}

DeclaredSize GifDeclaredSize(std::span<const uint8_t> file) {
    if (file.size() < kGifHeaderBytes)
        throw PictureDataError("the GIF file is cut short: it ends inside its header");
    DeclaredSize size{LittleEndian16(&file[kGifSignatureBytes]),
                      LittleEndian16(&file[kGifSignatureBytes + 2])};
    // A zero screen width or height falls back to the first image's right or bottom edge: a width
    // of 0 with an image at left 10 that is 90 wide declares 100.
    if (size.width > 0 && size.height > 0) return size;
    const GifImage image = GifBlocks(file).FirstImage();
    if (size.width == 0) size.width = image.left + image.width;
    if (size.height == 0) size.height = image.top + image.height;
    return size;
}

void CheckGifCoverage(std::span<const uint8_t> file) {
    GifBlocks blocks(file);
    const GifImage image = blocks.FirstImage();
    // dataStart points at the LZW minimum code size byte.
    const int rootBits = file[image.dataStart];
    if (rootBits < 1 || rootBits > kLargestRootBits)
        throw PictureDataError("the GIF data is damaged: an LZW code size of " +
                               std::to_string(rootBits) + " bits");
    // Width and height come from 16-bit fields, so their product is at most 65535 squared and fits
    // in int64_t.
    const int64_t needed = image.width * image.height;
    // Only the first image is checked; its joined data start just after the code size byte.
    const int64_t given = PixelsGiven(rootBits, blocks.JoinSubBlocks(image.dataStart + 1), needed);
    if (given < needed)
        throw PictureDataError("the GIF data end before the picture is full: they give " +
                               std::to_string(given) + " of the " +
                               Size(image.width, image.height) + " pixels");
}

std::optional<DeclaredSize> XbmDeclaredSize(std::span<const uint8_t> file) {
    // Only the text before the first '{' is searched for the #defines; without a brace, the whole
    // file is searched.
    const std::string_view text(reinterpret_cast<const char*>(file.data()),
                                std::find(file.begin(), file.end(), '{') - file.begin());
    const size_t start = text.find_first_not_of(" \t\r\n");
    // The text must open with #define after any leading whitespace, or no size is returned.
    if (start == std::string_view::npos || text.substr(start, kDefine.size()) != kDefine)
        return std::nullopt;
    const std::optional<int64_t> width = DefinedNumber(text, "_width");
    const std::optional<int64_t> height = DefinedNumber(text, "_height");
    if (!width || !height) return std::nullopt;
    return DeclaredSize{*width, *height};
}

void CheckXbmCoverage(std::span<const uint8_t> file, int64_t width, int64_t height) {
    const auto open = std::find(file.begin(), file.end(), '{');
    int64_t given = 0;
    // Each "0x" or "0X" from the brace on counts as one data byte. The at + 1 test keeps at[1] in
    // range, and with no brace the loop does not run.
    for (auto at = open; at != file.end() && at + 1 != file.end(); ++at)
        if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) ++given;
    // Rows are padded to whole bytes: a 10 x 3 picture needs (10 + 7) / 8 = 2 bytes per row, 6 in
    // all.
    const int64_t needed = (width + kBitsPerByte - 1) / kBitsPerByte * height;
    if (given < needed)
        throw PictureDataError("the XBM data end before the picture is full: they give " +
                               std::to_string(given) + " of the " + std::to_string(needed) +
                               " bytes a " + Size(width, height) + " picture needs");
}

}  // namespace kensa
