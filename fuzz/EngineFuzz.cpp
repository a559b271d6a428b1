// Fuzz target: registration and inspection as the window runs them (the operator rules of
// imaging/OperatorLogic.h: first picture, reference window drag, frame drag, registration,
// inspection with the quality text, ClearInspectionState), on pictures drawn from the input, with the slot
// record's settings sometimes changed to any values between the steps, as a caller may.
//
// Runs are kept short: small pictures, and a search rectangle of at most kMaxSearchSide pixels
// a side instead of the window's whole raster (a whole-raster search takes several seconds
// under the sanitizers).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include <kensa/Bitmap24.h>
#include <kensa/Errors.h>
#include "engine/records/EngineState.h"
#include "engine/InspectionEngine.h"
#include "operator/OperatorLogic.h"
#include "engine/tables/PolarTables.h"

namespace {

using namespace kensa;
using fuzz::FuzzInput;

constexpr int32_t kMinPictureSide = 8;
constexpr int32_t kMaxPictureWidth = 400;
constexpr int32_t kMaxPictureHeight = 300;
constexpr int kMaxShapes = 12;
constexpr int32_t kMaxShift = 6;
constexpr int32_t kMaxSearchSide = 90;
constexpr size_t kMaxQualityText = 8;
const std::string kReferenceName = "reference";
// What the registration button sets.
constexpr int32_t kRegisteredMode = 3;
constexpr int32_t kRegistrationNoise = 42;

void Require(bool property) {
    if (!property) std::abort();
}

// The engine reads the registered picture again by name: from memory here.
class MemoryPictures : public PictureReader {
public:
    Bitmap24 reference;
    void ReadPicture(const std::string& fileName, Bitmap24& into) override {
        if (fileName != kReferenceName) throw PictureError(fileName, "no such picture");
        into = reference;
    }
};

struct Session {
    MemoryPictures pictures;
    std::unique_ptr<InspectionEngine> engine;
};

Session& TheSession() {
    static Session session;
    return session;
}

InspectionEngine& TheEngine() { return *TheSession().engine; }

// The state right after start-up, whatever the last input left: a fresh engine.
void ResetSession() {
    PreparePolarTables();
    Session& session = TheSession();
    session.engine = StartUpSession();
    session.engine->SetPictureReader(&session.pictures);
}

uint8_t Level(FuzzInput& in) { return in.Byte(); }

// A gray ramp with filled rectangles and discs of input levels.
Bitmap24 DrawPicture(FuzzInput& in) {
    const int32_t width = in.InRange(kMinPictureSide, kMaxPictureWidth);
    const int32_t height = in.InRange(kMinPictureSide, kMaxPictureHeight);
    Bitmap24 picture(width, height);
    const int32_t ramp = in.InRange(0, 7);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const auto v = static_cast<uint8_t>((x + y) * ramp / 2);
            picture.SetPixel(x, y, Rgb{v, v, v});
        }
    const int shapes = in.Byte() % (kMaxShapes + 1);
    for (int i = 0; i < shapes; ++i) {
        const int32_t cx = in.InRange(0, width - 1);
        const int32_t cy = in.InRange(0, height - 1);
        const int32_t rx = in.InRange(1, 40);
        const int32_t ry = in.InRange(1, 40);
        const bool disc = in.Flag();
        const Rgb colour{Level(in), Level(in), Level(in)};
        for (int32_t y = std::max(cy - ry, 0); y <= std::min(cy + ry, height - 1); ++y)
            for (int32_t x = std::max(cx - rx, 0); x <= std::min(cx + rx, width - 1); ++x) {
                const int64_t dx = x - cx, dy = y - cy;
                if (!disc || dx * dx * ry * ry + dy * dy * rx * rx <= int64_t{rx} * rx * ry * ry)
                    picture.SetPixel(x, y, colour);
            }
    }
    return picture;
}

// The first picture moved by a few pixels, with some pixels changed.
Bitmap24 MovedPicture(FuzzInput& in, const Bitmap24& first) {
    const int32_t dx = in.InRange(-kMaxShift, kMaxShift);
    const int32_t dy = in.InRange(-kMaxShift, kMaxShift);
    Bitmap24 moved(first.Width(), first.Height());
    moved.CopyRect(0, 0, first, dx, dy, first.Width(), first.Height());
    const int changes = in.Byte();
    for (int i = 0; i < changes; ++i) {
        const uint8_t v = Level(in);
        moved.SetPixel(in.InRange(0, first.Width() - 1), in.InRange(0, first.Height() - 1),
                       Rgb{v, v, v});
    }
    return moved;
}

SlotRecord& Working() { return TheEngine().Slots().Working()->record; }

// The preparation settings, which the window leaves at 0 and a caller may set.
void ChangePreparation(FuzzInput& in, SlotRecord& r) {
    r.grayConversion = in.Field(-1, 3);
    r.smoothing = in.Field(-1, 4);
    r.gradientThreshold = in.Field(-1, 400);
}

