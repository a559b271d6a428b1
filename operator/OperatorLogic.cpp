/*
 * Holds the operator-side steps between the window or command line and the inspection engine.
 * StartUpSession builds the engine. The view functions convert between the 320 x 240 overview and
 * the reference window in picture pixels, through the scale kept in PictureState. LimitFramePoint
 * and SetInspectFrame turn a drag into the working slot's frame. The text readers, SetThresholds,
 * RunInspection and ComputeInspectionResult carry a typed quality through Inspect to the result
 * line.
 */
#include "operator/OperatorLogic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string_view>

#include <kensa/Errors.h>
#include "engine/records/EngineUnits.h"
#include "support/Clock.h"
#include "engine/tables/PolarTables.h"

namespace kensa {

namespace {

// Moving corner of a frame drag: kept off the raster's border, extent limited.
constexpr int32_t kFrameMinX = 3;
constexpr int32_t kFrameMaxX = 316;
constexpr int32_t kFrameMinY = 3;
constexpr int32_t kFrameMaxY = 236;
// A drag may extend this far along its longer axis, and kFrameShortLimit along the other.
constexpr int32_t kFrameLongLimit = 120;
constexpr int32_t kFrameShortLimit = 60;

// Size class from the larger frame extent.
constexpr int32_t kClass2Extent = 120;
constexpr int32_t kClass3Extent = 160;
constexpr int32_t kClass4Extent = 200;

constexpr BoundRect kSearchArea{2, 2, 316, 236, 315, 235};

constexpr int32_t kDefaultQuality = 50;
constexpr int32_t kRegistrationNoise = 42;

bool IsOdd(int32_t v) { return (v & 1) != 0; }

SlotRecord* WorkingRecord(InspectionEngine& engine) {
    InspectionSlot* slot = engine.Slots().Working();
    return slot ? &slot->record : nullptr;
}

std::string SizeLabel(const char* title, const BoundRect& r) {
    return std::string(title) + " X:" + std::to_string(r.X1) + "  Y:" + std::to_string(r.Y1) +
           "  W:" + std::to_string(r.W) + "  H:" + std::to_string(r.H);
}

// Grows an ordered extent lo..hi until hi - lo is a multiple of 4.
void MakeExtentMultipleOfFour(int32_t& lo, int32_t& hi) {
    // Example: for lo 10 and hi 15, the odd difference 5 moves hi to 16. Half of 6 is odd, so both
    // ends grow, giving 9..17 and a difference of 8.
    if (IsOdd(hi - lo)) ++hi;
    if (IsOdd((hi - lo) / 2)) {
        --lo;
        ++hi;
    }
}

// Extents 0..119 give class 1, 120..159 class 2, 160..199 class 3, and 200 or more class 4.
int32_t SizeClassFor(int32_t extent) {
    if (extent < kClass2Extent) return 1;
    if (extent < kClass3Extent) return 2;
    if (extent < kClass4Extent) return 3;
    return 4;
}

// Keeps moving within limit of press on either side: press 100, moving 250 and limit 120 give 220.
int32_t LimitAxis(int32_t press, int32_t moving, int32_t limit) {
    if (moving - press > limit) return press + limit;
    if (press - moving > limit) return press - limit;
    return moving;
}

// Fixed-point text of v with `digits` decimals, ties rounded away from zero; a result that
// rounds to zero carries no minus sign.
std::string FormatFixed(long double v, int digits) {
    constexpr int kExactDigits = 30;  // far below the spacing of extended values near a tie
    char exact[128];
    if (!std::isfinite(v)) {
        std::snprintf(exact, sizeof exact, "%.*Lf", digits, v);
        return exact;
    }
    // Prints the magnitude with 30 decimals and rounds by hand, so the digit after the last kept
    // one decides ties. digits must stay below kExactDigits for s[keep] to exist.
    std::snprintf(exact, sizeof exact, "%.*Lf", kExactDigits, std::fabs(v));
    std::string s(exact);
    const size_t point = s.find('.');
    const size_t keep = point + 1 + static_cast<size_t>(digits);
    const bool roundUp = s[keep] >= '5';
    s.resize(digits > 0 ? keep : point);
    // The carry runs from the last digit leftward, skipping the point. With no decimals, 9.5 is
    // cut to "9"; the carry then turns it into "0" and prepends 1, giving "10".
    if (roundUp) {
        size_t i = s.size();
        while (i > 0) {
            --i;
            if (s[i] == '.') continue;
            if (s[i] != '9') {
                ++s[i];
                break;
            }
            s[i] = '0';
            if (i == 0) s.insert(s.begin(), '1');
        }
    }
    // Drops the sign when the rounded digits are all zero, so -0.04 with one decimal prints "0.0"
    // rather than "-0.0".
    const bool allZero = s.find_first_not_of("0.") == std::string::npos;
    return (v < 0 && !allZero) ? "-" + s : s;
}

}  // namespace

std::unique_ptr<InspectionEngine> StartUpSession() {
    BuildPointSets();
    auto engine = std::make_unique<InspectionEngine>();
    PictureState& picture = engine->Picture();
    picture.source.SetSize(kViewWidth, kViewHeight, kBlack);
    picture.work.SetSize(kWorkWidth, kWorkHeight, kWhite);
    engine->Slots().count = kSlotsInUse;
    picture.sourceWidth = 0;
    picture.sourceHeight = 0;
    engine->ResetSlots();
    return engine;
}

bool PlaceFirstPicture(InspectionEngine& engine, const std::function<void()>& resetData) {
    PictureState& picture = engine.Picture();
    // Both checks throw before any field is changed, so a refused picture leaves the engine as it
    // was.
    if (picture.source.Empty()) throw Error("the picture has no pixels");
    if (!WorkingRecord(engine)) throw Error("no inspection slots: start-up has not run");
    picture.sourceWidth = picture.source.Width();
    picture.sourceHeight = picture.source.Height();
    const double sx = static_cast<double>(static_cast<long double>(kViewWidth) / picture.sourceWidth);
    const double sy = static_cast<double>(static_cast<long double>(kViewHeight) / picture.sourceHeight);
    // The smaller ratio makes the whole picture fit. A 1280 x 480 source gives 0.25 and 0.5, and
    // 0.25 is used for both axes.
    const double s = std::min(sx, sy);
    picture.scaleX = s;
    picture.scaleY = s;

    const BoundRect& before = WorkingRecord(engine)->referenceWindow;
    BoundRect& view = picture.viewWindow;
    view.W = RoundHalfUp(kWorkWidth * static_cast<long double>(s));
    view.H = RoundHalfUp(kWorkHeight * static_cast<long double>(s));
    ShowReferenceWindowInView(picture, {before.X1, before.Y1});

    bool reset = false;
    if (view.X2 >= kViewWidth || view.Y2 >= kViewHeight) {
        resetData();
        reset = true;
        view = BoundRect::FromCorners(0, 0, view.W - 1, view.H - 1);
    }

    // resetData may have replaced the slot objects: look the working record up again.
    BoundRect& size = WorkingRecord(engine)->referenceWindow;
    // Converts back by dividing by the scale, so the reference window's top-left lands on the
    // picture pixel nearest the view's. Its size is always the whole work raster.
    size.X1 = RoundHalfUp(picture.viewWindow.X1 / static_cast<long double>(s));
    size.Y1 = RoundHalfUp(picture.viewWindow.Y1 / static_cast<long double>(s));
    size.W = kWorkWidth;
    size.H = kWorkHeight;
    size.X2 = size.X1 + kWorkWidth - 1;
    size.Y2 = size.Y1 + kWorkHeight - 1;
    return reset;
}

void ShowReferenceWindowInView(PictureState& picture, Point topLeft) {
    BoundRect& view = picture.viewWindow;
    // Multiplies picture pixels by the scale and rounds half up: top-left (100, 60) at scale 0.5
    // gives (50, 30). The width and height are kept.
    view.X1 = RoundHalfUp(topLeft.X * static_cast<long double>(picture.scaleX));
    view.Y1 = RoundHalfUp(topLeft.Y * static_cast<long double>(picture.scaleY));
    view.X2 = view.X1 + view.W - 1;
    view.Y2 = view.Y1 + view.H - 1;
}

void MoveViewWindow(InspectionEngine& engine, int dx, int dy) {
    BoundRect& view = engine.Picture().viewWindow;
    int32_t nx = view.X1 + dx;
    int32_t ny = view.Y1 + dy;
    if (nx < 0) nx = 0;
    if (ny < 0) ny = 0;
    // Example: a 160-wide view at X1 150 moved by 20 would reach 330, so X1 becomes 320 - 160 =
    // 160.
    if (nx + view.W > kViewWidth) nx = kViewWidth - view.W;
    if (ny + view.H > kViewHeight) ny = kViewHeight - view.H;
    view.X1 = nx;
    view.Y1 = ny;
    view.X2 = nx + view.W - 1;
    view.Y2 = ny + view.H - 1;
}

bool CommitViewWindow(InspectionEngine& engine) {
    const PictureState& picture = engine.Picture();
    SlotRecord* record = WorkingRecord(engine);
    // Zero scales mean no picture has been placed. Refusing then avoids a division by zero.
    if (!record || picture.scaleX == 0 || picture.scaleY == 0) return false;
    BoundRect& size = record->referenceWindow;
    size.X1 = RoundHalfUp(picture.viewWindow.X1 / static_cast<long double>(picture.scaleX));
    size.Y1 = RoundHalfUp(picture.viewWindow.Y1 / static_cast<long double>(picture.scaleY));
    size.X2 = size.X1 + size.W - 1;
    size.Y2 = size.Y1 + size.H - 1;
    engine.Slots().savedReferenceWindows[engine.Slots().count - 1] = size;
    return true;
}

std::string ReferenceWindowLabel(const BoundRect& r) { return SizeLabel("基準枠", r); }
std::string InspectionFrameLabel(const BoundRect& r) { return SizeLabel("検査枠", r); }

Point LimitFramePoint(Point press, Point moving) {
    const int32_t x = std::clamp(moving.X, kFrameMinX, kFrameMaxX);
    const int32_t y = std::clamp(moving.Y, kFrameMinY, kFrameMaxY);
    // The axis with the larger clamped distance from press is the long one. Example: press (100,
    // 100) and moving (300, 150) is wide, giving (220, 150).
    const bool wide = std::abs(x - press.X) >= std::abs(y - press.Y);
    const int32_t limitAcross = wide ? kFrameLongLimit : kFrameShortLimit;
    const int32_t limitDown = wide ? kFrameShortLimit : kFrameLongLimit;
    return {LimitAxis(press.X, x, limitAcross), LimitAxis(press.Y, y, limitDown)};
}

void SetInspectFrame(InspectionEngine& engine, Point press, Point release) {
    SlotRecord* slotRecord = WorkingRecord(engine);
    if (!slotRecord) return;
    SlotRecord record = *slotRecord;

    int32_t x1 = std::min(press.X, release.X), x2 = std::max(press.X, release.X);
    int32_t y1 = std::min(press.Y, release.Y), y2 = std::max(press.Y, release.Y);
    // Both extents become multiples of 4 before the centres are taken, so each centre lies on a
    // whole pixel at an even distance from both edges.
    MakeExtentMultipleOfFour(x1, x2);
    MakeExtentMultipleOfFour(y1, y2);
    const int32_t cx0 = x1 + (x2 - x1) / 2;
    const int32_t cy0 = y1 + (y2 - y1) / 2;
    // Shifts the frame by one pixel so both centre coordinates share parity. For x 10..18 and y
    // 11..19 the centres are 14 and 15, so x moves to 11..19 and both centres become odd.
    if (!IsOdd(cx0) && IsOdd(cy0)) {
        ++x1;
        ++x2;
    } else if (IsOdd(cx0) && !IsOdd(cy0)) {
        ++y1;
        ++y2;
    }
    record.inspectionFrame = BoundRect::FromCorners(x1, y1, x2, y2);

    const int32_t k = SizeClassFor(std::max(x2 - x1, y2 - y1));
    engine.SetCurrentSizeClass(k);
    record.sizeClass = k;

    const int32_t cx = x1 + (x2 - x1) / 2;
    const int32_t cy = y1 + (y2 - y1) / 2;
    // A frame at least as wide as it is tall gets TmpSize on the horizontal axis, TmpHalf on the
    // vertical and squareArrangement 0. A taller frame has the axes swapped and gets 1.
    if (x2 - x1 >= y2 - y1) {
        record.descriptorArea = BoundRect::FromCorners(cx - TmpSize[k] + 1, cy - TmpHalf[k],
                                                 cx + TmpSize[k] - 1, cy + TmpHalf[k]);
        record.squareArrangement = 0;
    } else {
        record.descriptorArea = BoundRect::FromCorners(cx - TmpHalf[k], cy - TmpSize[k] + 1,
                                                 cx + TmpHalf[k], cy + TmpSize[k] - 1);
        record.squareArrangement = 1;
    }

    // A frame reaching outside the work raster is not kept; the growth above may push an edge past
    // it. Its areas are cleared and its registration state becomes 0.
    if (x1 < 0 || y1 < 0 || x2 >= kWorkWidth || y2 >= kWorkHeight) {
        record.registrationState = 0;
        record.inspectionFrame = {};
        record.descriptorArea = {};
        record.searchArea = {};
    } else {
        record.searchArea = kSearchArea;
    }
    *slotRecord = record;
}

namespace {

// Japanese input mode types digits, signs and blanks in their full-width forms.
struct FullWidthForm {
    std::string_view wide;  // UTF-8
    char ascii;
};
constexpr FullWidthForm kFullWidthForms[] = {
    {"０", '0'}, {"１", '1'}, {"２", '2'}, {"３", '3'}, {"４", '4'}, {"５", '5'}, {"６", '6'},
    {"７", '7'}, {"８", '8'}, {"９", '9'}, {"＋", '+'}, {"－", '-'}, {"　", ' '},
};

std::string NarrowFullWidthForms(const std::string& text) {
    std::string narrow;
    narrow.reserve(text.size());
    // Tries the full-width forms at each byte and otherwise copies that single byte. Other
    // multi-byte characters therefore pass through unchanged, byte by byte.
    for (size_t i = 0; i < text.size();) {
        const auto form = std::find_if(
            std::begin(kFullWidthForms), std::end(kFullWidthForms),
            [&](const FullWidthForm& f) { return text.compare(i, f.wide.size(), f.wide) == 0; });
        if (form == std::end(kFullWidthForms)) {
            narrow += text[i++];
        } else {
            narrow += form->ascii;
            i += form->wide.size();
        }
    }
    return narrow;
}

}  // namespace

std::optional<int64_t> WholeNumberIn(const std::string& typed) {
    const std::string text = NarrowFullWidthForms(typed);
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    // Past this many digits the number is out of every range asked for here.
    constexpr int64_t kLargestKept = int64_t{1} << 40;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        // Saturating at 2^40 keeps magnitude * 10 + 9 far inside int64, and a number that large
        // still lies outside every range checked.
        magnitude = std::min(magnitude * 10 + (c - '0'), kLargestKept);
    }
    return negative ? -magnitude : magnitude;
}

