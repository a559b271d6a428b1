#pragma once
// The loop both commands share: each picture's line, then its annotated picture.
#include <QImage>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/AnnotationFolder.h"
#include "cli/Arguments.h"
#include "results/JsonLine.h"

namespace kensa::cli {

// What checking one picture gives.
struct PictureResult {
    JsonLine line;
    bool unread = false;                // the picture could not be checked
    bool rejected = false;              // NG, or a label not confirmed
    std::optional<QImage> annotation;   // its drawing, when it is to be saved
};

// Checks the pictures of `options` in order with `check`. Each picture's line is printed and
// flushed before its annotated picture (when `annotations` is given and the result has one)
// is written, so that a result is out before anything can go wrong with its side effects.
// An annotated picture that cannot be written is reported on standard error and by a line
// {"file": ..., "annotation_error": REASON} right after the picture's own; the batch goes
// on. Returns kExitFileError when a picture could not be checked or an annotated picture
// could not be written, else kExitRejected when a picture was NG, else kExitDone; throws
// OutputError, stopping the batch, at the first line that cannot be written.
int RunBatch(const SessionOptions& options, const AnnotationFolder* annotations, std::ostream& out,
             const std::function<PictureResult(const std::string& file)>& check);

}  // namespace kensa::cli
