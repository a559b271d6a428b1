#pragma once
// One JSON object written on a single line, fields in the order they are added:
// {"file": "a.bmp", "centre": [180, 130]}. Strings are escaped by nlohmann-json; a byte
// sequence that is not valid UTF-8 becomes U+FFFD, so that every line is valid JSON.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kensa {

class JsonLine {
public:
    // "file": the file name `name`. A name that is valid UTF-8 is written as it is; any other
    // is written as EscapedText gives it (backslashes doubled, each stray byte as \xHH),
    // followed by "file_bytes": its bytes as lower-case hex, so that both read back to it.
    JsonLine& File(std::string_view name);
    JsonLine& String(std::string_view key, std::string_view value);
    JsonLine& Integer(std::string_view key, int64_t value);
    // `number` is a decimal number as text (for example "-3.0"). It is written as the
    // shortest text that reads back as the same double: "0.280" as 0.28, "180.000" as 180.0.
    JsonLine& Number(std::string_view key, std::string_view number);
    JsonLine& Null(std::string_view key);
    JsonLine& Integers(std::string_view key, std::span<const int32_t> values);
    // A list of numbers, each a decimal number as text, written as Number writes one.
    JsonLine& Numbers(std::string_view key, std::span<const std::string> numbers);
    JsonLine& Strings(std::string_view key, std::span<const std::string> values);
    // A list of [x, y] pairs taken from consecutive values.
    JsonLine& Points(std::string_view key, std::span<const int32_t> xy);
    // A list of objects, each written as its own line would be.
    JsonLine& Objects(std::string_view key, std::span<const JsonLine> objects);

    std::string Text() const;

private:
    using Json = nlohmann::ordered_json;
    JsonLine& Add(std::string_view key, Json value);
    Json object_ = Json::object();
};

}  // namespace kensa
