// Every pixel of an accepted picture comes from its file or from a stated rule: read in child
// processes whose allocator fills fresh and freed memory with different bytes, and after other
// pictures, each file gives the same pixels (or the same refusal) every time.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "TestFiles.h"

// The environment is copied from here into each child process.
extern char** environ;

namespace kensa {
namespace {

using testing_files::GifFile;
using testing_files::kBmpRle4;
using testing_files::kBmpRle8;
using testing_files::PaletteBmpFile;
using testing_files::ScratchFolder;
using testing_files::WriteBytes;

const std::filesystem::path kData = KENSA_TEST_DATA;
constexpr const char* kChecksumProgram = KENSA_PICTURE_CHECKSUMS;

constexpr int kNoFill = 0;  // MALLOC_PERTURB_=0 leaves the allocator as it is
// Three distinct bytes, so memory that a reader leaves unset would differ from one run to the
// next.
constexpr int kFills[] = {0x55, 0xAA, 0xFF};

// Helper scripts and notes are left out; sorting gives a stable order, because directory iteration
// order is unspecified.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".sh" &&
            entry.path().extension() != ".md")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// A 40 x 20 run-length picture that skips pixels in every way: each row ends early, a delta
// jumps over part of a row and the next, and the bitmap ends before its last rows.
std::vector<uint8_t> SkippingRunLengths(uint32_t compression) {
    constexpr int kWidth = 40;
    constexpr int kHeight = 20;
    std::vector<uint8_t> codes;
    for (int row = 0; row < kHeight - 5; ++row) {
        // Each row is a run of 3 + row pixels of the value 0x12; the longest, 17 pixels in row 14,
        // still ends well before the 40-pixel width.
        codes.insert(codes.end(), {static_cast<uint8_t>(3 + row), static_cast<uint8_t>(0x12)});
        // Delta escape: move 10 pixels right and 2 rows down.
        if (row == 6) codes.insert(codes.end(), {0, 2, 10, 2});  // delta
        codes.insert(codes.end(), {0, 0});                       // end of line
    }
    // After 15 coded rows the bitmap ends, leaving its last rows unset.
    codes.insert(codes.end(), {0, 1});  // end of bitmap
    const uint16_t bitCount = compression == kBmpRle8 ? 8 : 4;
    // Every palette entry holds one colour, so any difference between runs lies in pixels that the
    // codes never set.
    const std::vector<uint32_t> palette(bitCount == 8 ? 256 : 16, 0x336699);
    return PaletteBmpFile(kWidth, kHeight, bitCount, compression, palette, codes);
}

std::vector<uint8_t> CutShort(const char* format) {
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 50));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    // Only the first half of the encoded bytes is kept, rounded down.
    const QByteArray half = buffer.data().left(buffer.data().size() / 2);
    return std::vector<uint8_t>(half.begin(), half.end());
}

std::vector<std::string> CraftedFiles(const ScratchFolder& folder) {
    // The 64 x 4 GIF needs 256 indices, all set to entry 1.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"skipping8.bmp", SkippingRunLengths(kBmpRle8)},
        {"skipping4.bmp", SkippingRunLengths(kBmpRle4)},
        {"cut.jpg", CutShort("JPEG")},
        {"cut.png", CutShort("PNG")},
        {"plain.gif", GifFile(64, 4, {0x102030, 0x405060}, std::vector<uint8_t>(256, 1))},
    };
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        WriteBytes(folder.File(name), bytes);
        names.push_back(folder.File(name));
    }
    return names;
}

// Copies the parent environment, replaces MALLOC_PERTURB_ with the fill, and keeps the parent's
// ASAN_OPTIONS while adding the fill options to them.
std::vector<std::string> Environment(int fill) {
    std::vector<std::string> environment;
    std::string asanOptions;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // rfind with position 0 is a prefix test.
        if (variable.rfind("ASAN_OPTIONS=", 0) == 0)
            asanOptions = variable.substr(variable.find('=') + 1) + ":";
        else if (variable.rfind("MALLOC_PERTURB_=", 0) != 0)
            environment.push_back(variable);
    }
    environment.push_back("MALLOC_PERTURB_=" + std::to_string(fill));
    // AddressSanitizer's allocator does not look at MALLOC_PERTURB_; it has its own fill byte.
    if (fill != kNoFill)
        asanOptions += "malloc_fill_byte=" + std::to_string(fill) + ":max_malloc_fill_size=" +
                       std::to_string(1 << 30);
    // With kNoFill this passes the parent's options unchanged apart from a trailing colon, or an
    // empty value.
    environment.push_back("ASAN_OPTIONS=" + asanOptions);
    return environment;
}

// The pointers refer to the strings' own buffers, so they are valid only while the strings live
// unchanged; the null entry ends the list, as posix_spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The checksum program's lines for `files`, read in that order, keyed by file.
std::map<std::string, std::string> ChecksumsInChild(const std::vector<std::string>& files,
                                                    int fill, const std::string& output) {
    std::vector<std::string> arguments = {kChecksumProgram};
    arguments.insert(arguments.end(), files.begin(), files.end());
    std::vector<std::string> environment = Environment(fill);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output, descriptor 1, goes to the output file, truncated first.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    // The temporaries returned by Pointers live until the end of the full expression, which covers
    // the call.
    const int spawned = posix_spawn(&child, kChecksumProgram, &actions, nullptr,
                                    Pointers(arguments).data(), Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << kChecksumProgram;
    if (spawned != 0) return {};
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    std::map<std::string, std::string> lines;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);)
        lines[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    return lines;
}

TEST(ReadDeterminism, EveryFileGivesTheSamePixelsWhateverTheHeapHeld) {
    ScratchFolder folder;
    const std::vector<std::string> good = FilesIn(kData / "bmpsuite" / "g");
    std::vector<std::string> files = good;
    for (const auto& more : {FilesIn(kData / "bmpsuite" / "q"), FilesIn(kData / "pictures"),
                             CraftedFiles(folder)})
        files.insert(files.end(), more.begin(), more.end());

    const auto reference = ChecksumsInChild(files, kNoFill, folder.File("reference.txt"));
    // One line per file; a file missing from the output or a duplicated name shrinks the map.
    ASSERT_EQ(reference.size(), files.size());
    for (const std::string& file : good)
        EXPECT_EQ(reference.at(file).find("refused"), std::string::npos) << file;
    // The skipping run-length files must be accepted, so the pixels they skip are actually
    // produced.
    for (const char* skipping : {"skipping8.bmp", "skipping4.bmp"})
        EXPECT_EQ(reference.at(folder.File(skipping)).find("refused"), std::string::npos);

    // Each fill byte must reproduce the reference exactly, refusals included.
    for (const int fill : kFills)
        EXPECT_EQ(ChecksumsInChild(files, fill, folder.File("filled.txt")), reference)
            << "fill byte " << fill;
    const std::vector<std::string> reversed(files.rbegin(), files.rend());
    // Reading in reverse order checks that no state is carried over from the pictures read before.
    EXPECT_EQ(ChecksumsInChild(reversed, kFills[0], folder.File("reversed.txt")), reference);
}

}  // namespace
}  // namespace kensa
