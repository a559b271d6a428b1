/*
 * Wraps an InspectionStation in the public Inspector. Each method checks its preconditions, turns
 * the station's return codes into kensa::Error exceptions, and then hands the work to the station.
 * Two pieces of state live here rather than in the station: refusal_ records a picture refused for
 * its size, and strictness_ holds one quality/judgement pair per slot. InspectEverySlot runs the
 * slots in order. It either refines each OK pose at once or detaches what refinement needs into a
 * PoseRefinement, whose RefineInto later writes the poses into the same results by index.
 */
#include <kensa/Inspector.h>

#include <utility>

#include "engine/records/SlotTable.h"
#include "operator/BarcodeRules.h"
#include "operator/OperatorLogic.h"
#include "station/InspectionStation.h"

namespace kensa {

// Ties the public constants to the engine's own, so the build fails if the header and the engine
// disagree.
static_assert(kLowestStrictness == kMinStrictness && kHighestStrictness == kMaxStrictness &&
              kUsualStrictness == kDefaultStrictness);
static_assert(kReferenceWindowWidth == kWorkWidth && kReferenceWindowHeight == kWorkHeight);

namespace {

// Copies field for field; X2 and Y2 become Right and Bottom unchanged.
Rect RectOf(const BoundRect& r) { return {r.X1, r.Y1, r.X2, r.Y2}; }

}  // namespace

Inspector::Inspector() : station_(std::make_unique<InspectionStation>()) {}
Inspector::~Inspector() = default;
Inspector::Inspector(Inspector&&) noexcept = default;
Inspector& Inspector::operator=(Inspector&&) noexcept = default;

// The station gets only a raw pointer; the shared_ptr kept in reader_ is what keeps the reader
// alive while the station uses it.
void Inspector::SetPictureReader(std::shared_ptr<PictureReader> reader) {
    reader_ = std::move(reader);
    station_->SetPictureReader(reader_.get());
}

void Inspector::SetThreadCount(int32_t threads) {
    if (threads < 0) throw Error("the thread count must not be negative (" + std::to_string(threads) + ")");
    station_->SetThreadCount(threads);
}

void Inspector::SetProgressCallback(std::function<void()> callback) { station_->SetMessagePump(std::move(callback)); }

// A required size of 0 x 0 accepts any size. For example, with 640 x 480 required, an 800 x 600
// picture is recorded in refusal_ and thrown, and the station keeps its previous picture.
void Inspector::UsePicture(Bitmap24 picture, const std::string& name) {
    const PictureSize required = station_->RequiredPictureSize();
    const PictureSize size{picture.Width(), picture.Height()};
    // Refused before the station takes it, so that the picture on hand stays.
    if (required != PictureSize{} && size != required) {
        const PictureSizeMismatch refused(name, required, size);
        refusal_ = refused.what();
        throw refused;
    }
    // An empty picture throws without recording a refusal, so the picture already on hand stays
    // inspectable.
    if (picture.Empty()) throw PictureError(name, "the picture has no pixels");
    station_->UsePicture(std::move(picture), name);
    // Cleared only after the station has taken the picture, so a throw from UsePicture leaves the
    // refusal as it was.
    refusal_.clear();
}

void Inspector::LoadPicture(const std::string& fileName) {
    if (!reader_) throw Error("LoadPicture: no picture reader is set (SetPictureReader)");
    // The station blanks a picture it refuses for its size; the library says so instead.
    if (station_->LoadPicture(fileName) != PictureLoad::SizeMismatch) {
        refusal_.clear();
        return;
    }
    // The message pairs the required size with the size the station saw in the refused file.
    const PictureSizeMismatch refused(fileName, station_->RequiredPictureSize(), station_->RefusedPictureSize());
    refusal_ = refused.what();
    throw refused;
}

PictureSize Inspector::RequiredPictureSize() const { return station_->RequiredPictureSize(); }
const Bitmap24& Inspector::CurrentPicture() const { return station_->Picture().source; }
const std::string& Inspector::CurrentName() const { return station_->CurrentFile(); }
const Bitmap24& Inspector::ReferenceWindowPicture() const { return station_->Picture().work; }

void Inspector::PlaceReferenceWindow(Point topLeft) { station_->PlaceReferenceWindow(topLeft); }
// The working slot's window; after AddSlot this is the newest slot's.
Rect Inspector::ReferenceWindow() const { return RectOf(station_->WorkingRecord().referenceWindow); }

void Inspector::SetInspectionFrame(Point first, Point second, FrameCorner corner) {
    // The station returns false when the squared-up frame leaves the window.
    if (station_->SetInspectionFrame(first, second, corner)) return;
    throw Error("the inspection frame from (" + std::to_string(first.X) + ", " + std::to_string(first.Y) +
                ") to (" + std::to_string(second.X) + ", " + std::to_string(second.Y) +
                ") does not fit the 320 x 240 reference window once squared up");
}

Rect Inspector::InspectionFrame() const { return RectOf(station_->WorkingRecord().inspectionFrame); }

void Inspector::Register() {
    RequireInspectablePicture("registration");
    // An all-zero search area is taken as no frame set. The picture check runs first, so a refused
    // picture is reported ahead of a missing frame.
    if (station_->WorkingRecord().searchArea == BoundRect{})
        throw Error("registration: no inspection frame is set (SetInspectionFrame)");
    station_->Register();
}

void Inspector::RegisterBarcode(const BarcodeSettings& settings) {
    RequireInspectablePicture("barcode registration");
    RequireBarcodeSettings(settings);
    station_->RegisterBarcode(settings);
}

bool Inspector::Registered() const { return station_->Registered(); }

void Inspector::RequireInspectablePicture(const char* operation) const {
    if (!refusal_.empty()) throw Error(std::string(operation) + ": the last picture was refused (" + refusal_ + ")");
    if (station_->CurrentFile().empty()) throw Error(std::string(operation) + ": no picture is loaded");
}

InspectionReport Inspector::Inspect(int32_t quality, int32_t judgement) {
    // Checks run in order: registered, then pattern slot, then picture. The error therefore names
    // the first unmet condition.
    if (!station_->Registered()) throw Error("inspection: no pattern is registered");
    if (station_->WorkingRecord().slotKind == kBarcodeSlot)
        throw Error("inspection: the slot reads a barcode (ReadBarcode)");
    RequireInspectablePicture("inspection");
    return InspectRefined(station_->WorkingSlotIndex(), quality, judgement);
}

// One slot's inspection; an OK report carries the sub-pixel pose when it can be refined.
InspectionReport Inspector::InspectRefined(int32_t slot, int32_t quality, int32_t judgement) {
    // Refinement is attempted only for OK verdicts; an invalid pose leaves `refined` empty rather
    // than filled with zeros.
    InspectionReport report = station_->InspectSlot(slot, quality, judgement);
    if (report.verdict == Verdict::Ok) {
        const RefinedPose pose = station_->RefinePoseOf(slot);
        if (pose.valid) report.refined = pose;
    }
    return report;
}

BarcodeReport Inspector::ReadBarcode() {
    if (!station_->Registered() || station_->WorkingRecord().slotKind != kBarcodeSlot)
        throw Error("barcode read: no barcode slot is registered (RegisterBarcode)");
    RequireInspectablePicture("barcode read");
    return station_->ReadBarcode();
}

// ---- Several slots ------------------------------------------------------------------------

int32_t Inspector::SlotCount() const { return station_->SlotCount() - 1; }

void Inspector::AddSlot() {
    // SlotCount is the station's count minus one. Here it is also the working slot's number used
    // in the message.
    if (!station_->Registered())
        throw Error("AddSlot: slot " + std::to_string(SlotCount()) + " is not registered yet");
    if (SlotCount() >= kMaxRecipeSlots)
        throw Error("AddSlot: " + std::to_string(kMaxRecipeSlots) + " slots are the most");
    station_->AddSlot();
    // strictness_ grows in step with the slots, so strictness_[slot - 1] exists for every slot
    // InspectEverySlot visits.
    strictness_.emplace_back();
}

void Inspector::FollowSlot(int32_t slot) {
    // Valid links are 1 up to SlotCount() - 1, the pattern slots before the newest slot, and
    // SlotCount() is printed as the working slot's number. With 3 slots, 1 or 2 is accepted unless
    // it is a barcode slot, 3 is refused, and 0 always unlinks.
    if (slot != 0 && (slot < 1 || slot >= SlotCount() ||
                      station_->Slot(slot).record.slotKind == kBarcodeSlot))
        throw Error("FollowSlot: slot " + std::to_string(SlotCount()) + " can follow only a pattern slot before it, not " +
                    std::to_string(slot));
    station_->LinkWorkingSlot(slot);
}

void Inspector::SetStrictness(int32_t quality, int32_t judgement) {
    RequireStrictness(quality, judgement);
    // Writes the last entry, which is the working slot's once AddSlot has made the newest slot
    // working.
    strictness_.back() = {quality, judgement};
}

void Inspector::RequireAllRegistered(const char* operation) const {
    for (int32_t slot = 1; slot <= SlotCount(); ++slot)
        if (station_->Slot(slot).record.registrationState < kRegistered)
            throw Error(std::string(operation) + ": slot " + std::to_string(slot) + " is not registered");
}

struct PoseRefinement::Pending {
    // The index ties the detached refinement back to its report, since only OK pattern slots get
    // an entry.
    size_t result;  // the index of its report in the results
    DetachedRefinement refinement;
};

std::vector<SlotResult> Inspector::InspectAll() { return InspectEverySlot(nullptr); }

std::vector<SlotResult> Inspector::InspectAll(PoseRefinement& refinement) {
    // Filled in a local and moved in only on success, so a throw during inspection leaves
    // `refinement` with what it held before.
    PoseRefinement filled;
    std::vector<SlotResult> results = InspectEverySlot(&filled);
    // Recorded so that RefineInto can refuse a results vector of another length before indexing
    // into it.
    filled.resultCount_ = results.size();
    refinement = std::move(filled);
    return results;
}

std::vector<SlotResult> Inspector::InspectEverySlot(PoseRefinement* later) {
    RequireAllRegistered("inspection");
    RequireInspectablePicture("inspection");
    std::vector<SlotResult> results;
    for (int32_t slot = 1; slot <= SlotCount(); ++slot) {
        SlotResult result;
        result.slot = slot;
        if (station_->Slot(slot).record.slotKind == kBarcodeSlot) {
            result.kind = SlotKind::Barcode;
            result.barcode = station_->ReadBarcodeOf(slot);
        } else {
            // Slots are numbered from 1; their strictness entries from 0.
            const Strictness& strict = strictness_[static_cast<size_t>(slot) - 1];
            if (!later) {
                result.inspection = InspectRefined(slot, strict.quality, strict.judgement);
            } else {
                result.inspection = station_->InspectSlot(slot, strict.quality, strict.judgement);
                if (result.inspection.verdict == Verdict::Ok)
                    later->pending_.push_back({results.size(), station_->DetachRefinementOf(slot)});
            }
        }
        results.push_back(std::move(result));
    }
    return results;
}

// ---- Refinement apart ------------------------------------------------------------------------

PoseRefinement::PoseRefinement() = default;
PoseRefinement::~PoseRefinement() = default;
PoseRefinement::PoseRefinement(PoseRefinement&&) noexcept = default;
PoseRefinement& PoseRefinement::operator=(PoseRefinement&&) noexcept = default;

// Const and built from copies, so it may run on another thread and may be repeated. Each run calls
// Refine again and overwrites the same reports.
void PoseRefinement::RefineInto(std::vector<SlotResult>& results) const {
    if (results.size() != resultCount_)
        throw Error("pose refinement: " + std::to_string(results.size()) + " results given, but the inspection gave " +
                    std::to_string(resultCount_));
    for (const Pending& pending : pending_) {
        const RefinedPose pose = pending.refinement.Refine();
        // An invalid pose leaves the report's `refined` as it was.
        if (pose.valid) results[pending.result].inspection.refined = pose;
    }
}

void Inspector::Reset() {
    station_->Reset();
    refusal_.clear();
    // One default entry, matching the single fresh slot the station starts again with.
    strictness_.assign(1, Strictness{});
}

}  // namespace kensa
