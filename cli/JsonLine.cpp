#include "cli/JsonLine.h"

#include <cstdio>

namespace kensa::cli {

namespace {

constexpr std::string_view kReplacementCharacter = "\\ufffd";

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t code = 0;
    // Lead bytes C0 and C1 can only start overlong forms, so the two-byte range begins at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is invalid.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // This rejects overlong forms, values past U+10FFFF and UTF-16 surrogates. For example, E2 82
    // AC decodes to 0x20AC, which is at least 0x800, so 3 is returned. ED A0 80 decodes to 0xD800,
    // a surrogate, so 0 is returned.
    if (code < minimum || code > 0x10FFFF || surrogate) return 0;
    return length;
}

void AppendEscapedAscii(std::string& out, char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
        out += escaped;
    } else {
        out += c;
    }
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            AppendEscapedAscii(out, text[i]);
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out += kReplacementCharacter;
            // Only one byte is skipped, so each following stray continuation byte gets its own
            // replacement.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out + "\"";
}

JsonLine& JsonLine::Raw(std::string_view key, std::string_view json) {
    // body_ starts as "{", so a size above 1 means a field already precedes this one and needs the
    // separator.
    if (body_.size() > 1) body_ += ", ";
    body_ += JsonString(key);
    body_ += ": ";
    body_ += json;
    return *this;
}

JsonLine& JsonLine::String(std::string_view key, std::string_view value) {
    return Raw(key, JsonString(value));
}

JsonLine& JsonLine::Integer(std::string_view key, int64_t value) {
    return Raw(key, std::to_string(value));
}

// The text is copied unchecked, so the caller must supply a valid JSON number.
JsonLine& JsonLine::Number(std::string_view key, std::string_view number) { return Raw(key, number); }

JsonLine& JsonLine::Null(std::string_view key) { return Raw(key, "null"); }

JsonLine& JsonLine::Integers(std::string_view key, std::span<const int32_t> values) {
    std::string list = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) list += ", ";
        list += std::to_string(values[i]);
    }
    return Raw(key, list + "]");
}

JsonLine& JsonLine::Numbers(std::string_view key, std::span<const std::string> numbers) {
    std::string list = "[";
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) list += ", ";
        list += numbers[i];
    }
    return Raw(key, list + "]");
}

JsonLine& JsonLine::Strings(std::string_view key, std::span<const std::string> values) {
    std::string list = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) list += ", ";
        list += JsonString(values[i]);
    }
    return Raw(key, list + "]");
}

JsonLine& JsonLine::Points(std::string_view key, std::span<const int32_t> xy) {
    std::string list = "[";
    // An odd trailing value is dropped: {1, 2, 3, 4, 5} gives [[1, 2], [3, 4]].
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (i > 0) list += ", ";
        list += "[" + std::to_string(xy[i]) + ", " + std::to_string(xy[i + 1]) + "]";
    }
    return Raw(key, list + "]");
}

}  // namespace kensa::cli
