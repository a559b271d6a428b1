#include "results/JsonLine.h"

#include <charconv>
#include <stdexcept>

#include "results/NameText.h"

namespace kensa {

namespace {

double DecimalValue(std::string_view number) {
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [last, error] = std::from_chars(number.data(), end, value);
    if (number.empty() || error != std::errc() || last != end)
        throw std::invalid_argument("not a decimal number: '" + std::string(number) + "'");
    return value;
}

// nlohmann-json writes ": " after a key only when it indents. With an indent of 0 each key
// and each list element stands on a line of its own (string values never hold a raw line
// break: it is escaped), so joining the lines, with a space after each comma, gives the
// one-line layout.
std::string JoinLines(std::string_view indented) {
    std::string line;
    line.reserve(indented.size());
    for (const char c : indented) {
        if (c != '\n')
            line += c;
        else if (!line.empty() && line.back() == ',')
            line += ' ';
    }
    return line;
}

template <typename T>
nlohmann::ordered_json ListOf(std::span<const T> values) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const T& value : values) list.push_back(value);
    return list;
}

}  // namespace

JsonLine& JsonLine::Add(std::string_view key, Json value) {
    object_[std::string(key)] = std::move(value);
    return *this;
}

JsonLine& JsonLine::File(std::string_view name) {
    const FileNameFields fields = FileNameFieldsOf(name);
    String("file", fields.file);
    return fields.bytes ? String("file_bytes", *fields.bytes) : *this;
}

JsonLine& JsonLine::String(std::string_view key, std::string_view value) {
    return Add(key, std::string(value));
}

JsonLine& JsonLine::Integer(std::string_view key, int64_t value) { return Add(key, value); }

JsonLine& JsonLine::Number(std::string_view key, std::string_view number) {
    return Add(key, DecimalValue(number));
}

JsonLine& JsonLine::Null(std::string_view key) { return Add(key, nullptr); }

JsonLine& JsonLine::Integers(std::string_view key, std::span<const int32_t> values) {
    return Add(key, ListOf(values));
}

JsonLine& JsonLine::Numbers(std::string_view key, std::span<const std::string> numbers) {
    Json list = Json::array();
    for (const std::string& number : numbers) list.push_back(DecimalValue(number));
    return Add(key, std::move(list));
}

JsonLine& JsonLine::Strings(std::string_view key, std::span<const std::string> values) {
    return Add(key, ListOf(values));
}

JsonLine& JsonLine::Points(std::string_view key, std::span<const int32_t> xy) {
    Json list = Json::array();
    for (size_t i = 0; i + 1 < xy.size(); i += 2) list.push_back({xy[i], xy[i + 1]});
    return Add(key, std::move(list));
}

JsonLine& JsonLine::Objects(std::string_view key, std::span<const JsonLine> objects) {
    Json list = Json::array();
    for (const JsonLine& object : objects) list.push_back(object.object_);
    return Add(key, std::move(list));
}

std::string JsonLine::Text() const {
    constexpr int kOneElementPerLine = 0;
    constexpr bool kKeepUtf8 = false;  // valid UTF-8 is written as it is, not as \u escapes
    return JoinLines(object_.dump(kOneElementPerLine, ' ', kKeepUtf8, Json::error_handler_t::replace));
}

}  // namespace kensa
