// kensa-cli against hostile files and full disks: a symbolic link where an annotated picture
// goes, a file-size limit, standard output on a full device, file names that are not UTF-8
// and names with terminal control characters.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

namespace fs = std::filesystem;

const fs::path kBatch = fs::path(KENSA_TEST_DATA) / "batch";
const std::string kOutputFailure =
    "kensa-cli: cannot write the results to standard output: No space left on device\n";
constexpr int kExitFileError = 1;
constexpr int kExitOutputError = 4;

std::string Batch(const char* name) { return (kBatch / name).string(); }

std::vector<std::string> Inspect(const fs::path& folder, const std::vector<std::string>& pictures) {
    std::vector<std::string> args{"inspect",  "--reference", Batch("astro_ref.png"),
                                  "--window", "40,30",       "--frame",
                                  "100,80,180,120", "--annotate", folder.string()};
    args.insert(args.end(), pictures.begin(), pictures.end());
    return args;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Read by its bytes: a QString would not keep a name that is not UTF-8.
bool IsPng(const fs::path& file) {
    const std::string bytes = ReadAll(file);
    return !QImage::fromData(QByteArray::fromStdString(bytes), "PNG").isNull();
}

// The bytes that a "file" written with escapes stands for: \\ is a backslash, \xHH a byte.
std::string Unescaped(const std::string& file) {
    std::string bytes;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] != '\\') {
            bytes += file[i];
        } else if (file.at(i + 1) == '\\') {
            bytes += '\\';
            ++i;
        } else {
            EXPECT_EQ(file.at(i + 1), 'x') << file;
            bytes += static_cast<char>(std::stoi(file.substr(i + 2, 2), nullptr, 16));
            i += 3;
        }
    }
    return bytes;
}

class HostileFiles : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        out = dir / "out";
        fs::create_directory(out);
    }
    fs::path out;  // the --annotate folder, apart from the runner's own files
};

// A link where the PNG goes, to a file outside or to nothing: the link itself is replaced
// by the PNG, and what it points at is neither written nor made.
TEST_F(HostileFiles, AnnotationReplacesASymbolicLinkWithoutFollowingIt) {
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "precious.txt") << "keep me";
    fs::create_symlink(elsewhere / "precious.txt", out / "astro_turn6.png");
    fs::create_symlink(elsewhere / "new.png", out / "astro_brick.png");
    const CliOutput run = RunCli(Inspect(out, {Batch("astro_turn6.png"), Batch("astro_brick.png")}), dir);
    ASSERT_EQ(run.exitCode, 3) << "the brick is NG\n" << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    for (const char* name : {"astro_turn6.png", "astro_brick.png"}) {
        EXPECT_FALSE(fs::is_symlink(out / name)) << name;
        EXPECT_TRUE(IsPng(out / name)) << name;
    }
    EXPECT_EQ(ReadAll(elsewhere / "precious.txt"), "keep me");
    EXPECT_EQ(Names(elsewhere), std::set<std::string>{"precious.txt"});
}

// A file-size limit below a PNG's size stands for a full disk: each picture's line comes out,
// then a line with the write's failure; no PNG, whole or partial, and no temporary file is
// left; the batch goes on and ends with status 1.
TEST_F(HostileFiles, AFailedAnnotationIsReportedAfterItsLineAndTheBatchGoesOn) {
    constexpr rlim_t kLimit = 16 * 1024;  // the lines fit, a PNG of the window does not
    const std::vector<std::string> pictures{Batch("astro_turn6.png"), Batch("astro_brick.png"),
                                            Batch("camera_ref.png")};
    const CliOutput run = RunCli(Inspect(out, pictures), dir, CliSetting{{}, {}, kLimit});
    EXPECT_EQ(run.exitCode, kExitFileError) << run.err;
    ASSERT_EQ(run.lines.size(), 5u) << run.out;
    const char* results[] = {"\"OK\"", "\"NG\""};
    for (size_t i = 0; i < 2; ++i) {
        const std::string quoted = '"' + pictures[i] + '"';
        EXPECT_EQ(JsonField(run.lines[2 * i], "file"), quoted);
        EXPECT_EQ(JsonField(run.lines[2 * i], "result"), results[i]);
        EXPECT_EQ(run.lines[2 * i + 1],
                  "{\"file\": " + quoted + ", \"annotation_error\": \"File too large\"}");
        const std::string png = (out / fs::path(pictures[i]).filename()).string();
        EXPECT_NE(run.err.find("kensa-cli: cannot write " + png + ": File too large\n"),
                  std::string::npos) << run.err;
    }
    EXPECT_FALSE(JsonField(run.lines[4], "error").empty()) << "camera_ref.png has another size";
    EXPECT_TRUE(Names(out).empty());
}

