#pragma once
// The inspection station beneath the public kensa::Inspector and the window: one engine with
// its slots, the pictures it was given and the operator's rules for them (the first picture
// places the reference window, later ones must have its size, a registration proves itself).
// The window works on it directly, since it also draws the overview and follows the drags;
// everyone else goes through <kensa/Inspector.h>.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kensa/Bitmap24.h>
#include <kensa/Errors.h>
#include <kensa/Geometry.h>
#include <kensa/Reports.h>
#include "engine/InspectionEngine.h"
#include "operator/OperatorLogic.h"
#include "engine/refinement/PoseRefinement.h"
#include "engine/records/SlotTable.h"

namespace kensa {

// What loading a picture did: the first picture (after start-up or a reset) places the
// reference window, resetting the slots first when the window did not fit the view; a later
// picture must have the first one's size, else it is blanked.
enum class PictureLoad { First, FirstAfterReset, Next, SizeMismatch };

// The report of an inspection of `record` whose engine result was `code`, with the clock
// readings around it. Used by InspectionStation::Inspect; the window builds its banner from it.
InspectionReport MakeInspectionReport(const SlotRecord& record, int32_t code, uint32_t clockBefore,
                                      uint32_t clockAfter);

// What the last registration of a slot took: the reference window and the frame it registered,
// and the window's pixels as the picture showed them. A recipe is made of these
// (station/StationRecipe.h), so that a frame drawn or a window moved since is not in it.
struct SlotRegistration {
    BoundRect referenceWindow;  // picture pixels
    BoundRect frame;            // the inspection frame, or a barcode's region: window pixels
    int32_t sizeClass = 0;
    Bitmap24 pixels;            // 320 x 240; empty while the slot was never registered
};

class InspectionStation {
public:
    // Fills the shared lookup tables if no inspector has yet, and starts with two fresh slots,
    // no picture loaded.
    InspectionStation();
    ~InspectionStation();
    InspectionStation(const InspectionStation&) = delete;
    InspectionStation& operator=(const InspectionStation&) = delete;

    void SetPictureReader(PictureReader* reader);
    void SetMessagePump(MessagePump pump) { engine_->SetMessagePump(std::move(pump)); }
    // Threads of the search; 0 means one per processor core. Results do not depend on it.
    void SetThreadCount(int32_t threads) { engine_->SetThreadCount(threads); }

    // ---- Pictures ------------------------------------------------------------------------
    // Reads a picture through the picture reader. Throws PictureError, changing nothing, when
    // it cannot be read. A picture of another size than RequiredPictureSize() is refused before
    // it is decoded where the reader can tell its size from the header: SizeMismatch, with the
    // picture on display blanked at its own size.
    PictureLoad LoadPicture(const std::string& fileName);
    // The same with a picture already in memory; registration takes it again from here.
    PictureLoad UsePicture(Bitmap24 picture, const std::string& name);
    // Copies `part` into the picture taken last by UsePicture at `topLeft` (clipped), both into
    // the picture on hand and into the one registration takes again: the same as taking the
    // changed picture again under its name, without copying the whole of it. For a recipe,
    // whose slots are registered one after another on one picture that differs only in their
    // windows. Throws Error when the picture on hand is not one taken by UsePicture.
    void PastePicturePart(const Bitmap24& part, Point topLeft);
    // The file the picture on display came from; empty when none does (nothing loaded, a
    // blanked picture, after a reset).
    const std::string& CurrentFile() const { return currentFile_; }
    // The size every further picture must have: the first picture's, once a pattern is
    // registered; 0 x 0 while any size is taken.
    PictureSize RequiredPictureSize() const;
    // The size of the last picture refused for its size (PictureLoad::SizeMismatch).
    PictureSize RefusedPictureSize() const { return refusedSize_; }

    // ---- The reference window --------------------------------------------------------------
    // Puts the working slot's reference window at `topLeft` (picture pixels). Throws Error
    // when the window would leave the picture.
    void PlaceReferenceWindow(Point topLeft);
    // A drag of the reference window on the 320 x 240 overview: moves it by view pixels, then
    // commits it to the working slot (false before any picture).
    void MoveViewWindow(int dx, int dy);
    bool CommitViewWindow();

