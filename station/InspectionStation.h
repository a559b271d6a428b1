#pragma once
// Kensa as a library: start here.
//
// An InspectionStation is one inspection station. Load a reference picture, place the 320 x 240
// reference window on it, draw the inspection frame around a pattern in that window and
// register it; then every later picture of the same size is searched for the pattern anywhere
// in the window at any rotation, verified by correlation and judged OK or NG:
//
//     kensa::QtPictureReader files;            // or any kensa::PictureReader of your own
//     kensa::InspectionStation inspector;
//     inspector.SetPictureReader(&files);
//     inspector.LoadPicture("reference.bmp");
//     inspector.PlaceReferenceWindow({40, 30});
//     inspector.SetInspectionFrame({100, 80}, {180, 140});
//     inspector.Register();
//     inspector.LoadPicture("part-0001.bmp");
//     const kensa::InspectionReport report = inspector.Inspect(50);
//     if (report.verdict == kensa::Verdict::Ok) std::cout << report.line << "\n";
//
// Inspectors are independent of one another: each owns its slots, pictures and work buffers.
// Beneath it, Engine() gives the inspection engine with the slot table and its operations.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kensa/Bitmap24.h>
#include <kensa/Errors.h>
#include <kensa/Geometry.h>
#include "engine/InspectionEngine.h"
#include "operator/OperatorLogic.h"
#include "engine/refinement/PoseRefinement.h"
#include "engine/records/SlotTable.h"

namespace kensa {

enum class Verdict { NotJudged, Ok, Ng };

// What loading a picture did: the first picture (after start-up or a reset) places the
// reference window, resetting the slots first when the window did not fit the view; a later
// picture must have the first one's size, else it is blanked.
enum class PictureLoad { First, FirstAfterReset, Next, SizeMismatch };

// How the second corner of the inspection frame is taken: clamped and limited as a drag on the
// window would be, or as given (any size class).
enum class FrameCorner { Dragged, AsGiven };

// Why a registration was refused: the registered pattern, searched for in its own picture,
// was not found where it was drawn.
enum class RegistrationProblem {
    NearEdge,       // the frame lies too near the reference window's edge for the search to reach it
    LittleTexture,  // the pattern has too little texture to be found again
    Repeats,        // the pattern repeats elsewhere in the window: a second place scores nearly as well
};

// A registration that did not prove itself. The slot is left as it was before; what() says
// why in the operator's words.
class RegistrationRefused : public Error {
public:
    RegistrationRefused(RegistrationProblem problem, const std::string& message)
        : Error(message), problem_(problem) {}
    RegistrationProblem problem() const { return problem_; }

private:
    RegistrationProblem problem_;
};

struct InspectionReport {
    Verdict verdict = Verdict::NotJudged;
    int32_t code = -1;            // the engine's result (InspectOutcome); -1 when not run
    int32_t judgement = 0;        // 判定値: the verified correlation in percent
    int32_t quality = 0;          // 検索品質値
    long double tiltDeg = 0;      // clockwise turn on the screen
    std::string tiltText;         // tiltDeg as the result line shows it
    std::chrono::microseconds takt{0};  // the search, steady clock
    uint32_t clockBefore = 0;     // millisecond clock readings around the search, as the
    uint32_t clockAfter = 0;      // window's result line takes its takt time from them
    std::string line;             // the result line after "OK  "; empty unless OK
    // NG although the pattern was found: its 判定値 stayed below the verdict's threshold. The
    // values above are then those of what was found.
    bool belowJudgement = false;
    std::array<Point, 4> outline{};  // found corners, reference window pixels: top-left,
                                     // top-right, bottom-right, bottom-left of the turned frame
    Point centre;                 // centre of the found pattern, picture pixels
    // The raw values (SlotRecord::results) of what this search found; all 0 when it found nothing.
    std::array<int32_t, kResultCount> results{};
};

// A barcode slot: the region of the reference window holding the label and what it must say.
struct BarcodeSettings {
    BoundRect region;             // reference window pixels, inside the 2-pixel margin
    std::string expected;         // Code 39 text without start and stop characters
    int32_t scanLines = 3;
    int32_t grayConversion = 0;   // 0 red, 1 luma, 2 mean of the channels
    int32_t smoothing = 0;
    int32_t separabilityPercent = 0;
};

struct BarcodeReport {
    Verdict verdict = Verdict::NotJudged;
    int32_t code = 0;             // the engine's result (BarcodeOutcome)
    std::string text;             // the text the reading scan lines agree on (AgreedText)
    std::vector<std::string> lineTexts;  // the text of each scan line
    std::array<int32_t, kResultCount> results{};
};

// Whether a 320 x 240 reference window with its top-left corner at `topLeft` lies inside
// `picture`.
bool ReferenceWindowFits(Point topLeft, const Bitmap24& picture);

// The report of an inspection of `record` whose engine result was `code`, with the clock
// readings around it. Used by InspectionStation::Inspect; the window builds its banner from it.
InspectionReport MakeInspectionReport(const SlotRecord& record, int32_t code, uint32_t clockBefore,
                                      uint32_t clockAfter);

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
    bool SetInspectionFrame(Point press, Point release, FrameCorner corner = FrameCorner::Dragged);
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

    // Fresh slots, blank pictures, nothing loaded.
    void Reset();
    // Only the slots; the pictures stay (a first picture whose window does not fit the view).
    void ResetSlots() { engine_->ResetSlots(); }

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
    InspectionReport RunInspection(int32_t quality, int32_t judgement);
    // Inspects the registration picture with the pattern just registered; throws
    // RegistrationRefused unless it is found where it was drawn.
    void ProveRegistration();

    std::unique_ptr<InspectionEngine> engine_;
    std::unique_ptr<KeptPictures> pictures_;
    std::string currentFile_;
    PictureSize refusedSize_;
};

}  // namespace kensa
