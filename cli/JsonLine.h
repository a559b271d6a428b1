#pragma once
// One JSON object written on a single line, fields in the order they are added.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kensa::cli {

// `text` as a JSON string literal, quotes included. Control characters (U+0000 too) are
// escaped; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

class JsonLine {
public:
    JsonLine& String(std::string_view key, std::string_view value);
    JsonLine& Integer(std::string_view key, int64_t value);
    // `number` must already be a JSON number (for example "-3.0").
    JsonLine& Number(std::string_view key, std::string_view number);
    JsonLine& Null(std::string_view key);
    JsonLine& Integers(std::string_view key, std::span<const int32_t> values);
    // A list of numbers, each already a JSON number.
    JsonLine& Numbers(std::string_view key, std::span<const std::string> numbers);
    JsonLine& Strings(std::string_view key, std::span<const std::string> values);
    // A list of [x, y] pairs taken from consecutive values.
    JsonLine& Points(std::string_view key, std::span<const int32_t> xy);

    std::string Text() const { return body_ + "}"; }

private:
    JsonLine& Raw(std::string_view key, std::string_view json);
    std::string body_ = "{";
};

}  // namespace kensa::cli
