#pragma once
// The batch of tests/data/batch: its runs, their golden output and how lines are compared.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace kensa::test {

extern const std::filesystem::path kBatch;

struct BatchRun {
    std::string name;
    std::vector<std::string> args;  // the command first
};

inline void PrintTo(const BatchRun& run, std::ostream* out) { *out << run.name; }

// runs.txt: "NAME ARG..." per line; blank lines and lines starting with '#' are skipped.
std::vector<BatchRun> ReadRuns();
std::string ReadGolden(const std::string& name);

// The takt time is measured, so its value (a number; null stays) is the one thing not compared.
std::string MaskTakt(const std::string& text);
// The refined pose that OK lines end with came after the golden lines were recorded; every
// field before it must be as recorded.
std::string DropRefinedPose(const std::string& text);
// 1 for a picture that could not be read, else 3 for an NG, else 0.
int ExpectedExitCode(const std::string& golden);
std::vector<std::string> Lines(const std::string& text);

}  // namespace kensa::test
