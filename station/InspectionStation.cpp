/*
 * Drives one inspection engine session through loading pictures, setting up slots, registering and
 * inspecting. A KeptPictures reader stands between the engine and the caller's reader, so a
 * picture passed in memory can be read again by name. Registration saves the slot first, then runs
 * the engine's registration and, for pattern slots, a proving search on the same picture. It
 * restores the slot on any throw and keeps a snapshot of the reference pixels on success.
 * Inspections go through RunInspection, which times the search and builds the report, while a
 * ClearedAfterwards guard clears the engine's per-inspection state. Once anything is registered,
 * later pictures must have the size of the first.
 */
#include "station/InspectionStation.h"

#include <kensa/Inspector.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "barcode/Code39Reader.h"
#include <kensa/Errors.h>
#include "support/Clock.h"
#include "operator/OperatorLogic.h"
#include "engine/tables/PolarTables.h"
#include "engine/search/SearchGeometry.h"

namespace kensa {

namespace {

using SteadyClock = std::chrono::steady_clock;

// This gives text such as "640 x 480" for messages.
std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Clears the per-inspection state however the inspection ends.
class ClearedAfterwards {
public:
    // The guard holds a reference, so the engine must outlive it. Copying is deleted so that the
    // clear runs once per guard.
    explicit ClearedAfterwards(InspectionEngine& engine) : engine_(engine) {}
    // This runs both on return and when the search throws, so one search's state never reaches the
    // next.
    ~ClearedAfterwards() { engine_.ClearInspectionState(); }
    ClearedAfterwards(const ClearedAfterwards&) = delete;
    ClearedAfterwards& operator=(const ClearedAfterwards&) = delete;

private:
    InspectionEngine& engine_;
};

// The registered pattern must be found within this of where it was drawn.
constexpr int64_t kRegisteredPlaceTolerancePx = 1;
// Tilt is compared through TiltDistanceDeg, so 359.5 degrees counts as 0.5 and passes.
constexpr double kRegisteredTiltToleranceDeg = 1.0;
// A verified candidate this far from the registered place, with a correlation of at least this
// share of the winner's, is a second place that scores nearly as well.
constexpr int32_t kRepeatSharePercent = 90;
// A frame whose gray levels spread less than this (standard deviation) has no texture to find:
// in a later picture its place would be decided by noise.
constexpr double kMinTextureDeviation = 2.0;

double GrayDeviation(const InspectionSlot& slot) {
    // The spread is divided by the template's pixel count. An empty template gives 0, which is
    // below kMinTextureDeviation and so counts as flat.
    return slot.templatePixelCount > 0 ? slot.templateSpread / slot.templatePixelCount : 0;
}

double TiltDistanceDeg(double tiltDeg) {
    // For example, -350 gives fmod(350, 360) = 350 and min(350, 10) = 10, while 725 gives 5. The
    // result is always in 0..180.
    const double turn = std::fmod(std::fabs(tiltDeg), 360.0);
    return std::min(turn, 360.0 - turn);
}

bool WithinOf(Point a, Point b, int64_t distance) {
    // This is a square box test on both axes. Widening to int64_t before subtracting keeps the
    // difference from overflowing at extreme coordinates.
    return std::abs(int64_t{a.X} - b.X) <= distance && std::abs(int64_t{a.Y} - b.Y) <= distance;
}

// The centre of the frame as registered, in picture pixels: where the search must find it.
Point RegisteredCentre(const SlotRecord& record) {
    const BoundRect& frame = record.inspectionFrame;
    // The frame is relative to the reference window, so the window's top-left corner is added.
    // Half the size uses integer division: frame X1 = 10, X2 = 41 gives 10 + 15 = 25, plus the
    // window's X1.
    return {record.referenceWindow.X1 + frame.X1 + (frame.X2 - frame.X1) / 2,
            record.referenceWindow.Y1 + frame.Y1 + (frame.Y2 - frame.Y1) / 2};
}

bool Inside(const BoundRect& inner, const BoundRect& outer) {
    // Edges are inclusive, so a shared border counts as inside.
    return inner.X1 >= outer.X1 && inner.Y1 >= outer.Y1 && inner.X2 <= outer.X2 && inner.Y2 <= outer.Y2;
}

// The best correlation, in result units, of a verified candidate whose centre lies farther than
// `reach` from `centre` (picture pixels); 0 when there is none.
int32_t BestCorrelationElsewhere(const InspectionEngine& engine, const SlotRecord& record, Point centre,
                                 int32_t reach) {
    const SearchState& search = engine.Search();
    const int32_t half = TmpHalf[record.sizeClass];
    int32_t best = 0;
    for (int32_t j = 0; j < engine.BestCount(); ++j) {
        // bestCandidates holds 1-based numbers. After subtracting 1, an entry of 0 gives -1 and is
        // skipped, as is any candidate whose correlation is not positive.
        const int32_t c = search.bestCandidates[j] - 1;
        if (c < 0 || search.candidates[kResultCorrelation][c] <= 0) continue;
        const Point found = OutlineCentre(CandidatePairOf(search, c, half));
        // Candidate centres are relative to the window, so they are shifted into picture pixels
        // before being compared with `centre`.
        const Point inPicture{record.referenceWindow.X1 + found.X, record.referenceWindow.Y1 + found.Y};
        // Candidates within `reach` of the registered place, which include the winner itself, do
        // not count.
        if (!WithinOf(inPicture, centre, reach)) best = std::max(best, search.candidates[kResultCorrelation][c]);
    }
    return best;
}

const char* ProblemText(RegistrationProblem problem) {
    switch (problem) {
    case RegistrationProblem::NearEdge:
        return "registration refused: the frame is too near the edge of the reference window for "
               "the search to reach it; draw it farther inside";
    case RegistrationProblem::LittleTexture:
        return "registration refused: the pattern has too little texture to be found again; draw "
               "the frame around a more detailed part";
    case RegistrationProblem::Repeats:
        return "registration refused: the pattern repeats elsewhere in the reference window (a "
               "second place scores nearly as well); draw the frame around a part that is unique";
    }
    // This is reached only for a value that matches none of the three cases.
    return "registration refused";
}

}  // namespace

// The reader the engine is given: a picture handed over in memory is served again by its name
// (registration reads its picture again); every other name goes to the caller's reader.
class InspectionStation::KeptPictures : public PictureReader {
public:
    // The reader is not owned, and the caller's reader must outlive its use. While it is null,
    // reading any name other than the kept one throws PictureError.
    void SetFiles(PictureReader* files) { files_ = files; }
    void Keep(const std::string& name, const Bitmap24& picture) {
        // One name is kept at a time. A later Keep replaces the earlier picture.
        name_ = name;
        picture_ = picture;
    }
    // Whether the picture kept is the one of `name`.
    bool Holds(const std::string& name) const { return !name_.empty() && name == name_; }
    // Draws `part` into the picture kept, its top-left corner at `topLeft`.
    void Paste(const Bitmap24& part, Point topLeft) {
        // The position is in the kept picture's pixels, and the whole of `part` is drawn from its
        // own top-left corner.
        picture_.CopyRect(topLeft.X, topLeft.Y, part, 0, 0, part.Width(), part.Height());
    }
    void ReadPicture(const std::string& fileName, Bitmap24& into) override {
        ReadPicture(fileName, into, std::nullopt);
    }
    void ReadPicture(const std::string& fileName, Bitmap24& into,
                     std::optional<PictureSize> required) override {
        // An empty name never matches, so nothing is served from memory before Keep has been given
        // a name.
        if (!name_.empty() && fileName == name_) {
            const PictureSize size{picture_.Width(), picture_.Height()};
            // This throws the same PictureSizeMismatch that LoadPicture catches, so a kept picture
            // of the wrong size is refused in the same way as a file.
            if (required && size != *required) throw PictureSizeMismatch(fileName, *required, size);
            into = picture_;
            return;
        }
        if (!files_) throw PictureError(fileName, "no picture reader is set");
        // `required` is passed on so the caller's reader can apply the same size check.
        files_->ReadPicture(fileName, into, required);
    }

private:
    PictureReader* files_ = nullptr;
    std::string name_;
    Bitmap24 picture_;
};

InspectionReport MakeInspectionReport(const SlotRecord& record, int32_t code, uint32_t clockBefore,
                                      uint32_t clockAfter) {
    InspectionReport report;
    report.code = code;
    report.clockBefore = clockBefore;
    report.clockAfter = clockAfter;
    // A code other than kFound or kNotFound leaves the report's default verdict.
    if (code == kNotFound) report.verdict = Verdict::Ng;
    // A search that found nothing leaves the record's results from an earlier picture: they are
    // not this picture's.
    if (code != kFound) return report;
    // The results are copied only for kFound, the one case in which they belong to this picture.
    report.results = record.results;
    report.verdict = Verdict::Ok;
    const InspectionResult values = ComputeInspectionResult(record, clockBefore, clockAfter);
    report.judgement = values.judgement;
    report.quality = values.quality;
    report.tiltDeg = static_cast<double>(values.tiltDeg);
    report.tiltText = values.tiltText;
    report.line = values.line;
    for (int c = 0; c < 4; ++c)
        report.outline[c] = {record.results[kResultFirstCorner + 2 * c], record.results[kResultFirstCorner + 2 * c + 1]};
    report.centre = {record.results[kResultCentreX], record.results[kResultCentreY]};
    return report;
}

InspectionStation::InspectionStation() : pictures_(std::make_unique<KeptPictures>()) {
    PreparePolarTables();
    engine_ = StartUpSession();
    // The engine gets KeptPictures instead of the caller's reader, so every read passes through
    // it. The caller's reader is plugged in behind it by SetPictureReader.
    engine_->SetPictureReader(pictures_.get());
}

InspectionStation::~InspectionStation() = default;

void InspectionStation::SetPictureReader(PictureReader* reader) { pictures_->SetFiles(reader); }

SlotRecord& InspectionStation::WorkingRecord() { return engine_->Slots().Working()->record; }
const SlotRecord& InspectionStation::WorkingRecord() const { return engine_->Slots().Working()->record; }
const InspectionSlot& InspectionStation::WorkingSlot() const { return *engine_->Slots().Working(); }
bool InspectionStation::Registered() const { return WorkingRecord().registrationState >= kRegistered; }

bool InspectionStation::AnyRegistered() const {
    const SlotTable& slots = engine_->Slots();
    // Slot 0 is never counted. The loop is bounded by both the slot count and kMaxSlots.
    for (int32_t i = 1; i < slots.count && i < kMaxSlots; ++i)
        if (slots.entries[i] && slots.entries[i]->record.registrationState >= kRegistered) return true;
    return false;
}

// A later picture of another size is refused from its header, before it costs anything to
// decode; the source picture keeps its size and is blanked.
PictureLoad InspectionStation::LoadPicture(const std::string& fileName) {
    const PictureSize required = RequiredPictureSize();
    try {
        // A default PictureSize means nothing is registered yet, so no size is required.
        pictures_->ReadPicture(fileName, engine_->Picture().source,
                               required == PictureSize{} ? std::nullopt : std::optional(required));
    } catch (const PictureSizeMismatch& refused) {
        // Only a size mismatch is caught here. Any other read error goes to the caller and leaves
        // currentFile_ unchanged.
        return RefuseSize(refused.declared());
    }
    // currentFile_ is set only after a read that did not throw.
    currentFile_ = fileName;
    return Place();
}

PictureLoad InspectionStation::UsePicture(Bitmap24 picture, const std::string& name) {
    // The picture is kept before it becomes the source, so registration, which reads its picture
    // again by name, finds it in KeptPictures.
    pictures_->Keep(name, picture);
    engine_->Picture().source = std::move(picture);
    currentFile_ = name;
    return Place();
}

void InspectionStation::PastePicturePart(const Bitmap24& part, Point topLeft) {
    // Only a picture given through UsePicture that is still the current one can be changed,
    // because the paste must reach both the kept copy and the engine's source.
    if (currentFile_.empty() || !pictures_->Holds(currentFile_))
        throw Error("no picture taken in memory is on hand to change");
    pictures_->Paste(part, topLeft);
    // Both copies change together, so reading the picture again by name gives the same pixels as
    // the engine's source.
    engine_->Picture().source.CopyRect(topLeft.X, topLeft.Y, part, 0, 0, part.Width(), part.Height());
}

// A slot with nothing registered takes the picture as a first one; otherwise it must have the
// size of the first.
PictureLoad InspectionStation::Place() {
    PictureState& picture = engine_->Picture();
    if (!AnyRegistered()) {
        // The callback lets PlaceFirstPicture reset the slots and the kept registrations. Its
        // result says whether it did.
        const bool reset = PlaceFirstPicture(*engine_, [this] { ResetSlots(); });
        return reset ? PictureLoad::FirstAfterReset : PictureLoad::First;
    }
    // The size is compared with the one recorded for the first picture.
    if (picture.source.Width() == picture.sourceWidth && picture.source.Height() == picture.sourceHeight)
        return PictureLoad::Next;
    return RefuseSize({picture.source.Width(), picture.source.Height()});
}

PictureLoad InspectionStation::RefuseSize(PictureSize refused) {
    refusedSize_ = refused;
    // The source keeps its size and is blanked. currentFile_ is cleared so registration refuses to
    // run on it.
    engine_->Picture().source.Fill(kBlack);
    currentFile_.clear();  // the blanked picture is no file's
    return PictureLoad::SizeMismatch;
}

bool ReferenceWindowFits(Point topLeft, PictureSize picture) {
    // Widening to int64_t before adding keeps a large coordinate from wrapping. For example, (320,
    // 240) fits a 640 x 480 picture because 320 + 320 = 640 and 240 + 240 = 480.
    return topLeft.X >= 0 && topLeft.Y >= 0 && int64_t{topLeft.X} + kWorkWidth <= picture.width &&
           int64_t{topLeft.Y} + kWorkHeight <= picture.height;
}

void InspectionStation::PlaceReferenceWindow(Point topLeft) {
    PictureState& picture = engine_->Picture();
    if (!ReferenceWindowFits(topLeft, {picture.source.Width(), picture.source.Height()}))
        throw Error("a 320 x 240 reference window at (" + std::to_string(topLeft.X) + ", " +
                         std::to_string(topLeft.Y) + ") leaves the " +
                         SizeText(picture.source.Width(), picture.source.Height()) + " picture");
    SlotRecord& record = WorkingRecord();
    // The corners are inclusive, so X1..X1 + kWorkWidth - 1 spans exactly kWorkWidth pixels.
    record.referenceWindow = BoundRect::FromCorners(topLeft.X, topLeft.Y, topLeft.X + kWorkWidth - 1,
                                                    topLeft.Y + kWorkHeight - 1);
    // The window is also saved per slot, and KeepRegistration takes it from here.
    engine_->Slots().savedReferenceWindows[WorkingSlotIndex()] = record.referenceWindow;
    ShowReferenceWindowInView(picture, topLeft);
}

void InspectionStation::MoveViewWindow(int dx, int dy) { kensa::MoveViewWindow(*engine_, dx, dy); }
bool InspectionStation::CommitViewWindow() { return kensa::CommitViewWindow(*engine_); }

bool InspectionStation::SetInspectionFrame(Point press, Point release, FrameCorner corner) {
    // Only a dragged corner is passed through LimitFramePoint. Any other release point is used as
    // given.
    SetInspectFrame(*engine_, press, corner == FrameCorner::Dragged ? LimitFramePoint(press, release) : release);
    // The result is true when the engine left a non-empty search area.
    return WorkingRecord().searchArea != BoundRect{};
}

PictureSize InspectionStation::RequiredPictureSize() const {
    if (!AnyRegistered()) return {};
    return {engine_->Picture().sourceWidth, engine_->Picture().sourceHeight};
}

void InspectionStation::Register() { RegisterWorking(true); }
void InspectionStation::RegisterProven() { RegisterWorking(false); }

void InspectionStation::RegisterWorking(bool prove) {
    // Registration reads its picture again by this name, so a picture must have been loaded or
    // given.
    if (currentFile_.empty()) throw Error("registration: no picture is loaded");
    InspectionSlot& slot = *engine_->Slots().Working();
    // The whole slot and the registration file name are saved, because RegisterWorkingSlot may
    // change both before it fails.
    const InspectionSlot before = slot;
    const std::string fileBefore = engine_->Picture().registrationFile;
    try {
        RegisterWorkingSlot(*engine_, currentFile_);
        // Barcode slots have no pattern to prove. RegisterProven passes false and skips the proof
        // for every kind.
        if (prove && slot.record.slotKind != kBarcodeSlot) ProveRegistration();
    } catch (...) {
        // Nothing was registered: the slot keeps its settings for another try.
        slot = before;
        engine_->Picture().registrationFile = fileBefore;
        // The original exception is passed on unchanged after the restore.
        throw;
    }
    // The snapshot is taken only after registration and its proof have both succeeded.
    KeepRegistration();
}

void InspectionStation::KeepRegistration() {
    const int32_t slot = WorkingSlotIndex();
    const SlotRecord& record = WorkingRecord();
    SlotRegistration& kept = registrations_[slot];
    // The pixels come from the window saved by PlaceReferenceWindow, giving a kWorkWidth x
    // kWorkHeight copy of the current source.
    kept.referenceWindow = engine_->Slots().savedReferenceWindows[slot];
    kept.frame = record.inspectionFrame;
    kept.sizeClass = record.sizeClass;
    kept.pixels.SetSize(kWorkWidth, kWorkHeight);
    kept.pixels.CopyRect(0, 0, engine_->Picture().source, kept.referenceWindow.X1, kept.referenceWindow.Y1,
                         kWorkWidth, kWorkHeight);
}

void InspectionStation::ProveRegistration() {
    InspectionSlot& slot = *engine_->Slots().Working();
    // This holds the record as registration left it. The proving search writes thresholds and
    // results into the record, so the copy is put back afterwards.
    const SlotRecord registered = slot.record;
    // A descriptor area that reaches outside the search area skips the texture check. It is
    // refused as NearEdge unless the search still finds it in place with no repeat.
    const bool nearEdge = !Inside(registered.descriptorArea, registered.searchArea);
    // A flat frame needs no search to be refused (and would make a slow one).
    if (!nearEdge && GrayDeviation(slot) < kMinTextureDeviation)
        throw RegistrationRefused(RegistrationProblem::LittleTexture, ProblemText(RegistrationProblem::LittleTexture));

    const Point centre = RegisteredCentre(registered);
    InspectionReport report;
    int32_t elsewhere = 0;
    {
        // The proof leaves nothing behind, however it ends: the search state is cleared and the
        // record is as registration left it (the caller restores the rest on a throw).
        ClearedAfterwards cleared(*engine_);
        report = RunInspection(WorkingSlotIndex(), kDefaultStrictness, kDefaultStrictness);
        // The correlation elsewhere is taken inside the guard's scope because it reads the search
        // state that the guard clears. Candidates within TmpHalf[sizeClass] of the centre count as
        // the same place.
        elsewhere = BestCorrelationElsewhere(*engine_, registered, centre, TmpHalf[registered.sizeClass]);
    }
    slot.record = registered;

    const bool foundInPlace = report.verdict == Verdict::Ok &&
                              WithinOf(report.centre, centre, kRegisteredPlaceTolerancePx) &&
                              TiltDistanceDeg(report.tiltDeg) <= kRegisteredTiltToleranceDeg;
    const bool repeats = elsewhere > 0 && report.verdict == Verdict::Ok &&
                         int64_t{elsewhere} * 100 >= int64_t{report.results[kResultCorrelation]} * kRepeatSharePercent;
    if (foundInPlace && !repeats) return;
    // NearEdge takes precedence. Otherwise a pattern that was found but is off place, tilted or
    // repeated is Repeats, and one not found at all is LittleTexture.
    RegistrationProblem problem = RegistrationProblem::LittleTexture;
    if (nearEdge)
        problem = RegistrationProblem::NearEdge;
    else if (repeats || report.verdict == Verdict::Ok)
        problem = RegistrationProblem::Repeats;
    throw RegistrationRefused(problem, ProblemText(problem));
}

void InspectionStation::RegisterBarcode(const BarcodeSettings& settings) {
    // The read compares what it decodes with the expected text character by character: an
    // empty text would confirm every label.
    if (settings.expected.empty()) throw Error("barcode registration: the expected text is empty");
    SlotRecord& record = WorkingRecord();
    record.slotKind = kBarcodeSlot;
    const Rect& region = settings.region;
    // The region's corners become the inspection frame as they are.
    record.inspectionFrame = BoundRect::FromCorners(region.Left, region.Top, region.Right, region.Bottom);
    record.scanLines = settings.scanLines;
    record.grayConversion = settings.grayConversion;
    record.smoothing = settings.smoothing;
    record.separabilityPercent = settings.separabilityPercent;
    record.expectedText = settings.expected;
    // Register proves only pattern slots, so a barcode slot goes from registration straight to
    // being kept.
    Register();
}

InspectionReport InspectionStation::Inspect(int32_t quality, int32_t judgement) {
    return InspectSlot(WorkingSlotIndex(), quality, judgement);
}

InspectionReport InspectionStation::InspectSlot(int32_t slot, int32_t quality, int32_t judgement) {
    // The strictness is checked first. A slot that is in use but not registered returns a default
    // report without searching.
    RequireStrictness(quality, judgement);
    if (SlotInUse(slot, "inspection").record.registrationState < kRegistered) return {};
    // The guard is declared before the search, so the state is cleared after the report has been
    // built from it.
    ClearedAfterwards cleared(*engine_);
    return RunInspection(slot, quality, judgement);
}

InspectionReport InspectionStation::Inspect(const std::string& qualityText, const std::string& judgementText) {
    const std::optional<int32_t> quality = StrictnessFromText(qualityText);
    if (!quality) throw Error(StrictnessRangeMessage("the search quality", qualityText));
    const std::optional<int32_t> judgement = StrictnessFromText(judgementText);
    if (!judgement) throw Error(StrictnessRangeMessage("the judgement threshold", judgementText));
    return Inspect(*quality, *judgement);
}

// One search of `slot`; the caller clears the inspection state after it.
InspectionReport InspectionStation::RunInspection(int32_t slot, int32_t quality, int32_t judgement) {
    // The slot entry must exist. InspectSlot checks it with SlotInUse, and ProveRegistration uses
    // the working slot.
    SlotRecord& record = engine_->Slots().entries[slot]->record;
    SetThresholds(record, quality);
    // The steady clock gives the takt in microseconds, while the MillisecondClock readings go into
    // the report for ComputeInspectionResult.
    const SteadyClock::time_point start = SteadyClock::now();
    const uint32_t clockBefore = MillisecondClock();
    const int32_t code = engine_->Inspect(slot);
    const uint32_t clockAfter = MillisecondClock();
    const SteadyClock::time_point end = SteadyClock::now();
    InspectionReport report = MakeInspectionReport(record, code, clockBefore, clockAfter);
    report.takt = std::chrono::duration_cast<std::chrono::microseconds>(end - start);
    // The verdict's threshold: a found pattern whose 判定値 stays below it is NG, with the
    // values of what was found.
    if (report.verdict == Verdict::Ok && report.judgement < judgement) {
        report.verdict = Verdict::Ng;
        report.belowJudgement = true;
    }
    return report;
}

RefinedPose InspectionStation::RefineLastPose() const { return RefinePoseOf(WorkingSlotIndex()); }

RefinedPose InspectionStation::RefinePoseOf(int32_t slot) const {
    const InspectionSlot& inspected = Slot(slot);
    return RefinePose(engine_->Rasters().gray, inspected, inspected.record.referenceWindow);
}

DetachedRefinement InspectionStation::DetachRefinementOf(int32_t slot) const {
    return DetachedRefinement(engine_->Rasters().gray, Slot(slot));
}

BarcodeReport InspectionStation::ReadBarcode() { return ReadBarcodeOf(WorkingSlotIndex()); }

BarcodeReport InspectionStation::ReadBarcodeOf(int32_t slot) {
    SlotInUse(slot, "barcode read");
    BarcodeReport report;
    report.code = engine_->ReadBarcode(slot);
    report.results = engine_->Slots().entries[slot]->record.results;
    // For kNothingRead the verdict and texts stay default, which AddBarcodeFields refuses with a
    // throw.
    if (report.code == kNothingRead) return report;
    report.verdict = report.code == kConfirmed ? Verdict::Ok : Verdict::Ng;
    const Code39Reader& decoder = *engine_->Decoder();
    const auto& lines = decoder.LineTexts();
    // The scan-line count is clamped to 0..kMaxScanLines, so a negative count copies no line texts
    // and a large one copies at most kMaxScanLines.
    report.lineTexts.assign(lines.begin(), lines.begin() + std::clamp(decoder.ScanLines(), 0, kMaxScanLines));
    report.text = AgreedText(report.lineTexts);
    return report;
}

InspectionSlot& InspectionStation::SlotInUse(int32_t slot, const char* operation) {
    // Slot 0 and negative numbers are never looked up and always throw.
    InspectionSlot* found = slot >= 1 ? engine_->Slots().InUse(slot) : nullptr;
    if (!found)
        throw Error(std::string(operation) + ": there is no slot " + std::to_string(slot) + " (slots 1 to " +
                    std::to_string(SlotCount() - 1) + " are in use)");
    return *found;
}

const InspectionSlot& InspectionStation::Slot(int32_t slot) const {
    return const_cast<InspectionStation*>(this)->SlotInUse(slot, "slot");
}

const SlotRegistration& InspectionStation::Registration(int32_t slot) const {
    // The call is made for its check, which throws for a slot not in use before registrations_ is
    // indexed.
    Slot(slot);
    return registrations_[slot];
}

int32_t InspectionStation::AddSlot() {
    SlotTable& slots = engine_->Slots();
    if (slots.count >= kMaxSlots)
        throw Error("no room for another slot: " + std::to_string(kMaxSlots) + " slots are the most");
    // A new slot starts with the working slot's reference window but with no saved window and no
    // kept registration.
    const BoundRect window = WorkingRecord().referenceWindow;
    const int32_t added = slots.count;
    auto slot = std::make_unique<InspectionSlot>();
    slot->record.number = added;
    slot->record.referenceWindow = window;
    slots.entries[added] = std::move(slot);
    slots.savedReferenceWindows[added] = BoundRect{};
    registrations_[added] = {};
    // The count is raised last. `added` is the old count, so slot numbers are handed out
    // consecutively.
    ++slots.count;
    return added;
}

void InspectionStation::LinkWorkingSlot(int32_t linked) {
    // 0 removes the link. Otherwise only a slot from 1 up to the one before the working slot is
    // accepted, so links always point backwards: working slot 3 may follow 1 or 2 but not 3.
    if (linked != 0 && (linked < 1 || linked >= WorkingSlotIndex()))
        throw Error("slot " + std::to_string(WorkingSlotIndex()) + " can follow only a slot before it, not slot " +
                    std::to_string(linked));
    WorkingRecord().linkedSlot = linked;
}

void InspectionStation::ResetSlots() {
    SlotTable& slots = engine_->Slots();
    // Slots below kSlotsInUse stay. Every entry from there up to the count is released and its
    // saved window cleared.
    for (int32_t i = kSlotsInUse; i < slots.count && i < kMaxSlots; ++i) {
        slots.entries[i].reset();
        slots.savedReferenceWindows[i] = BoundRect{};
    }
    slots.count = kSlotsInUse;
    engine_->ResetSlots();
    // Every kept registration is cleared, including those of the slots that stay.
    registrations_.fill({});
}

void InspectionStation::Reset() {
    ResetSlots();
    // The source is blanked black and the work picture white. With currentFile_ cleared,
    // registration needs a new picture.
    engine_->Picture().source.Fill(kBlack);
    engine_->Picture().work.Fill(kWhite);
    currentFile_.clear();
}

}  // namespace kensa
