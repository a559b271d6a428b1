#include "cli/AnnotationFolder.h"

#include <unistd.h>

#include <QBuffer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <set>

#include "cli/Annotation.h"
#include "files/AtomicFile.h"

namespace kensa::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kExtension = ".png";
constexpr const char* kUnnamed = "picture";  // for a picture whose path ends in a folder

// Making a file (and removing it again) is the one sure test: the permission bits do not
// bind root, and a read-only file system refuses what they allow.
void RequireWritableFolder(const std::string& folder) {
    const std::string prefix = "--annotate: ";
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) throw UsageError(prefix + "the folder '" + folder + "' does not exist");
    if (!fs::is_directory(status)) throw UsageError(prefix + "'" + folder + "' is not a folder");
    std::string probe = (fs::path(folder) / ".kensa-cli-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        throw UsageError(prefix + "cannot write into the folder '" + folder + "': " +
                         std::strerror(errno));
    close(fd);
    unlink(probe.c_str());
}

bool SameFile(const fs::path& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// Names taken so far in the run, and the run's own files, which are never written over.
class NamePicker {
public:
    NamePicker(fs::path folder, const SessionOptions& options) : folder_(std::move(folder)) {
        inputs_ = options.pictures;
        inputs_.push_back(options.reference);
    }

    fs::path Pick(const std::string& picture) {
        std::string stem = fs::path(picture).stem().string();
        if (stem.empty()) stem = kUnnamed;
        fs::path path = folder_ / (stem + kExtension);
        for (int suffix = 2; Taken(path); ++suffix)
            path = folder_ / (stem + "-" + std::to_string(suffix) + kExtension);
        taken_.insert(path.filename().string());
        return path;
    }

private:
    bool Taken(const fs::path& path) const {
        return taken_.contains(path.filename().string()) ||
               std::any_of(inputs_.begin(), inputs_.end(),
                           [&](const std::string& input) { return SameFile(path, input); });
    }

    fs::path folder_;
    std::vector<std::string> inputs_;
    std::set<std::string> taken_;
};

}  // namespace

AnnotationFolder::AnnotationFolder(const std::string& folder, const SessionOptions& options) {
    RequireWritableFolder(folder);
    PrepareAnnotationDrawing();
    NamePicker names(folder, options);
    for (const std::string& picture : options.pictures) paths_.push_back(names.Pick(picture).string());
}

// The PNG is made in memory and written under the path's own bytes: a QString would turn a
// file name that is not valid UTF-8 into another name.
void AnnotationFolder::Save(size_t index, const QImage& image) const {
    const std::string& path = PathOf(index);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw WriteError(path, "the PNG could not be made");
    WriteFileAtomically(path, std::as_bytes(std::span(png.constData(), static_cast<size_t>(png.size()))));
}

std::unique_ptr<AnnotationFolder> OpenAnnotationFolder(const SessionOptions& options) {
    if (options.annotate.empty()) return nullptr;
    return std::make_unique<AnnotationFolder>(options.annotate, options);
}

}  // namespace kensa::cli
