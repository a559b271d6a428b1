#include <span>

#include "bitmap/Errors.h"
#include "cli/AnnotationFolder.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"
#include "cli/ResultAnnotation.h"
#include "cli/Session.h"
#include "cli/TimedInspection.h"
#include "imaging/OperatorLogic.h"
#include "imaging/PoseRefinement.h"

namespace kensa::cli {

namespace {

constexpr int32_t kFound = 1;
constexpr int32_t kNotFound = 2;
// Decimals of the refined pose: thousandths of a pixel and of a degree; the correlation on the
// engine's scale of 1 / 100000.
constexpr int kPoseDecimals = 3;
constexpr int kCorrelationDecimals = 5;

// The frame drag as the window applies it (or the corners as given); refuses a frame that does
// not fit.
void DrawFrame(const InspectOptions& options) {
    const TPoint release =
        options.limitDrag ? LimitFramePoint(options.press, options.release) : options.release;
    SetInspectFrame(options.press, release);
    if (Session::WorkingRecord().rctSearch != TBoundRect{}) return;
    const std::string what = options.limitDrag ? "--frame: the frame dragged from "
                                               : "--frame-corners: the frame from ";
    throw UsageError(what + PointText(options.press) + " to " + PointText(options.release) +
                     " does not fit the 320 x 240 window once squared up");
}

const char* ResultName(int32_t code) {
    if (code == kFound) return "OK";
    if (code == kNotFound) return "NG";
    return "none";
}

void AddValues(JsonLine& line, const TImageData& record, const TimedInspection& run) {
    if (run.code != kFound) {
        line.Null("judgement").Null("quality").Null("tilt_deg").Null("takt_s");
        line.Null("outline").Null("centre");
        return;
    }
    // The window's values from intDt; the takt time is this command's own, finer reading.
    const InspectionResult result = ComputeInspectionResult(record, 0, 0);
    const std::span<const int32_t> dt(record.intDt);
    line.Integer("judgement", result.judgement).Integer("quality", result.quality);
    line.Number("tilt_deg", result.tiltText).Number("takt_s", SecondsText(run.takt));
    line.Points("outline", dt.subspan(8, 8)).Integers("centre", dt.subspan(16, 2));
}

// The sub-pixel pose after an OK result, at the end of the line so that every other field
// keeps its place; nothing when there is nothing to refine.
void AddRefinedPose(JsonLine& line, const TimedInspection& run) {
    if (run.code != kFound) return;
    const TImgPrcData& slot = *WorkingSlot();
    const RefinedPose pose = RefinePose(imgGray, slot, slot.rcdIdat.rctSize);
    if (!pose.valid) return;
    const std::string centre[] = {DecimalText(pose.x, kPoseDecimals),
                                  DecimalText(pose.y, kPoseDecimals)};
    line.Numbers("centre_refined", centre);
    line.Number("tilt_refined_deg", DecimalText(pose.tiltDeg, kPoseDecimals));
    line.Number("correlation_refined", DecimalText(pose.correlation, kCorrelationDecimals));
}

std::string InspectOne(Session& session, const std::string& file, const std::string& quality,
                       bool& failed, const AnnotationFolder* annotations, size_t index) {
    JsonLine line;
    line.String("file", file);
    if (const auto error = session.LoadPicture(file)) {
        failed = true;
        return line.String("error", *error).Text();
    }
    const TimedInspection run = RunTimedInspection(session.Engine(), quality);
    const TImageData& record = Session::WorkingRecord();
    if (annotations) {
        const Annotation drawn = InspectionAnnotation(record, run.code, run.takt);
        failed |= !annotations->Save(index, DrawAnnotation(bmpWork, drawn));
    }
    line.String("result", ResultName(run.code));
    AddValues(line, record, run);
    line.Integers("intDt", record.intDt);
    AddRefinedPose(line, run);
    session.Engine().DataInit();
    return line.Text();
}

}  // namespace

int RunInspect(const InspectOptions& options, std::ostream& out) {
    const auto annotations = OpenAnnotationFolder(options);
    Session session(options);
    DrawFrame(options);
    RegisterWorkingSlot(session.Engine(), options.reference);
    bool failed = false;
    for (size_t i = 0; i < options.pictures.size(); ++i)
        out << InspectOne(session, options.pictures[i], options.quality, failed, annotations.get(), i)
            << std::endl;
    return failed ? 1 : 0;
}

}  // namespace kensa::cli
