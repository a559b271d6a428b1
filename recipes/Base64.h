#pragma once
// Base64 (RFC 4648, with padding, no line breaks): how a recipe carries its pictures in text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kensa {

std::string EncodeBase64(std::span<const uint8_t> bytes);
// The bytes of `text`; nothing when it is not canonical base64 (a character outside the
// alphabet, a length that is not a multiple of four, misplaced or non-zero padding bits).
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);

}  // namespace kensa
