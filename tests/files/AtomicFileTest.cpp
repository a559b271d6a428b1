// Whole-file writes through a temporary file: what lands at the target, what a symbolic link
// there does not redirect, and what a failed write leaves (the old file, no temporary file).
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"
#include "files/AtomicFile.h"

namespace kensa {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
    WriteFileAtomically(file.string(), std::as_bytes(std::span(text.data(), text.size())));
}

// Bytes of every value, in a pattern that a shifted or cut copy would not match.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    return bytes;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

using AtomicFile = test::TemporaryFolderTest;

TEST_F(AtomicFile, WritesExactlyTheBytesWithTheUmaskApplied) {
    const mode_t previous = umask(027);
    const std::string bytes = Pattern(300000);
    WriteText(dir / "out.png", bytes);
    umask(previous);
    EXPECT_EQ(ReadAll(dir / "out.png"), bytes);
    EXPECT_EQ(fs::status(dir / "out.png").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(dir), std::set<std::string>{"out.png"});
}

TEST_F(AtomicFile, ReplacesAnOlderFileWhole) {
    WriteText(dir / "out.png", Pattern(5000));
    WriteText(dir / "out.png", "short");
    EXPECT_EQ(ReadAll(dir / "out.png"), "short");
}

// A link at the target, to a file elsewhere or to nothing: the link is replaced by the file,
// and what it pointed at is neither written nor made.
TEST_F(AtomicFile, ReplacesASymbolicLinkWithoutFollowingIt) {
    fs::create_directory(dir / "elsewhere");
    const fs::path outside = dir / "elsewhere" / "precious.txt";
    std::ofstream(outside) << "keep me";
    fs::create_symlink(outside, dir / "existing.png");
    fs::create_symlink(dir / "elsewhere" / "new.txt", dir / "dangling.png");
    for (const char* name : {"existing.png", "dangling.png"}) {
        WriteText(dir / name, "picture");
        EXPECT_FALSE(fs::is_symlink(dir / name)) << name;
        EXPECT_EQ(ReadAll(dir / name), "picture") << name;
    }
    EXPECT_EQ(ReadAll(outside), "keep me");
    EXPECT_EQ(Names(dir / "elsewhere"), std::set<std::string>{"precious.txt"});
}

struct FailedWrite {
    std::string name;
    std::string target;  // relative to the scratch folder
    std::string reason;  // what the error must say
    bool limited;        // written under a file-size limit smaller than the bytes
};

void PrintTo(const FailedWrite& failure, std::ostream* out) { *out << failure.name; }

class FailedWrites : public AtomicFile, public ::testing::WithParamInterface<FailedWrite> {};

// The target keeps what it held, no temporary file is left, and the error names the file and
// the reason.
TEST_P(FailedWrites, LeaveTheOldTargetAndNoTemporaryFile) {
    constexpr rlim_t kLimit = 4096;
    const FailedWrite& failure = GetParam();
    const fs::path target = dir / failure.target;
    fs::create_directory(dir / "folder");
    std::ofstream(dir / "folder" / "inside") << "x";
    std::ofstream(dir / "old.png") << "old picture";
    const std::set<std::string> before = Names(dir);
    const std::string bytes = Pattern(8 * kLimit);
    try {
        std::optional<test::FileSizeLimit> limit;
        if (failure.limited) limit.emplace(kLimit);
        WriteText(target, bytes);
        FAIL() << "no error";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.fileName(), target.string());
        EXPECT_EQ(e.reason(), failure.reason);
        EXPECT_EQ(std::string(e.what()), "cannot write " + target.string() + ": " + failure.reason);
    }
    EXPECT_EQ(Names(dir), before);
    EXPECT_EQ(ReadAll(dir / "old.png"), "old picture");
    EXPECT_EQ(Names(dir / "folder"), std::set<std::string>{"inside"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWrites,
    ::testing::Values(FailedWrite{"FileSizeLimit", "old.png", "File too large", true},
                      FailedWrite{"TargetIsAFolder", "folder", "Is a directory", false},
                      FailedWrite{"MissingFolder", "gone/new.png", "No such file or directory", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kensa
