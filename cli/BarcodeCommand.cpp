/*
 * Runs the barcode command: registers the read's settings once on the session's station, then
 * reads each picture's barcode and adds the report's fields to the picture's JSON line. When an
 * annotation folder is given, the read text and verdict are drawn onto the reference window.
 * RunBatch carries each result to the output and the folder.
 */
#include <span>

#include <kensa/Errors.h>
#include "cli/AnnotationFolder.h"
#include "cli/Batch.h"
#include "cli/Commands.h"
#include "results/ResultFields.h"
#include "results/JsonLine.h"
#include "cli/ResultAnnotation.h"
#include "cli/Session.h"

namespace kensa::cli {

namespace {

PictureResult ReadOne(Session& session, const std::string& file, bool annotate) {
    PictureResult result = session.BeginResult(file);
    // A picture that could not be read returns at once with only what BeginResult wrote, without a
    // read or a verdict.
    if (result.unread) return result;
    JsonLine& line = result.line;
    const BarcodeReport report = session.Station().ReadBarcode();
    AddBarcodeFields(line, report);
    const bool confirmed = report.verdict == Verdict::Ok;
    // Any verdict other than Ok counts as a rejection in the batch's exit status.
    result.rejected = !confirmed;
    if (annotate) {
        const Annotation drawn = BarcodeAnnotation(session.Station().InspectionFrame(), report.text, confirmed);
        result.annotation = DrawAnnotation(session.Station().ReferenceWindowPicture(), drawn);
    }
    return result;
}

}  // namespace

BarcodeSettings SettingsOf(const BarcodeOptions& options) {
    BarcodeSettings settings;
    const BoundRect& region = options.region;
    settings.region = Rect{region.X1, region.Y1, region.X2, region.Y2};
    settings.expected = options.expect;
    settings.scanLines = options.lines;
    settings.grayConversion = options.gray;
    settings.smoothing = options.soft;
    settings.separabilityPercent = options.separability;
    return settings;
}

int RunBarcode(const BarcodeOptions& options, std::ostream& out) {
    // The folder is opened before the Session, so PrepareAnnotationDrawing sets up Qt before any
    // picture is read, and an unusable folder is refused before any work starts.
    const auto annotations = OpenAnnotationFolder(options);
    Session session(options);
    session.Station().RegisterBarcode(SettingsOf(options));
    return RunBatch(options, annotations.get(), out, [&](const std::string& file) {
        return ReadOne(session, file, annotations != nullptr);
    });
}

}  // namespace kensa::cli
