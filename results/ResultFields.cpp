/*
 * Fills a JsonLine with the fields of an inspection, a barcode read or a set of slot results,
 * always adding keys in the same order so that lines of one kind share a layout.
 * AddSlotResultFields dispatches on the slot kind. It writes a single slot straight into the outer
 * line and several slots as nested objects under "slots". Inspection values appear only when a
 * pattern was found, otherwise the same keys hold null. The refined pose is appended only when the
 * report carries one.
 */
#include "results/ResultFields.h"

#include <algorithm>
#include <span>
#include <string>

#include <kensa/Errors.h>

#include "results/SecondsText.h"
#include "operator/PoseText.h"

namespace kensa {

namespace {

// Any other verdict, such as NotJudged, is shown as "none".
const char* ResultName(Verdict verdict) {
    if (verdict == Verdict::Ok) return "OK";
    if (verdict == Verdict::Ng) return "NG";
    return "none";
}

void AddValues(JsonLine& line, const InspectionReport& report) {
    // A pattern that was found but demoted to NG by the judgement threshold still has its values
    // written. A search that found nothing writes the same keys as null, so the field order stays
    // the same.
    if (report.verdict != Verdict::Ok && !report.belowJudgement) {
        line.Null("judgement").Null("quality").Null("tilt_deg").Null("takt_s");
        line.Null("outline").Null("centre");
        return;
    }
    // The window's values; the takt time is this command's own, finer reading.
    const std::span<const int32_t> dt(report.results);
    line.Integer("judgement", report.judgement).Integer("quality", report.quality);
    line.Number("tilt_deg", report.tiltText).Number("takt_s", SecondsText(report.takt));
    // "outline" takes eight values from kResultFirstCorner as four [x, y] pairs, and "centre"
    // takes the two from kResultCentreX, so report.results must reach that far.
    line.Points("outline", dt.subspan(kResultFirstCorner, 8)).Integers("centre", dt.subspan(kResultCentreX, 2));
}

// The sub-pixel pose after an OK result, at the end of the line so that every other field
// keeps its place; nothing when there is nothing to refine.
void AddRefinedPose(JsonLine& line, const InspectionReport& report) {
    if (!report.refined) return;
    const RefinedPose& pose = *report.refined;
    // Position and tilt are rounded to kPoseDecimals, correlation to kCorrelationDecimals. Number
    // then parses each text and writes it as the shortest double.
    const std::string centre[] = {DecimalText(pose.x, kPoseDecimals),
                                  DecimalText(pose.y, kPoseDecimals)};
    line.Numbers("centre_refined", centre);
    line.Number("tilt_refined_deg", DecimalText(pose.tiltDeg, kPoseDecimals));
    line.Number("correlation_refined", DecimalText(pose.correlation, kCorrelationDecimals));
}

}  // namespace

void AddInspectionFields(JsonLine& line, const InspectionReport& report) {
    // JsonLine keeps insertion order, so this call order fixes the order of the fields: result,
    // values, intDt, refined pose.
    line.String("result", ResultName(report.verdict));
    AddValues(line, report);
    line.Integers("intDt", report.results);
    AddRefinedPose(line, report);
}

void AddBarcodeFields(JsonLine& line, const BarcodeReport& report) {
    // The throw comes before any field is added, so the line is left unchanged.
    if (report.verdict == Verdict::NotJudged) throw Error("the barcode decoder was not prepared by the registration");
    line.String("result", report.verdict == Verdict::Ok ? "OK" : "NG");
    line.String("text", report.text).Strings("lines", report.lineTexts);
    line.Integers("intDt", report.results);
}

bool AllSlotsOk(const std::vector<SlotResult>& results) {
    return std::all_of(results.begin(), results.end(), [](const SlotResult& r) { return r.ok(); });
}

void AddSlotResultFields(JsonLine& line, const std::vector<SlotResult>& results) {
    // With exactly one slot, "slot" and "kind" are not written. An empty vector takes the other
    // path, and because all_of over nothing is true it gives "result": "OK" with an empty "slots"
    // list.
    if (results.size() == 1) {
        const SlotResult& only = results.front();
        if (only.kind == SlotKind::Pattern)
            AddInspectionFields(line, only.inspection);
        else
            AddBarcodeFields(line, only.barcode);
        return;
    }
    line.String("result", AllSlotsOk(results) ? "OK" : "NG");
    std::vector<JsonLine> slotLines;
    for (const SlotResult& result : results) {
        JsonLine& slot = slotLines.emplace_back();
        // Each nested object starts with its slot number and kind, then gets the same fields that
        // a single slot would put in the outer line.
        slot.Integer("slot", result.slot).String("kind", result.kind == SlotKind::Pattern ? "pattern" : "barcode");
        if (result.kind == SlotKind::Pattern)
            AddInspectionFields(slot, result.inspection);
        else
            AddBarcodeFields(slot, result.barcode);
    }
    line.Objects("slots", slotLines);
}

}  // namespace kensa
