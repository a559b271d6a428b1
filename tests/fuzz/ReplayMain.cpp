// Replays fuzzer inputs through a fuzz target without libFuzzer, so that any compiler can run
// the committed corpus and every past crash as a regression test:
//   <target>_replay PATH...
// Each PATH is a file or a folder whose files are replayed in name order; a folder that does not
// exist holds no inputs. A crash or sanitizer report ends the run; otherwise it exits 0 after
// printing how many inputs it replayed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> InputsUnder(const fs::path& path) {
    if (fs::is_regular_file(path)) return {path};
    std::vector<fs::path> files;
    if (!fs::is_directory(path)) return files;
    for (const auto& entry : fs::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void Replay(const fs::path& file) {
    const std::vector<uint8_t> bytes = ReadBytes(file);
    // An empty vector's data() may be null; the fuzzer always passes a valid pointer.
    static const uint8_t kNothing = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " PATH...\n";
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> inputs = InputsUnder(argv[i]);
        for (const fs::path& file : inputs) {
            std::cout << "replaying " << file.filename().string() << std::endl;
            Replay(file);
        }
        std::cout << "replayed " << inputs.size() << " inputs from " << argv[i] << std::endl;
    }
    return 0;
}
