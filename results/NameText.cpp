/*
 * Checks UTF-8 and turns any run of bytes, such as a Linux file name, into text that can be shown
 * and read back to the same bytes. SequenceLength is the one decoder that every path shares.
 * IsValidUtf8 walks it sequence by sequence, and Escaped uses it to decide, at each position,
 * whether to copy a sequence, double a backslash or write bytes as \xHH. EscapedText and
 * TerminalText differ only in whether control characters are escaped too. FileNameFieldsOf chooses
 * between the plain name and the escaped name with its hex bytes.
 */
#include "results/NameText.h"

#include <algorithm>
#include <cstdint>

namespace kensa {

namespace {

constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kC1First = 0x80;  // the C1 controls U+0080..U+009F are C2 80..C2 9F
constexpr uint8_t kC1Last = 0x9F;
constexpr uint8_t kC1Lead = 0xC2;

// The cast through uint8_t makes bytes above 0x7F compare as 128..255 instead of as negative
// chars.
uint8_t ByteAt(std::string_view text, size_t at) { return static_cast<uint8_t>(text[at]); }

bool InRange(std::string_view text, size_t at, uint8_t low, uint8_t high) {
    // Reading past the end gives false, so a sequence cut short at the end of the text is rejected
    // without reading out of bounds.
    return at < text.size() && ByteAt(text, at) >= low && ByteAt(text, at) <= high;
}

// The length of the valid UTF-8 sequence that starts at `at`, or 0 when none does there.
size_t SequenceLength(std::string_view text, size_t at) {
    const uint8_t lead = ByteAt(text, at);
    if (lead < 0x80) return 1;
    // The second byte's range depends on the lead (it excludes overlong forms, surrogates
    // and code points above U+10FFFF); every further byte is 80..BF.
    uint8_t low = 0x80, high = 0xBF;
    size_t length = 0;
    // C0 and C1 as a lead would only start overlong two-byte forms, and F5..FF would go above
    // U+10FFFF. A stray continuation byte 80..BF as a lead also falls to the final else and gives
    // 0.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    // For example, E0 80 80 is an overlong U+0000, and low = A0 rejects its 80. ED A0 80 would be
    // the surrogate U+D800, and high = 9F rejects it.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (!InRange(text, at + 1, low, high)) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!InRange(text, at + i, 0x80, 0xBF)) return 0;
    return length;
}

bool IsControl(std::string_view text, size_t at, size_t length) {
    const uint8_t lead = ByteAt(text, at);
    if (length == 1) return lead < 0x20 || lead == kDelete;
    // Only the two-byte sequences C2 80..C2 9F are C1 controls. Every longer sequence is left as
    // it is.
    return length == 2 && lead == kC1Lead && InRange(text, at + 1, kC1First, kC1Last);
}

void AppendHexByte(std::string& out, uint8_t byte, const char* digits) {
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

std::string Escaped(std::string_view text, bool escapeControls) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0 || (escapeControls && IsControl(text, at, length))) {
            // An invalid byte has length 0, so exactly one byte is escaped and the scan starts
            // again at the next byte. A control has its whole sequence escaped, so C2 85 becomes
            // \xC2\x85.
            for (size_t i = at; i < at + std::max<size_t>(length, 1); ++i) {
                out += "\\x";
                AppendHexByte(out, ByteAt(text, i), "0123456789ABCDEF");
            }
        } else if (text[at] == '\\') {
            // Doubling keeps a real backslash apart from an escape: the bytes '\', 'x' become
            // "\\x", not "\x".
            out += "\\\\";
        } else {
            out.append(text.substr(at, length));
        }
        // This moves on by at least one byte, so the loop always ends.
        at += std::max<size_t>(length, 1);
    }
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string EscapedText(std::string_view text) { return Escaped(text, false); }

std::string TerminalText(std::string_view text) { return Escaped(text, true); }

std::string HexBytes(std::string_view text) {
    std::string hex;
    hex.reserve(2 * text.size());
    for (size_t i = 0; i < text.size(); ++i) AppendHexByte(hex, ByteAt(text, i), "0123456789abcdef");
    return hex;
}

FileNameFields FileNameFieldsOf(std::string_view name) {
    // A valid name gets no hex, so JsonLine writes no "file_bytes" for it.
    if (IsValidUtf8(name)) return {std::string(name), std::nullopt};
    return {EscapedText(name), HexBytes(name)};
}

}  // namespace kensa
