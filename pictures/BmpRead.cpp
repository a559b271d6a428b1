/*
 * Runs the bitmap checks in order (headers, declared size, pixel data) and turns any
 * BmpFormatError they throw into a PictureError naming the file. The file is decoded into `into`
 * only after every check has passed.
 */
#include "pictures/BmpRead.h"

#include <vector>

#include <kensa/Errors.h>
#include "pictures/BmpCheck.h"
#include "pictures/BmpDecode.h"
#include "pictures/BmpHeader.h"

namespace kensa {

void ReadBmp(const std::string& fileName, std::span<const uint8_t> file, const SizeRules& rules,
             Bitmap24& into) {
    BmpHeader header;
    try {
        header = CheckBmpHeaders(file);
        CheckDeclaredSize(fileName, {header.width, header.height}, rules);
        CheckBmpData(header, file);
    } catch (const BmpFormatError& defect) {
        throw PictureError(fileName, defect.what());
    }
    DecodeBmp(header, file, into);
}

void ReadHeaderlessBmp(const std::string& fileName, std::span<const uint8_t> headerless,
                       const SizeRules& rules, Bitmap24& into) {
    // The headerless bytes get a file header put in front of them, so every offset in a refusal
    // counts those extra bytes; the last handler says so in its message.
    const std::vector<uint8_t> file = WithBmpFileHeader(headerless);
    try {
        ReadBmp(fileName, file, rules, into);
    } catch (const PictureSizeMismatch&) {
        throw;
    } catch (const PictureError& e) {
        throw PictureError(fileName, "the file is a bitmap without its " +
                                         std::to_string(kBmpFileHeaderBytes) +
                                         "-byte file header; counted with that header, " +
                                         e.reason());
    }
}

}  // namespace kensa
