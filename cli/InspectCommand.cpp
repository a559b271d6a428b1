/*
 * Runs the inspect command. RunInspect builds a Session, squares the frame and registers the
 * pattern on its inspector, then has RunBatch call InspectOne for each file. InspectOne starts the
 * picture's result with BeginResult and returns an unread picture as it stands. Otherwise it
 * inspects with the options' quality and judgement, marks the picture rejected unless the verdict
 * is Ok, may draw an annotation, and adds the report's fields.
 */
#include <span>

#include <kensa/Errors.h>
#include "cli/AnnotationFolder.h"
#include "cli/Batch.h"
#include "cli/Commands.h"
#include "results/JsonLine.h"
#include "cli/ResultAnnotation.h"
#include "results/ResultFields.h"
#include "cli/Session.h"

namespace kensa::cli {

// The frame drag as the window applies it (or the corners as given); refuses a frame that does
// not fit.
void DrawFrame(Inspector& inspector, const InspectOptions& options) {
    const FrameCorner corner = options.limitDrag ? FrameCorner::Dragged : FrameCorner::AsGiven;
    try {
        // The engine's own Error is replaced by a UsageError that names the option and both
        // points.
        inspector.SetInspectionFrame(options.press, options.release, corner);
        return;
    } catch (const Error&) {
        // said below in the option's own words
    }
    const std::string what = options.limitDrag ? "--frame: the frame dragged from "
                                               : "--frame-corners: the frame from ";
    throw UsageError(what + PointText(options.press) + " to " + PointText(options.release) +
                     " does not fit the 320 x 240 window once squared up");
}

void RegisterPattern(Inspector& inspector, const InspectOptions& options) {
    // Register needs the frame in place, so the frame is drawn first.
    DrawFrame(inspector, options);
    inspector.Register();
}

namespace {

PictureResult InspectOne(Session& session, const std::string& file, const InspectOptions& options,
                         bool annotate) {
    PictureResult result = session.BeginResult(file);
    // An unread picture keeps only the "error" field from BeginResult and is not inspected.
    if (result.unread) return result;
    JsonLine& line = result.line;
    const InspectionReport report = session.Station().Inspect(options.quality, options.judgement);
    // Ng and any other non-Ok verdict both count as rejected.
    result.rejected = report.verdict != Verdict::Ok;
    if (annotate)
        result.annotation = DrawAnnotation(session.Station().ReferenceWindowPicture(), InspectionAnnotation(report));
    AddInspectionFields(line, report);
    return result;
}

}  // namespace

int RunInspect(const InspectOptions& options, std::ostream& out) {
    const auto annotations = OpenAnnotationFolder(options);
    Session session(options);
    RegisterPattern(session.Station(), options);
    return RunBatch(options, annotations.get(), out, [&](const std::string& file) {
        // Annotations are drawn only when OpenAnnotationFolder returned a folder.
        return InspectOne(session, file, options, annotations != nullptr);
    });
}

}  // namespace kensa::cli
