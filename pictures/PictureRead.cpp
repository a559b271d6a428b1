/*
 * Reads a file through ReadPictureFile, then chooses a decoder. A "BM" signature goes to the
 * bitmap reader; otherwise a name ending in ".dib", in any letter case, goes to the headerless
 * bitmap reader; anything else goes to the caller's decoder. The signature takes precedence over
 * the name. ReadPictureWith passes on a PictureError as it is and turns any other Error into a
 * PictureError that names the file.
 */
#include "pictures/PictureRead.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <kensa/Errors.h>
#include "pictures/BmpRead.h"

namespace kensa {

namespace {

// A bitmap without its file header (a DIB) is told by its file name alone.
constexpr std::string_view kHeaderlessSuffix = ".dib";

bool IsBmp(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool HasHeaderlessSuffix(const std::string& fileName) {
    if (fileName.size() < kHeaderlessSuffix.size()) return false;
    // Characters are converted through unsigned char before tolower, because a negative char value
    // is not a valid argument. The last four characters are compared, so "photo.DIB" matches.
    const auto sameLetter = [](char lower, char any) {
        return lower == std::tolower(static_cast<unsigned char>(any));
    };
    return std::equal(kHeaderlessSuffix.begin(), kHeaderlessSuffix.end(),
                      fileName.end() - static_cast<std::ptrdiff_t>(kHeaderlessSuffix.size()),
                      sameLetter);
}

void ReadFile(const std::string& fileName, const ReadRules& rules, FileBytes& file,
              Bitmap24& into, const OtherPictureDecoder& decodeOther) {
    ReadPictureFile(fileName, rules.largestFileBytes, file);
    const std::span<const uint8_t> bytes = file.Bytes();
    if (IsBmp(bytes))
        ReadBmp(fileName, bytes, rules.size, into);
    else if (HasHeaderlessSuffix(fileName))
        ReadHeaderlessBmp(fileName, bytes, rules.size, into);
    else
        decodeOther(bytes, into);
}

}  // namespace

void ReadPictureWith(const std::string& fileName, const ReadRules& rules, FileBytes& file,
                     Bitmap24& into, const OtherPictureDecoder& decodeOther) {
    try {
        ReadFile(fileName, rules, file, into, decodeOther);
    } catch (const PictureError&) {
        throw;
    } catch (const Error& e) {
        throw PictureError(fileName, e.what());
    }
}

}  // namespace kensa
