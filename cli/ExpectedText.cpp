/*
 * Checks that an expected barcode text uses only the characters of CharTable39, and otherwise
 * explains why in a message. The message names the first offending character and lists the allowed
 * ones. The list compresses runs of consecutive characters into ranges, and an offending byte is
 * shown as the whole UTF-8 character it starts or, failing that, in hexadecimal.
 */
#include "cli/ExpectedText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "barcode/Code39Tables.h"

namespace kensa::cli {

namespace {

// Shorter runs stay as separate quoted characters: two neighbours are listed apart, while a run of
// three such as A, B, C becomes A-C.
constexpr size_t kShortestNamedRun = 3;  // "0-9" rather than '0', '1', '2', ...

bool IsCode39(char c) {
    return std::find(CharTable39.begin(), CharTable39.end(), c) != CharTable39.end();
}

// A space is named rather than shown between quotes.
std::string Quoted(char c) { return c == ' ' ? "space" : std::string("'") + c + "'"; }

}  // namespace

std::string Code39CharacterList() {
    std::vector<std::string> parts;
    for (size_t i = 0; i < CharTable39.size();) {
        size_t end = i + 1;
        while (end < CharTable39.size() && CharTable39[end] == CharTable39[end - 1] + 1) ++end;
        if (end - i >= kShortestNamedRun) {
            // A range is written unquoted, while single characters keep their quotes.
            parts.push_back(std::string{CharTable39[i], '-', CharTable39[end - 1]});
            i = end;
        } else {
            parts.push_back(Quoted(CharTable39[i++]));
        }
    }
    std::string list;
    for (size_t i = 0; i < parts.size(); ++i)
        list += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return list;
}

namespace {

// The character that starts at text[i], as it can be shown: a whole UTF-8 sequence, or the
// byte in hexadecimal when it starts none.
std::string CharacterAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 1;
    // The lead byte alone decides the expected length; 0x80..0xC1 and 0xF5..0xFF start no sequence
    // and keep length 1.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    // A sequence cut off by the end of the text, or with a following byte not of the form
    // 10xxxxxx, is not whole.
    bool whole = i + length <= text.size();
    for (size_t k = 1; whole && k < length; ++k) whole = (byte(i + k) & 0xC0) == 0x80;
    // A single byte is quoted only when it is printable ASCII, 0x20..0x7E, so a tab becomes "the
    // byte 0x09".
    if (whole && (length > 1 || (lead >= 0x20 && lead < 0x7F)))
        return "'" + std::string(text.substr(i, length)) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", lead);
    return std::string("the byte ") + hex;
}

}  // namespace

std::string Code39Refusal(std::string_view text) {
    // An empty text is refused first, before the loop would find nothing to refuse.
    if (text.empty()) return "the text is empty, and an empty text would confirm every label";
    // Stops at the first byte not in CharTable39; for a multi-byte character that is its lead
    // byte, and CharacterAt shows the whole character.
    for (size_t i = 0; i < text.size(); ++i)
        if (!IsCode39(text[i]))
            return "Code 39 cannot carry " + CharacterAt(text, i) + "; its characters are " +
                   Code39CharacterList();
    return {};
}

}  // namespace kensa::cli
