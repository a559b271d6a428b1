/*
 * Sets up the shared test engine: the module tables are built once per process, one EngineProbe
 * reads its pictures through the in-memory TestPictureReader, and each EngineFixture test starts
 * from reset session state and a white work raster. RegisterCameraWindow calls UseCameraWindow,
 * fills slot 1 with SetWideFrame, then RegisterTemplate and PrepareSearch, in that order, so the
 * picture stored under "window" and the engine's source agree before registration reads it.
 */
#include "EngineTestSupport.h"

#include "engine/tables/PolarTables.h"
#include "support/SessionState.h"

namespace kensa::test {

void BuildTablesOnce() {
    // A function-local static is initialised once, on the first call, so repeated calls do not
    // rebuild the tables.
    static const bool built = [] {
        PreparePolarTables();
        BuildPointSets();
        return true;
    }();
    (void)built;
}

EngineProbe& Engine() {
    // The tables must exist before the engine below is first constructed.
    BuildTablesOnce();
    static EngineProbe engine;
    static const bool readerSet = [] {
        engine.SetPictureReader(&Pictures());
        return true;
    }();
    (void)readerSet;
    return engine;
}

TestPictureReader& Pictures() {
    static TestPictureReader reader;
    return reader;
}

void EngineFixture::SetUp() {
    ResetSessionState(engine);
    // Each test gets a fresh white work raster, whatever the previous test left in it.
    Engine().Picture().work.SetSize(kWorkWidth, kWorkHeight, kWhite);
}

void EngineFixture::TearDown() { engine.ClearInspectionState(); }

void SetWideFrame(SlotRecord& r, int32_t s, BoundRect frame) {
    // Centre of the frame, e.g. X1 110 and X2 190 give cx = 110 + 40 = 150.
    const int32_t cx = frame.X1 + (frame.X2 - frame.X1) / 2;
    const int32_t cy = frame.Y1 + (frame.Y2 - frame.Y1) / 2;
    r.inspectionFrame = frame;
    r.descriptorArea = BoundRect::FromCorners(cx - TmpSize[s] + 1, cy - TmpHalf[s], cx + TmpSize[s] - 1,
                                        cy + TmpHalf[s]);
    r.searchArea = BoundRect::FromCorners(2, 2, 316, 236);
    r.sizeClass = s;
    r.squareArrangement = 0;
    r.registrationState = 3;
    r.smoothingDivisor = 42;
}

void EngineFixture::UseCameraWindow() {
    // A 320 x 240 cut taken from (32, 72) of the photograph.
    const Bitmap24 window = Crop(LoadPhoto("camera384.bmp"), 32, 72, 320, 240);
    Pictures().Put("window", window);
    Engine().Picture().source = window;
    Engine().Picture().sourceWidth = kWorkWidth;
    Engine().Picture().sourceHeight = kWorkHeight;
    Engine().Picture().registrationFile = "window";
}

void EngineFixture::RegisterCameraWindow(BoundRect frame) {
    UseCameraWindow();
    SetWideFrame(Working(), 1, frame);
    engine.RegisterTemplate(1);
    engine.PrepareSearch();
}

std::string PhotoPath(const std::string& name) { return std::string(KENSA_TEST_DATA) + "/photos/" + name; }

Bitmap24 LoadPhoto(const std::string& name) {
    Bitmap24 picture;
    QtPictureReader().ReadPicture(PhotoPath(name), picture);
    return picture;
}

Bitmap24 Crop(const Bitmap24& src, int x, int y, int w, int h) {
    Bitmap24 out(w, h);
    // Copies the w x h block at (x, y) of src to the origin of out.
    out.CopyRect(0, 0, src, x, y, w, h);
    return out;
}

}  // namespace kensa::test
