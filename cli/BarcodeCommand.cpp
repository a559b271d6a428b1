#include <span>

#include "barcode/BarCodeDecode39U.h"
#include "bitmap/Errors.h"
#include "cli/AnnotationFolder.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"
#include "cli/ResultAnnotation.h"
#include "cli/Session.h"
#include "imaging/OperatorLogic.h"

namespace kensa::cli {

namespace {

constexpr int32_t kConfirmed = 1;

void SetUpBarcodeSlot(const BarcodeOptions& options) {
    TImageData& record = Session::WorkingRecord();
    record.Process = kProcessBarcode;
    record.rctResave = options.region;
    record.Tray = options.lines;
    record.Gray = options.gray;
    record.Soft = options.soft;
    record.Ppar = options.separability;
    record.strBarCode = options.expect;
}

std::string ReadOne(Session& session, const std::string& file, bool& failed,
                    const AnnotationFolder* annotations, size_t index) {
    JsonLine line;
    line.String("file", file);
    if (const auto error = session.LoadPicture(file)) {
        failed = true;
        return line.String("error", *error).Text();
    }
    const int32_t code = session.Engine().BarCodeDecode(PrcDataCount - 1);
    TDeCode39* decoder = session.Engine().DeCode39();
    if (!decoder) throw KensaError("the barcode decoder was not prepared by the registration");
    const std::string& text = decoder->Text();
    const std::span<const std::string> lines(LineText.data(), static_cast<size_t>(decoder->Retry()));
    if (annotations) {
        const Annotation drawn =
            BarcodeAnnotation(Session::WorkingRecord().rctResave, text, lines, code == kConfirmed);
        failed |= !annotations->Save(index, DrawAnnotation(bmpWork, drawn));
    }
    line.String("result", code == kConfirmed ? "OK" : "NG");
    line.String("text", text).Strings("lines", lines);
    line.Integers("intDt", Session::WorkingRecord().intDt);
    return line.Text();
}

}  // namespace

int RunBarcode(const BarcodeOptions& options, std::ostream& out) {
    const auto annotations = OpenAnnotationFolder(options);
    Session session(options);
    SetUpBarcodeSlot(options);
    RegisterWorkingSlot(session.Engine(), options.reference);
    bool failed = false;
    for (size_t i = 0; i < options.pictures.size(); ++i)
        out << ReadOne(session, options.pictures[i], failed, annotations.get(), i) << std::endl;
    return failed ? 1 : 0;
}

}  // namespace kensa::cli
