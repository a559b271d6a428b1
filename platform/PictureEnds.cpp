#include "platform/PictureEnds.h"

#include <algorithm>

namespace kensa {

namespace {

// GIF: a 6-byte signature and a 7-byte screen descriptor, an optional global colour table, then
// blocks (extensions, images) up to the trailer. Data comes in sub-blocks, each led by its
// length, the last one empty.
constexpr size_t kGifHeaderBytes = 13;
constexpr size_t kGifPackedField = 10;
constexpr size_t kImageDescriptorBytes = 9;  // after the separator
constexpr size_t kImagePackedField = 8;
constexpr uint8_t kColourTableFlag = 0x80;
constexpr uint8_t kColourTableSizeBits = 0x07;
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;

class GifWalk {
public:
    explicit GifWalk(std::span<const uint8_t> file) : file_(file) {}

    // The first defect, if any.
    std::optional<std::string> Defect() {
        if (!Skip(kGifHeaderBytes)) return CutShort();
        if (!SkipColourTable(file_[kGifPackedField])) return CutShort();
        while (position_ < file_.size()) {
            const uint8_t block = file_[position_++];
            if (block == kTrailer) return std::nullopt;
            if (block != kExtension && block != kImageSeparator) return UnknownBlock(block);
            const bool whole = block == kExtension ? SkipExtension() : SkipImage();
            if (!whole) return CutShort();
        }
        return CutShort();
    }

private:
    static std::string CutShort() {
        return "the GIF file is cut short: it ends before its trailer";
    }

    std::string UnknownBlock(uint8_t block) const {
        return "the GIF data is damaged: byte " + std::to_string(position_ - 1) +
               " starts a block of unknown type " + std::to_string(block);
    }

    bool Skip(size_t count) {
        if (file_.size() - position_ < count) return false;
        position_ += count;
        return true;
    }

    bool SkipColourTable(uint8_t packed) {
        if ((packed & kColourTableFlag) == 0) return true;
        return Skip(size_t{3} << ((packed & kColourTableSizeBits) + 1));
    }

    bool SkipSubBlocks() {
        for (;;) {
            if (position_ >= file_.size()) return false;
            const uint8_t length = file_[position_++];
            if (length == 0) return true;
            if (!Skip(length)) return false;
        }
    }

    // Its label, then sub-blocks.
    bool SkipExtension() { return Skip(1) && SkipSubBlocks(); }

    // Descriptor, optional local colour table, the code size byte, then sub-blocks.
    bool SkipImage() {
        if (file_.size() - position_ < kImageDescriptorBytes) return false;
        const uint8_t packed = file_[position_ + kImagePackedField];
        return Skip(kImageDescriptorBytes) && SkipColourTable(packed) && Skip(1) &&
               SkipSubBlocks();
    }

    std::span<const uint8_t> file_;
    size_t position_ = 0;
};

// XBM: C source whose data ends with the closing brace of its array.
std::optional<std::string> XbmDefect(std::span<const uint8_t> file) {
    const auto open = std::find(file.begin(), file.end(), '{');
    if (open != file.end() && std::find(open, file.end(), '}') != file.end()) return std::nullopt;
    return "the XBM file is cut short: its data does not end with a closing brace";
}

}  // namespace

std::optional<std::string> WhyCutShort(const std::string& format, std::span<const uint8_t> file) {
    if (format == "gif") return GifWalk(file).Defect();
    if (format == "xbm") return XbmDefect(file);
    return std::nullopt;
}

}  // namespace kensa
