/*
 * Reads the batch runs and their golden outputs from the test data folder, and rewrites CLI output
 * so it can be compared line by line with them. ReadRuns and ReadGolden load the inputs. MaskTakt
 * and DropRefinedPose edit the text with regular expressions before Lines splits it, and
 * ExpectedExitCode derives from a golden text the status its run must end with.
 */
#include "GoldenRuns.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace kensa::test {

const std::filesystem::path kBatch = std::filesystem::path(KENSA_TEST_DATA) / "batch";

std::vector<BatchRun> ReadRuns() {
    std::ifstream in(kBatch / "runs.txt");
    std::vector<BatchRun> runs;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        BatchRun run;
        // A blank line yields no first word and is skipped; a first word starting with '#' marks a
        // comment line.
        if (!(words >> run.name) || run.name.front() == '#') continue;
        for (std::string arg; words >> arg;) run.args.push_back(arg);
        runs.push_back(std::move(run));
    }
    return runs;
}

std::string ReadGolden(const std::string& name) {
    // A missing golden file leaves the stream empty, so the result is "", which callers assert
    // against.
    std::ifstream in(kBatch / "golden" / (name + ".jsonl"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string MaskTakt(const std::string& text) {
    static const std::regex kTakt(R"("takt_s": -?[0-9][0-9.eE+-]*)");
    return std::regex_replace(text, kTakt, R"("takt_s": T)");
}

std::string DropRefinedPose(const std::string& text) {
    static const std::regex kRefined(R"(, "centre_refined": \[[^\]]*\], "tilt_refined_deg": )"
                                     R"([^,]*, "correlation_refined": [^}]*\})");
    // The pattern matches only those three fields in that order up to the closing brace, so any
    // other layout is left unchanged.
    return std::regex_replace(text, kRefined, "}");
}

namespace {

bool HasErrorLine(const std::string& text) { return text.find("\"error\": ") != std::string::npos; }
bool HasRejection(const std::string& text) {
    return text.find("\"result\": \"NG\"") != std::string::npos || text.find("\"result\": \"none\"") != std::string::npos;
}

}  // namespace

int ExpectedExitCode(const std::string& golden) {
    // An error line outranks any NG or none result.
    if (HasErrorLine(golden)) return 1;
    return HasRejection(golden) ? 3 : 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace kensa::test
