#include "cli/Batch.h"

#include "cli/Output.h"
#include "files/AtomicFile.h"

namespace kensa::cli {

namespace {

// Returns false, after saying so on standard error and in a line of its own, when the
// annotated picture could not be written.
bool SaveAnnotation(const AnnotationFolder& annotations, size_t index, const QImage& image,
                    const std::string& file, std::ostream& out) {
    try {
        annotations.Save(index, image);
        return true;
    } catch (const WriteError& e) {
        ReportError(e.what());
        WriteLine(out, JsonLine().File(file).String("annotation_error", e.reason()).Text());
        return false;
    }
}

}  // namespace

int RunBatch(const SessionOptions& options, const AnnotationFolder* annotations, std::ostream& out,
             const std::function<PictureResult(const std::string& file)>& check) {
    BatchStatus status;
    for (size_t i = 0; i < options.pictures.size(); ++i) {
        const std::string& file = options.pictures[i];
        const PictureResult result = check(file);
        if (result.unread) status.FileFailed();
        if (result.rejected) status.Rejected();
        WriteLine(out, result.line.Text());
        if (annotations && result.annotation && !SaveAnnotation(*annotations, i, *result.annotation, file, out))
            status.FileFailed();
    }
    return status.ExitStatus();
}

}  // namespace kensa::cli
