#pragma once
// Runs the built kensa-cli in a scratch folder and reads its JSON lines.
#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kensa::test {

struct CliOutput {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines;  // stdout split into lines
};

// How the child runs.
struct CliSetting {
    std::filesystem::path workDir;             // empty: the current folder
    std::filesystem::path output;              // standard output; empty: a file of the scratch folder
    std::optional<rlim_t> fileSizeLimit;       // RLIMIT_FSIZE in bytes; none: as this process has it
};

// Spawns kensa-cli with `args`, standard output and error captured in files of `scratch`
// (an absolute path), unless the setting sends standard output elsewhere.
CliOutput RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                 const CliSetting& setting);
// The same, run in `workDir` when one is given, else in the current folder.
CliOutput RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                 const std::filesystem::path& workDir = {});

// The whole content of `file`; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& file);

// The raw JSON text of the value of `key` in the one-line object `line` (a string with its
// quotes, a number, null, or a whole array); empty when the key is absent.
std::string JsonField(const std::string& line, const std::string& key);

}  // namespace kensa::test
