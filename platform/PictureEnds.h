#pragma once
// Checks that a picture file of a type whose Qt decoder reports nothing when the data stops
// early (GIF and XBM: the decoder fills in the rest) reaches its end. Standard library only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kensa {

// Why the file of type `format` (Qt's name: "gif", "xbm") stops before its end, or nothing when
// it does not or the type is not one of those.
std::optional<std::string> WhyCutShort(const std::string& format, std::span<const uint8_t> file);

}  // namespace kensa
