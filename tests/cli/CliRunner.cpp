/*
 * Starts the built program with posix_spawn, with standard output and error sent to files, then
 * waits for it. It reads the files back into a CliOutput whose lines are the output split at line
 * breaks. JsonField cuts one value's raw text out of such a line, with ValueEnd finding where the
 * value stops. A file-size limit in the setting is lowered in this process only across the spawn,
 * so the child starts with it and the test process gets its old limit back.
 */
#include "CliRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace kensa::test {

namespace {

// getline drops each '\n', so a final line break adds no empty line and empty text gives none.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Index just past the JSON value that starts at `begin`.
size_t ValueEnd(const std::string& line, size_t begin) {
    // depth counts open brackets: a scalar ends at a comma or closing bracket at depth 0, an array
    // or object where its own bracket closes. In {"a": [1, [2]], "b": 3}, starting at the first
    // '[' depth goes 1, 2, 1, 0 and the value is [1, [2]]; starting at the 3, the '}' at depth 0
    // ends it.
    int depth = 0;
    bool inString = false;
    for (size_t i = begin; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not close the
            // string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            // A string standing alone as the value ends just after its closing quote.
            if (!inString && depth == 0) return i + 1;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') ++depth;
        else if (c == ']' || c == '}') {
            if (depth == 0) return i;
            if (--depth == 0) return i + 1;
        } else if (c == ',' && depth == 0) return i;
    }
    // Nothing closed the value, so it runs to the end of the line.
    return line.size();
}

// Lowers this process's file-size limit while it lives, for a child to inherit.
class InheritedFileSizeLimit {
public:
    explicit InheritedFileSizeLimit(std::optional<rlim_t> bytes) {
        // With no limit nothing is changed, previous_ stays empty and the destructor restores
        // nothing.
        if (!bytes) return;
        rlimit lowered{};
        getrlimit(RLIMIT_FSIZE, &lowered);
        previous_ = lowered;
        // Only the soft limit is lowered; the hard limit is left as it was.
        lowered.rlim_cur = *bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~InheritedFileSizeLimit() {
        if (previous_) setrlimit(RLIMIT_FSIZE, &*previous_);
    }

private:
    std::optional<rlimit> previous_;
};

}  // namespace

CliOutput RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                 const CliSetting& setting) {
    const auto outFile = setting.output.empty() ? scratch / "stdout.txt" : setting.output;
    const auto errFile = scratch / "stderr.txt";
    std::vector<std::string> argvText{KENSA_CLI_PATH};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers point into argvText, which must outlive posix_spawn; the list must end with a
    // null pointer, and posix_spawn takes argv[0] as a path without searching PATH.
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Actions run in the order added, so both files open in the child before any change of folder,
    // and O_TRUNC drops what an earlier run left.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!setting.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, setting.workDir.c_str());
    pid_t pid = 0;
    CliOutput result;
    int spawned = 0;
    {
        // The block ends the limit's life right after the spawn, before this process reads the
        // child's files.
        const InheritedFileSizeLimit limit(setting.fileSizeLimit);
        spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // When standard output went elsewhere, out and lines stay empty.
    if (setting.output.empty()) result.out = ReadAll(outFile);
    result.err = ReadAll(errFile);
    result.lines = SplitLines(result.out);
    return result;
}

CliOutput RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                 const std::filesystem::path& workDir) {
    return RunCli(args, scratch, CliSetting{workDir, {}, {}});
}

std::string JsonField(const std::string& line, const std::string& key) {
    // The key with its quotes, colon and one space, so "centre" does not match "centre_refined"; a
    // field absent from the line gives empty text.
    const std::string quoted = "\"" + key + "\": ";
    const size_t at = line.find(quoted);
    if (at == std::string::npos) return {};
    const size_t begin = at + quoted.size();
    return line.substr(begin, ValueEnd(line, begin) - begin);
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace kensa::test