    // ---- Registration ----------------------------------------------------------------------
    // The inspection frame from `press` to `release` in reference window pixels. False (and
    // the slot left without a frame) when the frame does not fit the window once squared up.
    bool SetInspectionFrame(Point press, Point release, FrameCorner corner);
    // Registers the frame's pattern from the current picture, then proves it: the picture is
    // inspected with the new pattern, which must be found OK where it was drawn (centre within
    // one pixel, tilt within one degree) and nowhere else nearly as well. Throws
    // RegistrationRefused when it is not, Error when there is no picture, PictureError
    // when it cannot be read again; the slot is then as it was.
    void Register();
    // Makes the working slot a barcode slot with `settings` and registers it. Throws Error,
    // changing nothing, for an empty expected text.
    void RegisterBarcode(const BarcodeSettings& settings);
    bool Registered() const;
    // Whether any slot after the overview slot is registered: then every picture must have the
    // registration picture's size.
    bool AnyRegistered() const;

    // ---- Inspection --------------------------------------------------------------------------
    // Searches the registered pattern in the current picture. `quality` is the search quality
    // and `judgement` the verdict's threshold, both whole numbers 1..100 (kMinStrictness to
    // kMaxStrictness): a result is OK only when its 判定値 reaches both. Throws Error, and
    // inspects nothing, for a value outside that range. The text form takes what an operator
    // typed in the two boxes (StrictnessFromText: a text that is not a whole number counts as
    // 50). A report with code -1 and nothing judged when no pattern is registered.
    InspectionReport Inspect(int32_t quality, int32_t judgement = kDefaultStrictness);
    InspectionReport Inspect(const std::string& qualityText, const std::string& judgementText = {});
    // The sub-pixel pose of the last OK inspection (valid = false otherwise).
    RefinedPose RefineLastPose() const;
    BarcodeReport ReadBarcode();

    // ---- Several slots ------------------------------------------------------------------------
    // Slot 0 is the overview slot; the window and a one-slot inspection use slot 1. A recipe
    // may add further slots, each registered in turn as the working slot (the last one).
    int32_t SlotCount() const { return engine_->Slots().count; }
    // Adds a slot after the working one and makes it the working slot, with the same reference
    // window and nothing registered. Throws Error when the table is full (kMaxSlots).
    int32_t AddSlot();
    // Makes the working slot follow slot `linked` (its number, 1..SlotCount()-2, a slot before
    // it): its window is placed where that slot's pattern was last found. 0 unlinks it.
    // Throws Error for any other slot.
    void LinkWorkingSlot(int32_t linked);
    // As Register, without the proof: for a pattern proven when it was first registered, whose
    // picture and frame come back unchanged (a recipe opened again).
    void RegisterProven();
    // Inspect and ReadBarcode for slot `slot` (1..SlotCount()-1) rather than the working slot.
    InspectionReport InspectSlot(int32_t slot, int32_t quality, int32_t judgement);
    BarcodeReport ReadBarcodeOf(int32_t slot);
    RefinedPose RefinePoseOf(int32_t slot) const;
    // RefinePoseOf, to be worked out later: what it reads, copied.
    DetachedRefinement DetachRefinementOf(int32_t slot) const;
    const InspectionSlot& Slot(int32_t slot) const;
    // What the last registration of slot `slot` took (1..SlotCount()-1).
    const SlotRegistration& Registration(int32_t slot) const;

    // Fresh slots (two again), blank pictures, nothing loaded.
    void Reset();
    // Only the slots (two again); the pictures stay (a first picture whose window does not fit
    // the view).
    void ResetSlots();

    // ---- Beneath ---------------------------------------------------------------------------
    SlotRecord& WorkingRecord();
    const SlotRecord& WorkingRecord() const;
    const InspectionSlot& WorkingSlot() const;
    int32_t WorkingSlotIndex() const { return engine_->Slots().count - 1; }
    PictureState& Picture() { return engine_->Picture(); }
    const PictureState& Picture() const { return engine_->Picture(); }
    InspectionEngine& Engine() { return *engine_; }
    const InspectionEngine& Engine() const { return *engine_; }

private:
    class KeptPictures;
    PictureLoad Place();
    PictureLoad RefuseSize(PictureSize refused);
    InspectionReport RunInspection(int32_t slot, int32_t quality, int32_t judgement);
    InspectionSlot& SlotInUse(int32_t slot, const char* operation);
    void RegisterWorking(bool prove);
    void KeepRegistration();
    // Inspects the registration picture with the pattern just registered; throws
    // RegistrationRefused unless it is found where it was drawn.
    void ProveRegistration();

    std::unique_ptr<InspectionEngine> engine_;
    std::unique_ptr<KeptPictures> pictures_;
    std::string currentFile_;
    PictureSize refusedSize_;
    std::array<SlotRegistration, kMaxSlots> registrations_;
};

}  // namespace kensa
