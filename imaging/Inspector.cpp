/*
 * Wraps one engine session: the constructor prepares the polar tables, starts the session and
 * hands it a KeptPictures reader. A picture enters through LoadPicture or UsePicture, and Place
 * takes it as a first picture, takes it as a next one of the first one's size, or refuses it and
 * blanks the source. Register reads currentFile_ again through the engine, so it needs a loaded
 * picture and throws after a refusal or Reset. Inspect and ReadBarcode run the engine on the
 * working slot and build their reports from its record.
 */
#include "imaging/Inspector.h"

#include <algorithm>
#include <optional>

#include "barcode/Code39Reader.h"
#include "bitmap/Errors.h"
#include "imaging/Clock.h"
#include "imaging/OperatorLogic.h"
#include "imaging/PolarTables.h"

namespace kensa {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Clears the per-inspection state however the inspection ends.
class ClearedAfterwards {
public:
    explicit ClearedAfterwards(InspectionEngine& engine) : engine_(engine) {}
    // The destructor also runs when the engine's inspection throws, so the per-inspection state is
    // cleared on every path out of Inspect.
    ~ClearedAfterwards() { engine_.ClearInspectionState(); }
    ClearedAfterwards(const ClearedAfterwards&) = delete;
    ClearedAfterwards& operator=(const ClearedAfterwards&) = delete;

private:
    InspectionEngine& engine_;
};

}  // namespace

// The reader the engine is given: a picture handed over in memory is served again by its name
// (registration reads its picture again); every other name goes to the caller's reader.
class Inspector::KeptPictures : public PictureReader {
public:
    void SetFiles(PictureReader* files) { files_ = files; }
    // Only one picture is kept: each call replaces the previous name and picture.
    void Keep(const std::string& name, const Bitmap24& picture) {
        name_ = name;
        picture_ = picture;
    }
    void ReadPicture(const std::string& fileName, Bitmap24& into) override {
        ReadPicture(fileName, into, std::nullopt);
    }
    void ReadPicture(const std::string& fileName, Bitmap24& into,
                     std::optional<PictureSize> required) override {
        // An empty kept name matches nothing, so with no picture kept every name goes to the
        // caller's reader.
        if (!name_.empty() && fileName == name_) {
            const PictureSize size{picture_.Width(), picture_.Height()};
            // A kept picture is held to a size requirement just as a file is, so LoadPicture's
            // size refusal works for it too.
            if (required && size != *required) throw PictureSizeMismatch(fileName, *required, size);
            into = picture_;
            return;
        }
        if (!files_) throw PictureError(fileName, "no picture reader is set");
        files_->ReadPicture(fileName, into, required);
    }

private:
    PictureReader* files_ = nullptr;
    std::string name_;
    Bitmap24 picture_;
};

// kNotFound gives an Ng verdict with only the raw results; kFound gives Ok plus the computed
// judgement, quality, tilt, line, outline and centre; any other code keeps the report's default
// verdict.
InspectionReport MakeInspectionReport(const SlotRecord& record, int32_t code, uint32_t clockBefore,
                                      uint32_t clockAfter) {
    InspectionReport report;
    report.code = code;
    report.clockBefore = clockBefore;
    report.clockAfter = clockAfter;
    report.results = record.results;
    if (code == kNotFound) report.verdict = Verdict::Ng;
    if (code != kFound) return report;
    report.verdict = Verdict::Ok;
    const InspectionResult values = ComputeInspectionResult(record, clockBefore, clockAfter);
    report.judgement = values.judgement;
    report.quality = values.quality;
    report.tiltDeg = values.tiltDeg;
    report.tiltText = values.tiltText;
    report.line = values.line;
    // The results hold the four outline corners as x, y pairs from kResultFirstCorner: corner 2,
    // for example, is read from kResultFirstCorner + 4 and + 5.
    for (int c = 0; c < 4; ++c)
        report.outline[c] = {record.results[kResultFirstCorner + 2 * c], record.results[kResultFirstCorner + 2 * c + 1]};
    report.centre = {record.results[kResultCentreX], record.results[kResultCentreY]};
    return report;
}

// pictures_ is built in the initialiser, before the engine starts, so the pointer handed to the
// engine is valid from the start; the Inspector keeps ownership.
Inspector::Inspector() : pictures_(std::make_unique<KeptPictures>()) {
    PreparePolarTables();
    engine_ = StartUpSession();
    engine_->SetPictureReader(pictures_.get());
}

