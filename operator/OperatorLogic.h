#pragma once
// Operator-side rules shared by the window and the command line: placing the reference
// window, the inspection frame, the thresholds and the result line.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <kensa/Geometry.h>
#include "engine/records/EngineState.h"
#include "engine/InspectionEngine.h"

namespace kensa {

// The size of the overview of the whole picture and of the reference window (the working
// raster).
constexpr int kViewWidth = 320;
constexpr int kViewHeight = 240;

// The non-UI part of the window's first showing: the ring and annulus point sets, and a new
// engine whose source picture is 320 x 240 black and whose work picture is 320 x 240 white,
// with two fresh slots in use and no first picture yet. The polar tables (PreparePolarTables)
// must have been filled before.
std::unique_ptr<InspectionEngine> StartUpSession();

// After a first picture has been read into the engine's source picture: sets the source size,
// the scales, the view window and the working slot's referenceWindow. When the reference window does not fit the view,
// calls resetData (which must reset the slots) and places the window at the origin.
// Returns true when resetData was called. Throws Error for a picture without pixels,
// before anything is changed.
bool PlaceFirstPicture(InspectionEngine& engine, const std::function<void()>& resetData);

// Puts the view window (its size kept) where the reference window with top-left `topLeft`,
// in picture pixels, shows on the 320 x 240 overview.
void ShowReferenceWindowInView(PictureState& picture, Point topLeft);

// Moves the view window by (dx, dy) view pixels, clamped so it stays inside the 320 x 240 view.
void MoveViewWindow(InspectionEngine& engine, int dx, int dy);

// End of a drag on the view: converts the view window to the working slot's referenceWindow and stores it
// as the working slot's saved reference window. Before any picture has been placed (scales 0) there is
// nothing to convert: returns false and changes nothing.
bool CommitViewWindow(InspectionEngine& engine);

// Label texts.
std::string ReferenceWindowLabel(const BoundRect& r);  // "基準枠 X:..."
std::string InspectionFrameLabel(const BoundRect& r);  // "検査枠 X:..."

// Clamps the moving corner of a frame drag to 3..316 x 3..236 and limits its extent.
Point LimitFramePoint(Point press, Point moving);

// Normalises the frame from press to release (release already limited) into the working
// slot's record: inspectionFrame, descriptorArea, searchArea, sizeClass, squareArrangement,
// and registration state 0 when it does not fit.
// Also sets the engine's current size class.
void SetInspectFrame(InspectionEngine& engine, Point press, Point release);

// The number in the quality box: a whole number, or 50 when the text is not one. Leading
// blanks and one sign are accepted; anything after the digits (blanks included) is not, nor
// a number outside the 32-bit range. The text is UTF-8; full-width digits, signs and blanks
// (U+FF10 to U+FF19, U+FF0B, U+FF0D, U+3000), as Japanese input mode types them, count as
// their ASCII forms.
int32_t ParseQuality(const std::string& text);
// The whole number in a box's text, read as ParseQuality reads it (numbers beyond 2^40 in
// magnitude are kept as 2^40); nullopt when the text is not a whole number.
std::optional<int64_t> WholeNumberIn(const std::string& text);

// The search quality and the verdict's threshold (検索品質, 判定基準) are whole numbers in
// kMinStrictness..kMaxStrictness; a box whose text is not a whole number counts as
// kDefaultStrictness.
constexpr int32_t kMinStrictness = 1;
constexpr int32_t kMaxStrictness = 100;
constexpr int32_t kDefaultStrictness = 50;
bool IsStrictness(int64_t value);
// The number in a strictness box: as ParseQuality reads it (kDefaultStrictness for a text that
// is not a whole number), or nullopt for a whole number outside the range.
std::optional<int32_t> StrictnessFromText(const std::string& text);
// "<what> must be a whole number from 1 to 100, not <value>".
std::string StrictnessRangeMessage(const std::string& what, const std::string& value);
// Throws Error with that message for a search quality or a judgement threshold outside the range.
void RequireStrictness(int32_t quality, int32_t judgement);
// Compare[0..2] of `record` from the number q.
void SetThresholds(SlotRecord& record, int32_t q);

struct InspectionResult {
    int32_t judgement = 0;   // 判定値
    int32_t quality = 0;     // 検索品質値
    long double tiltDeg = 0; // 傾き(度)
    long double taktS = 0;   // タクト(秒)
    std::string tiltText;    // tiltDeg as the line shows it ("%.1f")
    std::string taktText;    // taktS as the line shows it ("%.2f")
    std::string line;        // " 判定値: ..." without the leading "OK  "
};
// The registration command on the working slot: registration state 3, smoothing divisor 42,
// the engine's registration file := fileName,
// then the engine's RegisterTemplate. Errors of the engine (an unreadable file) propagate.
void RegisterWorkingSlot(InspectionEngine& engine, const std::string& fileName);

// One inspection of the working slot as the inspect command runs it: thresholds from the
// quality text, the clock read just before and just after Inspect. Does nothing and
// returns code -1 when the working slot is not registered (registration state below 3). ClearInspectionState is left to
// the caller, after it has shown the result.
struct InspectionRun {
    int32_t code = -1;  // Inspect's result; -1 when not run
    uint32_t t0 = 0;
    uint32_t t1 = 0;
};
InspectionRun RunInspection(InspectionEngine& engine, const std::string& qualityText);

// The values shown for a found pattern, from the record's results and the clock readings.
InspectionResult ComputeInspectionResult(const SlotRecord& record, uint32_t t0, uint32_t t1);

}  // namespace kensa
