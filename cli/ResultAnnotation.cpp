/*
 * Turns an inspection or barcode result into an Annotation: outline points, banner text and
 * colour, built from the constants above.
 */
#include "cli/ResultAnnotation.h"

#include <algorithm>


namespace kensa::cli {

namespace {

// The window's banner texts and colours.
const std::string kOkPrefix = "OK  ";
const std::string kNg = "NG";
const std::string kNgPrefix = kNg + "  ";  // a barcode verdict is followed by its text
const std::string kNotJudged = "判定なし";
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

}  // namespace

Annotation InspectionAnnotation(const InspectionReport& report) {
    if (report.verdict == Verdict::Ng) return {{}, kNg, kRed};
    // A verdict that is neither Ng nor Ok gets no outline and a white banner.
    if (report.verdict != Verdict::Ok) return {{}, kNotJudged, kWhite};
    return {{report.outline.begin(), report.outline.end()}, kOkPrefix + report.line, kLime};
}

Annotation BarcodeAnnotation(const Rect& region, const std::string& text, bool confirmed) {
    // The rectangle's corners are listed clockwise from top-left so that they trace its outline.
    const std::vector<Point> corners{
        {region.Left, region.Top}, {region.Right, region.Top}, {region.Right, region.Bottom}, {region.Left, region.Bottom}};
    return {corners, (confirmed ? kOkPrefix : kNgPrefix) + text, confirmed ? kLime : kRed};
}

}  // namespace kensa::cli