int32_t ParseQuality(const std::string& typed) {
    const std::optional<int64_t> value = WholeNumberIn(typed);
    if (!value || *value > std::numeric_limits<int32_t>::max() || *value < std::numeric_limits<int32_t>::min())
        return kDefaultQuality;
    return static_cast<int32_t>(*value);
}

bool IsStrictness(int64_t value) { return value >= kMinStrictness && value <= kMaxStrictness; }

void RequireStrictness(int32_t quality, int32_t judgement) {
    if (!IsStrictness(quality)) throw Error(StrictnessRangeMessage("the search quality", std::to_string(quality)));
    if (!IsStrictness(judgement))
        throw Error(StrictnessRangeMessage("the judgement threshold", std::to_string(judgement)));
}

std::optional<int32_t> StrictnessFromText(const std::string& typed) {
    const std::optional<int64_t> value = WholeNumberIn(typed);
    // "abc" counts as 50, "0" or "101" gives nullopt, and "１００" gives 100.
    if (!value) return kDefaultStrictness;
    if (!IsStrictness(*value)) return std::nullopt;
    return static_cast<int32_t>(*value);
}

std::string StrictnessRangeMessage(const std::string& what, const std::string& value) {
    return what + " must be a whole number from " + std::to_string(kMinStrictness) + " to " +
           std::to_string(kMaxStrictness) + ", not " + value;
}

