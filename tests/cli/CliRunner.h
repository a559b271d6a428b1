#pragma once
// Runs the built kensa-cli in a scratch folder and reads its JSON lines.
#include <filesystem>
#include <string>
#include <vector>

namespace kensa::test {

struct CliOutput {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines;  // stdout split into lines
};

// Spawns kensa-cli with `args`, standard output and error captured in files of `scratch`
// (an absolute path). It runs in `workDir` when one is given, else in the current folder.
CliOutput RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                 const std::filesystem::path& workDir = {});

// The raw JSON text of the value of `key` in the one-line object `line` (a string with its
// quotes, a number, null, or a whole array); empty when the key is absent.
std::string JsonField(const std::string& line, const std::string& key);

}  // namespace kensa::test