Inspector::~Inspector() = default;

void Inspector::SetPictureReader(PictureReader* reader) { pictures_->SetFiles(reader); }

SlotRecord& Inspector::WorkingRecord() { return engine_->Slots().Working()->record; }
const SlotRecord& Inspector::WorkingRecord() const { return engine_->Slots().Working()->record; }
const InspectionSlot& Inspector::WorkingSlot() const { return *engine_->Slots().Working(); }
bool Inspector::Registered() const { return WorkingRecord().registrationState >= kRegistered; }

// A later picture of another size is refused from its header, before it costs anything to
// decode; the source picture keeps its size and is blanked.
PictureLoad Inspector::LoadPicture(const std::string& fileName) {
    // Before registration this is the empty size, passed on as no requirement, so a picture of any
    // size is read.
    const PictureSize required = RequiredPictureSize();
    try {
        pictures_->ReadPicture(fileName, engine_->Picture().source,
                               required == PictureSize{} ? std::nullopt : std::optional(required));
    } catch (const PictureSizeMismatch& refused) {
        // Only a size refusal is caught; any other reading error propagates and leaves
        // currentFile_ as it was.
        return RefuseSize(refused.declared());
    }
    // Set only after a successful read, because Register reads this name again.
    currentFile_ = fileName;
    return Place();
}

PictureLoad Inspector::UsePicture(Bitmap24 picture, const std::string& name) {
    // Keep runs before the move, while picture still holds the pixels.
    pictures_->Keep(name, picture);
    engine_->Picture().source = std::move(picture);
    currentFile_ = name;
    return Place();
}

// A slot with nothing registered takes the picture as a first one; otherwise it must have the
// size of the first.
PictureLoad Inspector::Place() {
    PictureState& picture = engine_->Picture();
    if (WorkingRecord().registrationState == kNotRegistered) {
        const bool reset = PlaceFirstPicture(*engine_, [this] { engine_->ResetSlots(); });
        return reset ? PictureLoad::FirstAfterReset : PictureLoad::First;
    }
    // A next picture must match sourceWidth and sourceHeight: with 640 x 480 stored, an 800 x 600
    // picture goes to RefuseSize({800, 600}).
    if (picture.source.Width() == picture.sourceWidth && picture.source.Height() == picture.sourceHeight)
        return PictureLoad::Next;
    return RefuseSize({picture.source.Width(), picture.source.Height()});
}

PictureLoad Inspector::RefuseSize(PictureSize refused) {
    refusedSize_ = refused;
    // The source keeps its size but is filled black, and with currentFile_ cleared Register throws
    // until a fitting picture is loaded.
    engine_->Picture().source.Fill(kBlack);
    currentFile_.clear();  // the blanked picture is no file's
    return PictureLoad::SizeMismatch;
}

bool ReferenceWindowFits(Point topLeft, const Bitmap24& picture) {
    // Widened to 64 bits so a top-left near the int32 limit cannot overflow the sum; a picture
    // exactly kWorkWidth wide fits only X = 0.
    return topLeft.X >= 0 && topLeft.Y >= 0 && int64_t{topLeft.X} + kWorkWidth <= picture.Width() &&
           int64_t{topLeft.Y} + kWorkHeight <= picture.Height();
}

void Inspector::PlaceReferenceWindow(Point topLeft) {
    PictureState& picture = engine_->Picture();
    if (!ReferenceWindowFits(topLeft, picture.source))
        throw KensaError("a 320 x 240 reference window at (" + std::to_string(topLeft.X) + ", " +
                         std::to_string(topLeft.Y) + ") leaves the " +
                         SizeText(picture.source.Width(), picture.source.Height()) + " picture");
    SlotRecord& record = WorkingRecord();
    record.referenceWindow = BoundRect::FromCorners(topLeft.X, topLeft.Y, topLeft.X + kWorkWidth - 1,
                                                    topLeft.Y + kWorkHeight - 1);
    engine_->Slots().savedReferenceWindows[WorkingSlotIndex()] = record.referenceWindow;
    ShowReferenceWindowInView(picture, topLeft);
}

void Inspector::MoveViewWindow(int dx, int dy) { kensa::MoveViewWindow(*engine_, dx, dy); }
bool Inspector::CommitViewWindow() { return kensa::CommitViewWindow(*engine_); }

