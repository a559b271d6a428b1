#pragma once
// File names and messages as kensa-cli shows them. A Linux file name is any run of bytes
// (but '/' and NUL): it need not be valid UTF-8 and may hold control characters. JSON lines
// and the terminal get a form that keeps every name apart and tells how to get the bytes back.
#include <optional>
#include <string>
#include <string_view>

namespace kensa {

// True when `text` is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// `text` as valid UTF-8 that can be read back to the same bytes: each backslash doubled and
// each byte that is not part of a valid UTF-8 sequence written as \xHH (two upper-case hex
// digits). So "a\xff\\b" stands for the bytes 'a', 0xFF, '\', 'b'.
std::string EscapedText(std::string_view text);

// `text` for a terminal: as EscapedText, and control characters (C0, DEL, and the C1
// controls U+0080..U+009F) written byte by byte as \xHH too, so that no escape sequence in
// a name reaches the terminal. A line break is escaped as well.
std::string TerminalText(std::string_view text);

// Every byte of `text` as two lower-case hex digits.
std::string HexBytes(std::string_view text);

// How a file name stands in a JSON line: "file" is the name itself when it is valid UTF-8,
// else its EscapedText, and then "file_bytes" holds its HexBytes.
struct FileNameFields {
    std::string file;
    std::optional<std::string> bytes;
};
FileNameFields FileNameFieldsOf(std::string_view name);

}  // namespace kensa
