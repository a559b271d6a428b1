#include <span>

#include "bitmap/Errors.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"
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

std::string ReadOne(Session& session, const std::string& file, bool& failed) {
    JsonLine line;
    line.String("file", file);
    if (const auto error = session.LoadPicture(file)) {
        failed = true;
        return line.String("error", *error).Text();
    }
    const BarcodeReport report = session.Station().ReadBarcode();
    if (report.code == kNothingRead) throw KensaError("the barcode decoder was not prepared by the registration");
    line.String("result", report.verdict == Verdict::Ok ? "OK" : "NG");
    line.String("text", report.text).Strings("lines", report.lineTexts);
    line.Integers("intDt", report.results);
    return line.Text();
}

}  // namespace

int RunBarcode(const BarcodeOptions& options, std::ostream& out) {
    Session session(options);
    session.Station().RegisterBarcode(SettingsOf(options));
    bool failed = false;
    for (const std::string& file : options.pictures)
        out << ReadOne(session, file, failed) << std::endl;
    return failed ? 1 : 0;
}

}  // namespace kensa::cli
