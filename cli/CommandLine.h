#pragma once
// kensa-cli's command line taken apart by CLI11: the command, the value of each option given
// and the pictures. What the values mean is checked by ParseArguments (cli/Arguments.h).
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kensa::cli {

struct CommandLine {
    bool help = false;     // --help or -h: nothing else is looked at
    bool version = false;  // --version: nothing else is looked at
    std::string command;                        // "inspect", "barcode", "calibrate", "register", "recipe"
    std::map<std::string, std::string> values;  // option name ("--window") -> its value
    std::set<std::string> flags;                // options without a value that were given ("--link")
    // Options that may be given again and again (calibrate's --bad): their values in order.
    std::map<std::string, std::vector<std::string>> lists;
    std::vector<std::string> pictures;          // in the order given
};

// args excludes the program name. Throws UsageError for a missing or unknown command, an
// unknown option, an option given twice, and an option without its value.
CommandLine SplitCommandLine(const std::vector<std::string>& args);

}  // namespace kensa::cli
