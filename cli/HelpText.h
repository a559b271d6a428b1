#pragma once
#include <string_view>

namespace kensa::cli {

std::string_view HelpText();      // kensa-cli --help
std::string_view UsageSummary();  // shown after a usage error

}  // namespace kensa::cli