// After registration: any values where a caller could put them.
void ChangeRecord(FuzzInput& in, SlotRecord& r) {
    ChangePreparation(in, r);
    r.smoothingDivisor = in.Field(-1, 100);
    if (in.Flag()) {
        r.linkedSlot = in.Field(-1, 3);
        SlotRecord& linked = TheEngine().Slots().entries[in.InRange(0, TheEngine().Slots().count - 1)]->record;
        linked.results[6] = in.Field(-628319, 628319);
        linked.results[16] = in.Field(-100, kMaxPictureWidth + 100);
        linked.results[17] = in.Field(-100, kMaxPictureHeight + 100);
    }
    if (in.Flag()) {
        r.inspectionFrame.W = in.Field(0, kWorkWidth);
        r.inspectionFrame.H = in.Field(0, kWorkHeight);
    }
    if (in.Flag()) r.squareArrangement = in.Field(-1, 2);
    if (in.Flag()) r.sizeClass = in.Field(-1, 5);
    if (in.Flag()) TheEngine().Slots().savedReferenceWindows[TheEngine().Slots().count - 1].X1 = in.Field(-10, kMaxPictureWidth);
}

// A small search rectangle anywhere in the raster, so that an inspection stays short.
void ChooseSearchRectangle(FuzzInput& in, SlotRecord& r) {
    const int32_t x1 = in.InRange(0, kWorkWidth - 1);
    const int32_t y1 = in.InRange(0, kWorkHeight - 1);
    const int32_t x2 = std::min(x1 + in.InRange(0, kMaxSearchSide), kWorkWidth - 1);
    const int32_t y2 = std::min(y1 + in.InRange(0, kMaxSearchSide), kWorkHeight - 1);
    r.searchArea = BoundRect::FromCorners(x1, y1, x2, y2);
}

// Registration of the working slot, undone as the window undoes it when it fails.
bool Register(InspectionEngine& engine) {
    SlotRecord& r = Working();
    const int32_t mode = r.registrationState;
    const int32_t noise = r.smoothingDivisor;
    try {
        RegisterWorkingSlot(engine, kReferenceName);
        return true;
    } catch (const Error&) {
        r.registrationState = mode;
        r.smoothingDivisor = noise;
        return false;
    }
}

void Inspect(InspectionEngine& engine, const std::string& quality) {
    try {
        const InspectionRun run = RunInspection(engine, quality);
        Require(run.code >= -1 && run.code <= 2);
        if (run.code > 0) Require(Working().verdict == run.code);
        if (run.code == 1)
            Require(!ComputeInspectionResult(Working(), run.t0, run.t1).line.empty());
    } catch (const Error&) {
        // Settings the engine refuses.
    }
    engine.ClearInspectionState();
}

// The overview slot 0 with the working slot's frame: registration and inspection on the whole
// picture reduced in size.
void InspectOverview(InspectionEngine& engine, FuzzInput& in, const std::string& quality) {
    SlotRecord& overview = TheEngine().Slots().entries[0]->record;
    overview = Working();
    overview.number = 0;
    overview.registrationState = kRegisteredMode;
    overview.smoothingDivisor = kRegistrationNoise;
    SetThresholds(overview, ParseQuality(quality));
    try {
        engine.RegisterTemplate(0);  // sets the search rectangle over the whole reduced picture
        ChooseSearchRectangle(in, overview);
        const int32_t code = engine.Inspect(0);
        Require(code >= 0 && code <= 2);
    } catch (const Error&) {
    }
    engine.ClearInspectionState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    ResetSession();
    Session& session = TheSession();
    InspectionEngine& engine = *session.engine;
    engine.SetThreadCount(1 + in.Byte() % 2);

    session.pictures.reference = DrawPicture(in);
    TheEngine().Picture().source = session.pictures.reference;
    PlaceFirstPicture(TheEngine(), [] { TheEngine().ResetSlots(); });
    MoveViewWindow(TheEngine(), in.InRange(-kViewWidth, kViewWidth), in.InRange(-kViewHeight, kViewHeight));
    CommitViewWindow(TheEngine());
    const Point press{in.InRange(0, kViewWidth - 1), in.InRange(0, kViewHeight - 1)};
    const Point release{in.InRange(-20, kViewWidth + 20), in.InRange(-20, kViewHeight + 20)};
    SetInspectFrame(TheEngine(), press, LimitFramePoint(press, release));
    if (in.Flag()) ChangePreparation(in, Working());

    const bool overview = in.Flag();
    TheEngine().Picture().registrationFile = kReferenceName;
    if (!overview && !Register(engine)) return 0;
    if (!overview) ChooseSearchRectangle(in, Working());
    if (in.Flag()) ChangeRecord(in, Working());

    TheEngine().Picture().source = MovedPicture(in, session.pictures.reference);
    const std::string quality =
        in.Flag() ? in.Text(kMaxQualityText) : std::to_string(in.Field(0, 100));
    if (overview)
        InspectOverview(engine, in, quality);
    else
        Inspect(engine, quality);
    return 0;
}
