// The whole chain on photographs: load, place the reference window, draw and register a frame
// through the operator rules, then inspect moved, turned, noisy and brightened scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "SceneSupport.h"
#include "operator/OperatorLogic.h"

namespace kensa::test {
namespace {

// Largest distance, in pixels, between the found centre and the expected one for a picture to
// count as found.
constexpr double kCentreTolerance = 2.0;  // pixels
constexpr double kTiltTolerance = 2.0;    // degrees
// Tighter tilt tolerance, used for the exact quarter turns.
constexpr double kExactTiltTolerance = 1.0;

// Frames in reference-window coordinates (press, release).
struct Frame {
    const char* name;
    Point press;
    Point release;
    // The size class the working state must show once this frame is registered.
    int32_t sizeClass;
};
constexpr Frame kWideClass1{"wide class 1", {110, 40}, {200, 90}, 1};
constexpr Frame kWideClass2{"wide class 2", {90, 40}, {220, 100}, 2};  // limited to 120 across
constexpr Frame kTallClass1{"tall class 1", {150, 60}, {190, 170}, 1};
constexpr Frame kAstronautFace{"astronaut face", {100, 20}, {180, 90}, 1};

const Bitmap24& Camera() {
    static const Bitmap24 camera = LoadPhoto("camera384.bmp");
    return camera;
}
// 640 x 480: the camera picture in the middle, mirrored around it; the reference window is
// dragged to (160, 120) in the picture.
const Bitmap24& CameraScene() {
    // The camera picture goes to (128, 48) and the rest of the 640 x 480 is filled by mirroring
    // it.
    static const Bitmap24 scene = MirrorExtend(Camera(), 640, 480, 128, 48);
    return scene;
}
constexpr int kCameraViewDx = 80;
constexpr int kCameraViewDy = 60;

// 320 x 240, used whole: rows 20..259 of the 320 x 320 astronaut picture.
const Bitmap24& Astronaut() {
    static const Bitmap24 astronaut = LoadPhoto("astronaut320.bmp");
    return astronaut;
}
constexpr int kAstronautTop = 20;
// Crops 320 x 240 starting at row kAstronautTop, so window y equals photo y minus 20.
Bitmap24 AstronautWindow(const Bitmap24& full) { return Crop(full, 0, kAstronautTop, 320, 240); }

const Bitmap24& Brick() {
    static const Bitmap24 brick = LoadPhoto("brick320x240.bmp");
    return brick;
}

// Code 1 is OK; the centre must lie within kCentreTolerance in straight-line distance, for example
// off by (1, 1) is 1.41 and passes, and AngleGap between the tilts must not exceed the given
// tolerance.
bool Found(const Verdict& v, double x, double y, double tilt, double tiltTolerance) {
    return v.code == 1 && std::hypot(v.centre.X - x, v.centre.Y - y) <= kCentreTolerance &&
           AngleGap(v.tilt, tilt) <= tiltTolerance;
}

// snprintf truncates anything past 159 characters rather than overrunning the buffer.
std::string Describe(const Verdict& v, double x, double y, double tilt) {
    char text[160];
    std::snprintf(text, sizeof text, "code %d, centre (%d, %d) tilt %.2f; expected (%.1f, %.1f) tilt %.1f",
                  v.code, v.centre.X, v.centre.Y, v.tilt, x, y, tilt);
    return text;
}

class EndToEnd : public EngineFixture {
protected:
    // Registers `frame` on the camera scene; returns the frame centre in picture coordinates.
    Point RegisterOnCamera(const Frame& frame) {
        // Loads the first picture again each time, so several frames can be registered one after
        // another in one test.
        LoadFirstPicture("camera scene", CameraScene(), kCameraViewDx, kCameraViewDy);
        const Point centre = RegisterFrame(engine, "camera scene", frame.press, frame.release);
        EXPECT_EQ(Working().sizeClass, frame.sizeClass) << frame.name;
        return centre;
    }
    Point RegisterOnAstronaut() {
        LoadFirstPicture("astronaut", AstronautWindow(Astronaut()), 0, 0);
        return RegisterFrame(engine, "astronaut", kAstronautFace.press, kAstronautFace.release);
    }
};

TEST_F(EndToEnd, TheRegisteredPictureUnchangedIsOkWithFullJudgementAndNoTilt) {
    for (const Frame& frame : {kWideClass1, kWideClass2, kTallClass1}) {
        const Point centre = RegisterOnCamera(frame);
        const Verdict v = Inspect(engine, CameraScene());
        EXPECT_EQ(v.code, 1) << frame.name;
        EXPECT_EQ(v.judgement, 100) << frame.name;
        EXPECT_EQ(v.tilt, 0.0) << frame.name;
        // The unchanged picture must give back the frame centre exactly, not merely within
        // tolerance.
        EXPECT_EQ(v.centre, centre) << frame.name;
        // The printed line must carry the same judgement and tilt as the fields.
        EXPECT_NE(v.line.find("判定値: 100 "), std::string::npos) << v.line;
        EXPECT_NE(v.line.find("傾き(度): 0.0 "), std::string::npos) << v.line;
    }
    const Point centre = RegisterOnAstronaut();
    const Verdict v = Inspect(engine, AstronautWindow(Astronaut()));
    EXPECT_EQ(v.code, 1);
    EXPECT_EQ(v.judgement, 100);
    EXPECT_EQ(v.tilt, 0.0);
    EXPECT_EQ(v.centre, centre);
}

TEST_F(EndToEnd, ExactQuarterTurnsAreFound) {
    for (const Frame& frame : {kWideClass1, kWideClass2, kTallClass1}) {
        const Point c = RegisterOnCamera(frame);
        for (int quarters = 1; quarters <= 3; ++quarters) {
            // Turned about the frame centre, so the centre stays at c and the tilt must be 90, 180
            // or 270 degrees.
            const Verdict v = Inspect(engine, TurnedQuarters(CameraScene(), quarters, c.X, c.Y));
            EXPECT_TRUE(Found(v, c.X, c.Y, 90.0 * quarters, kExactTiltTolerance))
                << frame.name << ", " << 90 * quarters << " degrees: " << Describe(v, c.X, c.Y, 90.0 * quarters);
        }
    }
}

TEST_F(EndToEnd, APictureWithoutThePatternIsNg) {
    RegisterOnAstronaut();
    // Code 2 is NG: a brick photo and a flat grey picture both lack the pattern.
    EXPECT_EQ(Inspect(engine, Brick()).code, 2);
    EXPECT_EQ(Inspect(engine, Bitmap24(320, 240, Rgb{128, 128, 128})).code, 2);
}

// Scenes without the registered pattern, turned and moved like the others: the share judged
// OK.
TEST_F(EndToEnd, ScenesWithoutThePatternAreNotJudgedOk) {
    // The two scenes alternate with i: even turns use the brick, odd ones the astronaut.
    const Bitmap24 others[] = {MirrorExtend(Brick(), 640, 480, 0, 0),
                               MirrorExtend(Astronaut(), 640, 480, 160, 80)};
    int pictures = 0;
    int falseOk = 0;
    for (const Frame& frame : {kWideClass1, kWideClass2}) {
        const Point c = RegisterOnCamera(frame);
        for (int i = 0; i < 6; ++i) {
            // A turn about the frame centre with no shift, at 11, 71, 131, 191, 251 and 311
            // degrees.
            const Motion m{60.0 * i + 11, double(c.X), double(c.Y), 0, 0};
            const Verdict v = Inspect(engine, Moved(others[i % 2], m));
            ++pictures;
            falseOk += v.code == 1;
        }
    }
    std::printf("without the pattern: %d of %d judged OK\n", falseOk, pictures);
    EXPECT_EQ(falseOk, 0);
}

// Turned over the whole circle about a known point, moved, with noise and a change of
// brightness on some: the share found with the centre within 2 pixels and the tilt within 2
// degrees, and the share of OK verdicts that point elsewhere.
struct Tally {
    int pictures = 0;
    int found = 0;
    int falseOk = 0;
    // A miss that is still judged OK counts as a false OK; a miss judged NG does not.
    void Add(bool found_, bool ok) {
        ++pictures;
        found += found_;
        falseOk += ok && !found_;
    }
};

TEST_F(EndToEnd, TurnedAndMovedScenesAreFound) {
    constexpr int kTurnsPerFrame = 30;
    const Point shifts[] = {{0, 0}, {9, -6}, {-12, 5}, {4, 11}, {-7, -9}};
    Tally tally;
    int variant = 0;
    for (const Frame& frame : {kWideClass1, kWideClass2, kTallClass1}) {
        const Point c = RegisterOnCamera(frame);
        // variant keeps counting across frames, so shifts, noise and brightness cycle on their own
        // period rather than restarting with each frame.
        for (int i = 0; i < kTurnsPerFrame; ++i, ++variant) {
            const Point shift = shifts[variant % 5];
            // For example i = 1 at variant 1 gives 12 + 3 + 0.5 = 15.5 degrees with shift (9, -6).
            const Motion m{12.0 * i + 3.0 * (variant % 4) + 0.5, double(c.X), double(c.Y), double(shift.X),
                           double(shift.Y)};
            Bitmap24 picture = Moved(CameraScene(), m);
            // variant % 3 picks clean, noise (seeded 1000 + variant) or brightness, which is +20
            // for odd variants and -20 for even ones.
            if (variant % 3 == 1) AddNoise(picture, 6, 1000 + variant);
            if (variant % 3 == 2) AddBrightness(picture, variant % 2 ? 20 : -20);
            const Verdict v = Inspect(engine, picture);
            double ex, ey;
            // The expected centre is where the motion carries the registered frame centre.
            m.Apply(c.X, c.Y, ex, ey);
            const bool found = Found(v, ex, ey, m.degrees, kTiltTolerance);
            tally.Add(found, v.code == 1);
            if (!found) std::printf("  %s, %.1f degrees: %s\n", frame.name, m.degrees, Describe(v, ex, ey, m.degrees).c_str());
        }
    }
    const Point c = RegisterOnAstronaut();
    for (int i = 0; i < 12; ++i, ++variant) {
        const Point shift = shifts[variant % 5];
        // The motion works in full-photo coordinates, so the centre is moved down by
        // kAstronautTop; the window is cropped only after moving, which lets content from outside
        // it come in.
        const Motion m{30.0 * i + 7.0, double(c.X), double(c.Y + kAstronautTop), double(shift.X), double(shift.Y)};
        Bitmap24 picture = AstronautWindow(Moved(Astronaut(), m));
        if (i % 2) AddNoise(picture, 6, 2000 + i);
        const Verdict v = Inspect(engine, picture);
        double ex, ey;
        m.Apply(c.X, c.Y + kAstronautTop, ex, ey);
        // Back to window coordinates, where the verdict is given.
        ey -= kAstronautTop;
        const bool found = Found(v, ex, ey, m.degrees, kTiltTolerance);
        tally.Add(found, v.code == 1);
        if (!found) std::printf("  astronaut, %.1f degrees: %s\n", m.degrees, Describe(v, ex, ey, m.degrees).c_str());
    }
    std::printf("turned and moved: %d of %d found (centre within 2 px, tilt within 2 degrees), %d false OK\n",
                tally.found, tally.pictures, tally.falseOk);
    // 3 frames x 30 turns + 12 astronaut turns = 102 pictures.
    ASSERT_GE(tally.pictures, 100);
    // Measured: every picture found, no false OK.
    EXPECT_GE(tally.found, tally.pictures - 2);
    EXPECT_LE(tally.falseOk, 1);
}

}  // namespace
}  // namespace kensa::test
