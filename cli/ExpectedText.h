#pragma once
// What a barcode command may expect: a text that a Code 39 label can carry.
#include <string>
#include <string_view>

namespace kensa::cli {

// Why `text` can never be confirmed by a Code 39 read, or empty when it can be.
std::string Code39Refusal(std::string_view text);

// The characters of Code 39 as a reader would list them: "0-9, A-Z, '-', ... and '*'".
std::string Code39CharacterList();

}  // namespace kensa::cli