void SetThresholds(SlotRecord& record, int32_t q) {
    const long double lq = q;
    // q 50 gives 0.6, 0.45 and 0.5. Each value is computed in long double and narrowed to double
    // once.
    record.thresholds[0] = static_cast<double>(lq * 0.008L + 0.2L);
    record.thresholds[1] = static_cast<double>(lq * 0.009L);
    record.thresholds[2] = static_cast<double>(lq * 0.01L);
}

void RegisterWorkingSlot(InspectionEngine& engine, const std::string& fileName) {
    SlotRecord* record = WorkingRecord(engine);
    if (!record) return;
    // Registration state and the smoothing divisor are set before RegisterTemplate runs on the
    // slot at index count - 1. If it throws, they stay set.
    record->registrationState = kRegistered;
    record->smoothingDivisor = kRegistrationNoise;
    engine.Picture().registrationFile = fileName;
    engine.RegisterTemplate(engine.Slots().count - 1);
}

InspectionRun RunInspection(InspectionEngine& engine, const std::string& qualityText) {
    InspectionRun run;
    SlotRecord* record = WorkingRecord(engine);
    if (!record || record->registrationState < kRegistered) return run;
    // Thresholds are rewritten from the box text on every run. A text that is not a whole number
    // uses 50.
    SetThresholds(*record, ParseQuality(qualityText));
    run.t0 = MillisecondClock();
    run.code = engine.Inspect(engine.Slots().count - 1);
    run.t1 = MillisecondClock();
    return run;
}

