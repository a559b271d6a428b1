#include <span>

#include <kensa/Errors.h>
#include "cli/AnnotationFolder.h"
#include "cli/Batch.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"
#include "cli/ResultAnnotation.h"
#include "cli/Session.h"
#include "cli/SecondsText.h"
#include "operator/PoseText.h"

namespace kensa::cli {

namespace {

// The frame drag as the window applies it (or the corners as given); refuses a frame that does
// not fit.
}  // namespace

void DrawFrame(Inspector& inspector, const InspectOptions& options) {
    const FrameCorner corner = options.limitDrag ? FrameCorner::Dragged : FrameCorner::AsGiven;
    try {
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
    DrawFrame(inspector, options);
    inspector.Register();
}

namespace {

const char* ResultName(Verdict verdict) {
    if (verdict == Verdict::Ok) return "OK";
    if (verdict == Verdict::Ng) return "NG";
    return "none";
}

void AddValues(JsonLine& line, const InspectionReport& report) {
    if (report.verdict != Verdict::Ok && !report.belowJudgement) {
        line.Null("judgement").Null("quality").Null("tilt_deg").Null("takt_s");
        line.Null("outline").Null("centre");
        return;
    }
    // The window's values; the takt time is this command's own, finer reading.
    const std::span<const int32_t> dt(report.results);
    line.Integer("judgement", report.judgement).Integer("quality", report.quality);
    line.Number("tilt_deg", report.tiltText).Number("takt_s", SecondsText(report.takt));
    line.Points("outline", dt.subspan(kResultFirstCorner, 8)).Integers("centre", dt.subspan(kResultCentreX, 2));
}

// The sub-pixel pose after an OK result, at the end of the line so that every other field
// keeps its place; nothing when there is nothing to refine.
void AddRefinedPose(JsonLine& line, const InspectionReport& report) {
    if (!report.refined) return;
    const RefinedPose& pose = *report.refined;
    const std::string centre[] = {DecimalText(pose.x, kPoseDecimals),
                                  DecimalText(pose.y, kPoseDecimals)};
    line.Numbers("centre_refined", centre);
    line.Number("tilt_refined_deg", DecimalText(pose.tiltDeg, kPoseDecimals));
    line.Number("correlation_refined", DecimalText(pose.correlation, kCorrelationDecimals));
}

PictureResult InspectOne(Session& session, const std::string& file, const InspectOptions& options,
                         bool annotate) {
    PictureResult result;
    JsonLine& line = result.line.File(file);
    if (const auto error = session.LoadPicture(file)) {
        result.unread = true;
        line.String("error", *error);
        return result;
    }
    const InspectionReport report = session.Station().Inspect(options.quality, options.judgement);
    result.rejected = report.verdict != Verdict::Ok;
    if (annotate)
        result.annotation = DrawAnnotation(session.Station().ReferenceWindowPicture(), InspectionAnnotation(report));
    line.String("result", ResultName(report.verdict));
    AddValues(line, report);
    line.Integers("intDt", report.results);
    AddRefinedPose(line, report);
    return result;
}

}  // namespace

int RunInspect(const InspectOptions& options, std::ostream& out) {
    const auto annotations = OpenAnnotationFolder(options);
    Session session(options);
    RegisterPattern(session.Station(), options);
    return RunBatch(options, annotations.get(), out, [&](const std::string& file) {
        return InspectOne(session, file, options, annotations != nullptr);
    });
}

}  // namespace kensa::cli
