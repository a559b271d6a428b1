/*
 * Reads PNG and JPEG files without Qt. ReadWithoutQt hands ReadPictureWith a callback that checks
 * the byte signature and sends the bytes down the PNG or JPEG path. Each path checks the size the
 * file declares against the size rules before decoding. It also gives the decoder a callback that
 * checks the size again as the decoder finds it. A PictureDataError from the lower-level code is
 * rethrown as a PictureError that carries the file name.
 */
#include "pictures/ReadWithoutQt.h"

#include <cstdint>
#include <span>

#include <kensa/Errors.h>
#include "pictures/JpegDecode.h"
#include "pictures/PictureDataError.h"
#include "pictures/PictureHeaders.h"
#include "pictures/PictureLimits.h"
#include "pictures/PngDecode.h"

namespace kensa {

namespace {

// Reading a file whole may take no more bytes than decoding one picture may.
constexpr uint64_t kLargestFileBytes = kPictureBudgetBytes;

SizeCheck CheckingAgainst(const std::string& fileName, const SizeRules& rules) {
    // The lambda captures fileName and rules by reference, so the returned check must not outlive
    // the caller's arguments; both callers use it only within the decode call.
    return [&fileName, &rules](DeclaredSize size) { CheckDeclaredSize(fileName, size, rules); };
}

void ReadJpeg(const std::string& fileName, std::span<const uint8_t> bytes,
              const SizeRules& rules, Bitmap24& into) {
    // The size is checked up front only when the JPEG header yields one; otherwise the decoder's
    // callback is the only size check.
    if (const std::optional<DeclaredSize> size = JpegDeclaredSize(bytes))
        CheckDeclaredSize(fileName, *size, rules);
    DecodeJpeg(bytes, CheckingAgainst(fileName, rules), into);
}

void ReadPngOrJpeg(const std::string& fileName, std::span<const uint8_t> bytes,
                   const SizeRules& rules, Bitmap24& into) {
    try {
        // The PNG signature is tested first, then the JPEG one; bytes carrying neither are
        // refused.
        if (IsPng(bytes))
            ReadPngData(fileName, bytes, rules, into);
        else if (IsJpeg(bytes))
            ReadJpeg(fileName, bytes, rules, into);
        else
            throw PictureError(fileName, "the file is not a BMP, PNG or JPEG picture");
    } catch (const PictureDataError& defect) {
        // ReadPngData already converts its own defects, so the defects that reach this handler
        // come from the JPEG path.
        throw PictureError(fileName, defect.what());
    }
}

}  // namespace

// The chunks are walked before libpng reads them: a chunk claiming more bytes than the file has
// is refused before anything is decoded.
void ReadPngData(const std::string& fileName, std::span<const uint8_t> bytes, const SizeRules& rules,
                 Bitmap24& into) {
    try {
        // The declared size from the chunk walk is checked before libpng sees any byte; the
        // callback then checks what the decoder itself reports.
        CheckDeclaredSize(fileName, WalkPngChunks(bytes), rules);
        DecodePng(bytes, CheckingAgainst(fileName, rules), into);
    } catch (const PictureDataError& defect) {
        throw PictureError(fileName, defect.what());
    }
}

// Only the required picture size is set; the second size rule is left empty.
ReadRules FileReaderRules(std::optional<PictureSize> required) {
    return {kLargestFileBytes, {required, std::nullopt}};
}

void ReadWithoutQt(const std::string& fileName, const ReadRules& rules, FileBytes& file,
                   Bitmap24& into) {
    ReadPictureWith(fileName, rules, file, into,
                    [&](std::span<const uint8_t> bytes, Bitmap24& picture) {
                        // Only the size part of the rules reaches the PNG and JPEG paths.
                        ReadPngOrJpeg(fileName, bytes, rules.size, picture);
                    });
}

}  // namespace kensa