bool Inspector::SetInspectionFrame(Point press, Point release, FrameCorner corner) {
    // A dragged corner is first limited by LimitFramePoint against the press point; the result is
    // true when the search area is no longer the empty rectangle.
    SetInspectFrame(*engine_, press, corner == FrameCorner::Dragged ? LimitFramePoint(press, release) : release);
    return WorkingRecord().searchArea != BoundRect{};
}

PictureSize Inspector::RequiredPictureSize() const {
    if (WorkingRecord().registrationState == kNotRegistered) return {};
    return {engine_->Picture().sourceWidth, engine_->Picture().sourceHeight};
}

void Inspector::Register() {
    if (currentFile_.empty()) throw KensaError("registration: no picture is loaded");
    // State and divisor are saved so a failed registration can restore them; the rethrow keeps the
    // original exception.
    const int32_t stateBefore = WorkingRecord().registrationState;
    const int32_t divisorBefore = WorkingRecord().smoothingDivisor;
    try {
        RegisterWorkingSlot(*engine_, currentFile_);
    } catch (...) {
        // Nothing was registered: the slot keeps its settings for another try.
        WorkingRecord().registrationState = stateBefore;
        WorkingRecord().smoothingDivisor = divisorBefore;
        throw;
    }
}

void Inspector::RegisterBarcode(const BarcodeSettings& settings) {
    // The read compares what it decodes with the expected text character by character: an
    // empty text would confirm every label.
    if (settings.expected.empty()) throw KensaError("barcode registration: the expected text is empty");
    SlotRecord& record = WorkingRecord();
    // These settings are written before Register and stay in the record if it throws, since only
    // the state and divisor are restored.
    record.slotKind = kBarcodeSlot;
    record.inspectionFrame = settings.region;
    record.scanLines = settings.scanLines;
    record.grayConversion = settings.grayConversion;
    record.smoothing = settings.smoothing;
    record.separabilityPercent = settings.separabilityPercent;
    record.expectedText = settings.expected;
    Register();
}

InspectionReport Inspector::Inspect(int32_t quality) { return Inspect(std::to_string(quality)); }

InspectionReport Inspector::Inspect(const std::string& qualityText) {
    if (!Registered()) return {};
    SlotRecord& record = WorkingRecord();
    SetThresholds(record, ParseQuality(qualityText));
    // Declared before the run so the state is cleared even if the engine throws; on the normal
    // path it clears only at scope exit, after the report has been built.
    ClearedAfterwards cleared(*engine_);
    const SteadyClock::time_point start = SteadyClock::now();
    const uint32_t clockBefore = timeGetTime();
    const int32_t code = engine_->Inspect(WorkingSlotIndex());
    const uint32_t clockAfter = timeGetTime();
    const SteadyClock::time_point end = SteadyClock::now();
    InspectionReport report = MakeInspectionReport(record, code, clockBefore, clockAfter);
    report.takt = std::chrono::duration_cast<std::chrono::microseconds>(end - start);
    return report;
}

RefinedPose Inspector::RefineLastPose() const {
    return RefinePose(engine_->Rasters().gray, WorkingSlot(), WorkingRecord().referenceWindow);
}

BarcodeReport Inspector::ReadBarcode() {
    BarcodeReport report;
    report.code = engine_->ReadBarcode(WorkingSlotIndex());
    report.results = WorkingRecord().results;
    // kNothingRead returns only the code and the raw results; kConfirmed gives Ok and any other
    // code Ng.
    if (report.code == kNothingRead) return report;
    report.verdict = report.code == kConfirmed ? Verdict::Ok : Verdict::Ng;
    const Code39Reader& decoder = *engine_->Decoder();
    report.text = decoder.Text();
    const auto& lines = decoder.LineTexts();
    // The scan line count is clamped to 0 .. kMaxScanLines, so a negative count copies no line
    // texts.
    report.lineTexts.assign(lines.begin(), lines.begin() + std::clamp(decoder.ScanLines(), 0, kMaxScanLines));
    return report;
}

void Inspector::Reset() {
    engine_->ResetSlots();
    engine_->Picture().source.Fill(kBlack);
    engine_->Picture().work.Fill(kWhite);
    currentFile_.clear();
}

}  // namespace kensa