InspectionResult ComputeInspectionResult(const SlotRecord& record, uint32_t t0, uint32_t t1) {
    constexpr long double kPi = std::numbers::pi_v<long double>;
    const auto& dt = record.results;
    InspectionResult result;
    // The judgement undoes thresholds[2] = q * 0.01 and the quality undoes thresholds[0] = q *
    // 0.008 + 0.2, each after dividing by kScoreScale. Both truncate toward zero.
    result.judgement = static_cast<int32_t>(std::trunc(dt[7] / kScoreScale / 0.01L));
    const int32_t weaker = dt[5] < dt[2] ? dt[5] : dt[2];
    result.quality = static_cast<int32_t>(std::trunc((weaker / kScoreScale - 0.2L) / 0.008L));
    // Adding +0 turns the -0 of an unrotated pattern into 0.
    result.tiltDeg = -(dt[6] / kAngleUnitsPerRadian * 180.0L / kPi) + 0.0L;
    const uint32_t elapsedMs = t1 - t0;  // modulo 2^32: the clock may wrap in between
    result.taktS = elapsedMs / 1000.0L;
    result.tiltText = FormatFixed(result.tiltDeg, 1);
    result.taktText = FormatFixed(result.taktS, 2);
    result.line = " 判定値: " + std::to_string(result.judgement) +
                  "   検索品質値: " + std::to_string(result.quality) +
                  "   傾き(度): " + result.tiltText + "   タクト(秒): " + result.taktText;
    return result;
}

}  // namespace kensa
