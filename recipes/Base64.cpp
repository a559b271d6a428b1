/*
 * Encodes bytes to padded base64 and decodes it back strictly, refusing any text that is not the
 * one canonical spelling of its bytes. Both work in groups of three bytes and four characters, the
 * decoder looking characters up in a 256-entry table built at compile time.
 */
#include "recipes/Base64.h"

#include <array>

namespace kensa {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';
constexpr int8_t kNotInAlphabet = -1;

// Every byte starts as -1 and only the 64 alphabet characters get their 6-bit value, so '=' and
// any other byte read as outside the alphabet.
constexpr std::array<int8_t, 256> MakeValues() {
    std::array<int8_t, 256> values{};
    values.fill(kNotInAlphabet);
    for (size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return values;
}
constexpr std::array<int8_t, 256> kValues = MakeValues();

}  // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Missing bytes count as zero: the single byte 0x4D gives the group 0x4D0000 and the text
        // "TQ==".
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                               (left > 2 ? uint32_t{bytes[i + 2]} : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += left > 1 ? kAlphabet[(group >> 6) & 63] : kPadding;
        text += left > 2 ? kAlphabet[group & 63] : kPadding;
    }
    return text;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group may hold padding; '=' elsewhere is looked up and refused as outside
        // the alphabet.
        const size_t padding = last ? (text[i + 3] == kPadding) + (text[i + 2] == kPadding) : 0;
        if (padding == 1 && text[i + 2] == kPadding) return std::nullopt;  // "x=y=" and the like
        uint32_t group = 0;
        for (size_t k = 0; k < 4 - padding; ++k) {
            const int8_t value = kValues[static_cast<uint8_t>(text[i + k])];
            if (value == kNotInAlphabet) return std::nullopt;
            group |= static_cast<uint32_t>(value) << (18 - 6 * k);
        }
        // The bits below the last whole byte must be zero, so that each text has one meaning.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(group >> 16));
        if (padding < 2) bytes.push_back(static_cast<uint8_t>(group >> 8));
        if (padding < 1) bytes.push_back(static_cast<uint8_t>(group));
    }
    return bytes;
}

}  // namespace kensa
