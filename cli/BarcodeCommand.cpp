#include <span>

#include "bitmap/Errors.h"
#include "cli/AnnotationFolder.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"
#include "cli/ResultAnnotation.h"
#include "cli/Session.h"

namespace kensa::cli {

namespace {

BarcodeSettings SettingsOf(const BarcodeOptions& options) {
    BarcodeSettings settings;
    settings.region = options.region;
    settings.expected = options.expect;
    settings.scanLines = options.lines;
    settings.grayConversion = options.gray;
    settings.smoothing = options.soft;
    settings.separabilityPercent = options.separability;
    return settings;
}

std::string ReadOne(Session& session, const std::string& file, bool& failed,
                    const AnnotationFolder* annotations, size_t index) {
    JsonLine line;
    line.String("file", file);
    if (const auto error = session.LoadPicture(file)) {
        failed = true;
        return line.String("error", *error).Text();
    }
    const BarcodeReport report = session.Station().ReadBarcode();
    if (report.code == kNothingRead) throw KensaError("the barcode decoder was not prepared by the registration");
    const bool confirmed = report.verdict == Verdict::Ok;
    if (annotations) {
        const Annotation drawn = BarcodeAnnotation(session.Station().WorkingRecord().inspectionFrame, report.text,
                                                   report.lineTexts, confirmed);
        failed |= !annotations->Save(index, DrawAnnotation(session.Station().Picture().work, drawn));
    }
    line.String("result", confirmed ? "OK" : "NG");
    line.String("text", report.text).Strings("lines", report.lineTexts);
    line.Integers("intDt", report.results);
    return line.Text();
}

}  // namespace

int RunBarcode(const BarcodeOptions& options, std::ostream& out) {
    const auto annotations = OpenAnnotationFolder(options);
    Session session(options);
    session.Station().RegisterBarcode(SettingsOf(options));
    bool failed = false;
    for (size_t i = 0; i < options.pictures.size(); ++i)
        out << ReadOne(session, options.pictures[i], failed, annotations.get(), i) << std::endl;
    return failed ? 1 : 0;
}

}  // namespace kensa::cli
