// Fuzz target: kensa-cli's argument handling, in process. The input is the argument list (the
// program name left out), arguments separated by NUL bytes. It is parsed as kensa-cli parses
// it, and a command that parses is run as kensa-cli runs it, with at most two pictures.
//
// File names are kept inside a scratch folder holding a few pictures made at start-up
// (ref.bmp 320 x 240, big.bmp 400 x 300, other.png 320 x 240, junk.bmp not a picture): a name
// is looked up there, with any '/' replaced by '_', so that no input reaches other files; the
// folder of --annotate is a folder of its own there. The pictures an inspect command checks
// are never found, so that each run stops after the registration: a whole-window search takes
// seconds under the sanitizers, and the engine target fuzzes the inspection itself.
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

#include <kensa/Errors.h>
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/HelpText.h"
#include "cli/Output.h"

namespace {

namespace fs = std::filesystem;
using namespace kensa::cli;

constexpr size_t kMaxPicturesRun = 2;
const std::string kAbsentPrefix = "absent-";
const std::string kAnnotationFolder = "annotated";

void Require(bool property) {
    if (!property) std::abort();
}

QImage Texture(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = (x * 7 + y * 13 + ((x / 9) ^ (y / 7)) * seed) & 0xFF;
            image.setPixel(x, y, qRgb(v, v, 255 - v));
        }
    return image;
}

// The scratch folder with its pictures; never destroyed, removed at exit.
const fs::path& ScratchFolder() {
    static const fs::path* const folder = [] {
        auto* path = new fs::path(fs::temp_directory_path() /
                                  ("kensa-fuzz-cli-" + std::to_string(getpid())));
        fs::create_directories(*path);
        Texture(320, 240, 3).save(QString::fromStdString((*path / "ref.bmp").string()), "BMP");
        Texture(400, 300, 5).save(QString::fromStdString((*path / "big.bmp").string()), "BMP");
        Texture(320, 240, 11).save(QString::fromStdString((*path / "other.png").string()), "PNG");
        std::ofstream(*path / "junk.bmp") << "BM not a picture";
        fs::create_directories(*path / kAnnotationFolder);
        std::atexit([] { fs::remove_all(ScratchFolder()); });
        return path;
    }();
    return *folder;
}

std::string InScratch(std::string name) {
    for (char& c : name)
        if (c == '/') c = '_';
    return (ScratchFolder() / name).string();
}

void KeepInScratch(SessionOptions& options, bool readPictures) {
    options.reference = InScratch(options.reference);
    // Annotated pictures go to a folder of their own, where they cannot replace the inputs.
    if (!options.annotate.empty()) options.annotate = InScratch(kAnnotationFolder);
    for (std::string& picture : options.pictures)
        picture = InScratch(readPictures ? picture : kAbsentPrefix + picture);
}

std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    if (size == 0) args.clear();
    return args;
}

// As kensa-cli's main runs a parsed command: its exit status.
// `lines` is how many JSON lines the command prints for its options.
template <typename Options, typename Run>
int RunCommand(Options options, Run run, bool readPictures, size_t lines) {
    KeepInScratch(options, readPictures);
    std::ostringstream out;
    int status = 0;
    try {
        status = run(options, out);
        Require(status == kExitDone || status == kExitFileError || status == kExitRejected);
    } catch (const UsageError&) {
        return kExitUsage;
    } catch (const kensa::Error&) {
        return kExitFileError;  // PictureError and a refused registration included
    }
    const std::string text = out.str();
    Require(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) == lines);
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScratchFolder();
    Command command;
    try {
        command = ParseArguments(Arguments(data, size));
    } catch (const UsageError& e) {
        Require(*e.what() != '\0');
        return 0;
    }
    if (std::holds_alternative<HelpRequest>(command)) {
        Require(!HelpText().empty());
        return 0;
    }
    if (std::holds_alternative<VersionRequest>(command)) return 0;
    // One JSON line per picture; calibrate prints one object for all its pictures.
    if (const auto* inspect = std::get_if<InspectOptions>(&command)) {
        if (inspect->pictures.size() <= kMaxPicturesRun)
            RunCommand(*inspect, RunInspect, false, inspect->pictures.size());
    } else if (const auto* barcode = std::get_if<BarcodeOptions>(&command)) {
        if (barcode->pictures.size() <= kMaxPicturesRun)
            RunCommand(*barcode, RunBarcode, true, barcode->pictures.size());
    } else if (const auto* calibrate = std::get_if<CalibrateOptions>(&command)) {
        if (calibrate->pictures.size() + calibrate->bad.size() <= 1) {
            CalibrateOptions options = *calibrate;
            for (std::string& bad : options.bad) bad = InScratch(kAbsentPrefix + bad);
            RunCommand(options, RunCalibrate, false, 1);
        }
    }
    return 0;
}
