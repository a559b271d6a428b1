#pragma once
// The folder of --annotate: one PNG for each picture checked, named after the picture.
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "cli/Arguments.h"

namespace kensa::cli {

class AnnotationFolder {
public:
    // Checks that `folder` is a folder in which files can be made (UsageError otherwise) and
    // names the PNG of each picture of `options`: its file name with ".png" in place of its
    // extension. A name that an earlier picture of the run took, or that is one of the run's
    // own files (the reference, a picture), gets "-2", "-3", ... before ".png" instead.
    AnnotationFolder(const std::string& folder, const SessionOptions& options);

    // The PNG of picture `index` of the options.
    const std::string& PathOf(size_t index) const { return paths_.at(index); }
    // Writes `image` as the PNG of picture `index`, whole or not at all (WriteFileAtomically:
    // a symbolic link of that name is replaced, not followed). Throws WriteError when it
    // cannot.
    void Save(size_t index, const QImage& image) const;

private:
    std::vector<std::string> paths_;
};

// The folder of options.annotate; none when no --annotate was given.
std::unique_ptr<AnnotationFolder> OpenAnnotationFolder(const SessionOptions& options);

}  // namespace kensa::cli
