#include <span>

#include "bitmap/Errors.h"
#include "cli/AnnotationFolder.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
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

std::string ReadOne(Session& session, const std::string& file, BatchStatus& status,
                    const AnnotationFolder* annotations, size_t index) {
    JsonLine line;
    line.String("file", file);
    if (const auto error = session.LoadPicture(file)) {
        status.FileFailed();
        return line.String("error", *error).Text();
    }
    const BarcodeReport report = session.Station().ReadBarcode();
    if (report.code == kNothingRead) throw KensaError("the barcode decoder was not prepared by the registration");
    const bool confirmed = report.verdict == Verdict::Ok;
    if (!confirmed) status.Rejected();
    if (annotations) {
        const Annotation drawn = BarcodeAnnotation(session.Station().WorkingRecord().inspectionFrame, report.text, confirmed);
        if (!annotations->Save(index, DrawAnnotation(session.Station().Picture().work, drawn))) status.FileFailed();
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
    BatchStatus status;
    for (size_t i = 0; i < options.pictures.size(); ++i)
        out << ReadOne(session, options.pictures[i], status, annotations.get(), i) << std::endl;
    return status.ExitStatus();
}

}  // namespace kensa::cli