struct FullOutput {
    std::string name;
    std::vector<std::string> args;  // "@OUT@" stands for the --annotate folder
};

void PrintTo(const FullOutput& run, std::ostream* out) { *out << run.name; }

class OutputOnAFullDevice : public HostileFiles, public ::testing::WithParamInterface<FullOutput> {};

// Nothing printed is lost unnoticed: the first line that cannot be written ends the run with
// status 4 and a message, before its picture's annotated picture is written.
TEST_P(OutputOnAFullDevice, EndsTheRunWithStatus4AndAMessage) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "@OUT@") arg = out.string();
    const CliOutput run = RunCli(args, dir, CliSetting{{}, "/dev/full", {}});
    EXPECT_EQ(run.exitCode, kExitOutputError);
    EXPECT_NE(run.err.find(kOutputFailure), std::string::npos) << run.err;
    EXPECT_TRUE(Names(out).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputOnAFullDevice,
    ::testing::Values(FullOutput{"Help", {"--help"}},
                      FullOutput{"Batch", Inspect("@OUT@", {Batch("astro_turn6.png"),
                                                            Batch("astro_brick.png")})}),
    [](const auto& info) { return info.param.name; });

// Two names that differ only in a byte that is not UTF-8 give two lines that tell them apart
// and lead back to the exact bytes, by "file_bytes" and by the escapes of "file"; their
// annotated pictures keep the names' bytes.
TEST_F(HostileFiles, NamesThatAreNotUtf8ReadBackExactly) {
    const std::vector<std::string> names{"part\xff.png", "part\xfe.png"};
    std::vector<std::string> pictures;
    for (const std::string& name : names) {
        fs::copy_file(kBatch / "astro_turn6.png", dir / name);
        pictures.push_back((dir / name).string());
    }
    const CliOutput run = RunCli(Inspect(out, pictures), dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const nlohmann::json line = nlohmann::json::parse(run.lines[i]);
        const std::string hex = line.at("file_bytes");
        EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString(), pictures[i]);
        EXPECT_EQ(Unescaped(line.at("file")), pictures[i]);
        EXPECT_EQ(line.at("result"), "OK");
        EXPECT_TRUE(IsPng(out / names[i])) << i;
    }
    EXPECT_NE(JsonField(run.lines[0], "file"), JsonField(run.lines[1], "file"));
}

struct ControlName {
    std::string name;
    std::vector<std::string> args;  // "@DIR@" stands for the scratch folder
    std::string shown;              // the name as the message shows it, "@DIR@" as in args
};

void PrintTo(const ControlName& name, std::ostream* out) { *out << name.name; }

const std::string kScratch = "@DIR@";

class ControlCharacters : public HostileFiles, public ::testing::WithParamInterface<ControlName> {};

// A name with an escape sequence in a message: the sequence is shown escaped, and no control
// character but the line breaks reaches standard error.
TEST_P(ControlCharacters, AreEscapedOnStandardError) {
    const auto inScratch = [&](std::string text) {
        if (const size_t at = text.find(kScratch); at != std::string::npos)
            text.replace(at, kScratch.size(), dir.string());
        return text;
    };
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) args.push_back(inScratch(arg));
    const CliOutput run = RunCli(args, dir);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(inScratch(GetParam().shown)), std::string::npos) << run.err;
    for (const char c : run.err)
        EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f))
            << static_cast<int>(c) << " in " << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlCharacters,
    ::testing::Values(
        ControlName{"Reference",
                    {"inspect", "--reference", "@DIR@/ref\x1b[2J.bmp", "--window", "0,0",
                     "--frame", "100,80,180,120", Batch("astro_ref.png")},
                    "cannot read the reference picture @DIR@/ref\\x1B[2J.bmp: "},
        ControlName{"AnnotateFolder",
                    {"inspect", "--reference", Batch("astro_ref.png"), "--window", "40,30",
                     "--frame", "100,80,180,120", "--annotate", "@DIR@/gone\x1b]0;owned\x07\n",
                     Batch("astro_ref.png")},
                    "gone\\x1B]0;owned\\x07\\x0A' does not exist"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kensa::test
