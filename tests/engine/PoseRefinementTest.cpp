// Sub-pixel pose refinement after an OK inspection: accuracy on photographs moved and turned
// by known fractional amounts, the untouched results, the correlation it reports and the slots
// it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "SceneSupport.h"
#include "engine/records/EngineUnits.h"
#include "operator/OperatorLogic.h"
#include "engine/refinement/PoseRefinement.h"
#include "operator/PoseText.h"

namespace kensa::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- Scenes --------------------------------------------------------------------------------

// Lanczos-3 resampling: the six nearest columns and rows weighted by sinc(d)·sinc(d/3), the
// weights of each axis divided by their sum; indices outside the picture are mirrored as in
// SceneSupport.
constexpr int kLanczosLobes = 3;
constexpr int kLanczosTaps = 2 * kLanczosLobes;

double LanczosWeight(double d) {
    if (d == 0) return 1;
    if (std::fabs(d) >= kLanczosLobes) return 0;
    const double a = kPi * d;
    return kLanczosLobes * std::sin(a) * std::sin(a / kLanczosLobes) / (a * a);
}

int Mirror(int i, int n) {
    const int period = 2 * n;
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - 1 - i;
}

uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// `src` after the motion, as SceneSupport's Moved but with Lanczos-3 instead of bilinear
// interpolation: pixel (x, y) of the result is `src` at the point the motion takes to (x, y).
Bitmap24 MovedLanczos(const Bitmap24& src, const Motion& m) {
    const MotionSource source(m);
    Bitmap24 out(src.Width(), src.Height());
    for (int y = 0; y < src.Height(); ++y) {
        for (int x = 0; x < src.Width(); ++x) {
            double u, v;
            source.Of(x, y, u, v);
            const int x0 = static_cast<int>(std::floor(u)) - kLanczosLobes + 1;
            const int y0 = static_cast<int>(std::floor(v)) - kLanczosLobes + 1;
            double wx[kLanczosTaps], wy[kLanczosTaps], sumX = 0, sumY = 0;
            for (int i = 0; i < kLanczosTaps; ++i) {
                sumX += wx[i] = LanczosWeight(u - (x0 + i));
                sumY += wy[i] = LanczosWeight(v - (y0 + i));
            }
            double b = 0, g = 0, r = 0;
            for (int j = 0; j < kLanczosTaps; ++j) {
                for (int i = 0; i < kLanczosTaps; ++i) {
                    const Rgb p =
                        src.Pixel(Mirror(x0 + i, src.Width()), Mirror(y0 + j, src.Height()));
                    const double w = wx[i] * wy[j];
                    b += w * p.B;
                    g += w * p.G;
                    r += w * p.R;
                }
            }
            const double norm = sumX * sumY;
            out.SetPixel(x, y, {ToByte(b / norm), ToByte(g / norm), ToByte(r / norm)});
        }
    }
    return out;
}

Bitmap24 RefinePhoto(const std::string& name) {
    Bitmap24 picture;
    QtPictureReader().ReadPicture(std::string(KENSA_TEST_DATA) + "/refine/" + name, picture);
    return picture;
}

struct Photo {
    std::string name;
    Bitmap24 picture;
    int viewDx = 0;  // drag of the reference window in the view
    int viewDy = 0;
};

// Eight photographs used whole (320 x 240), and the camera photograph in a 640 x 480 picture
// (mirrored around it) with the reference window dragged to (160, 120) of the picture.
const std::vector<Photo>& Photos() {
    static const std::vector<Photo> photos = [] {
        const Bitmap24 camera = Crop(LoadPhoto("camera384.bmp"), 32, 72, 320, 240);
        std::vector<Photo> list{{"camera", camera},
                                {"astronaut", Crop(LoadPhoto("astronaut320.bmp"), 0, 20, 320, 240)},
                                {"brick", LoadPhoto("brick320x240.bmp")}};
        for (const char* name : {"coffee", "chelsea", "rocket", "grass", "gravel"})
            list.push_back({name, RefinePhoto(std::string(name) + ".png")});
        list.push_back({"camera in 640 x 480",
                        MirrorExtend(LoadPhoto("camera384.bmp"), 640, 480, 128, 48), 80, 60});
        return list;
    }();
    return photos;
}

// Frames in reference-window coordinates: wide and tall, size classes 1 and 2.
struct Frame {
    const char* name;
    Point press;
    Point release;
    int32_t sizeClass;
    int32_t arrangement;
};
constexpr Frame kFrames[] = {{"wide class 1", {115, 95}, {205, 145}, 1, 0},
                             {"wide class 2", {100, 90}, {220, 150}, 2, 0},
                             {"tall class 1", {135, 65}, {185, 175}, 1, 1},
                             {"tall class 2", {130, 60}, {190, 180}, 2, 1}};

// Half the motions turn slightly (under a degree either way), where every sample falls at
// nearly the same fraction between pixels; the others anywhere on the circle.
bool TurnsSlightly(int k) { return k % 4 == 0 || k % 4 == 3; }

// The k-th motion of a scene: a turn about the frame centre c by a fractional angle and a
// fractional move of up to 10 pixels.
Motion MotionOf(int k, double cx, double cy) {
    const double slight = (k / 4 % 2 ? -1 : 1) * (0.13 + 0.07 * (k % 7));
    const double anywhere = std::fmod(k * 137.50776 + 3.3, 360.0);
    const double degrees = std::round((TurnsSlightly(k) ? slight : anywhere) * 100) / 100;
    const double dx = std::round(std::fmod(k * 7.31, 20.0) * 100) / 100 - 10;
    const double dy = std::round(std::fmod(k * 5.17 + 3, 16.0) * 100) / 100 - 8;
    return {degrees, cx, cy, dx, dy};
}

// Half the scenes bilinear, half Lanczos-3; a third with noise, a third brightened or darkened.
Bitmap24 SceneOf(int k, const Bitmap24& photo, const Motion& m) {
    Bitmap24 picture = k % 2 ? MovedLanczos(photo, m) : Moved(photo, m);
    if (k % 3 == 1) AddNoise(picture, 6, 1000 + k);
    if (k % 3 == 2) AddBrightness(picture, k % 2 ? 20 : -20);
    return picture;
}

// The tilt the result line would show for a clockwise turn of `degrees`, in the frame's range.
double ExpectedTilt(double degrees, int32_t arrangement) {
    double t = std::fmod(degrees, 360.0);
    if (t < 0) t += 360;
    if (arrangement == 1 && t > 180) t -= 360;
    return t;
}

bool InTiltRange(double tilt, int32_t arrangement) {
    return arrangement == 0 ? tilt >= 0 && tilt < 360 : tilt > -180 && tilt <= 180;
}

// Nearest-rank percentile.
double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(q * v.size()));
    return v[std::max<size_t>(rank, 1) - 1];
}

// ---- Fixture -------------------------------------------------------------------------------

class PoseRefinement : public EngineFixture {
protected:
    // Loads `photo` unmoved and registers `frame` on it; returns the frame centre in picture
    // coordinates.
    Point Register(const Photo& photo, const Frame& frame) {
        LoadFirstPicture(photo.name, photo.picture, photo.viewDx, photo.viewDy);
        const Point centre = RegisterFrame(engine, photo.name, frame.press, frame.release);
        EXPECT_EQ(Working().sizeClass, frame.sizeClass) << frame.name;
        EXPECT_EQ(Working().squareArrangement, frame.arrangement) << frame.name;
        return centre;
    }
    // Inspects `picture` as the inspect command does; the work rasters stay for the refinement
    // until ClearInspectionState.
    int32_t InspectKeepingRasters(const Bitmap24& picture) {
        Engine().Picture().source = picture;
        return RunInspection(engine, "50").code;
    }
    RefinedPose Refine() { return RefinePose(Engine().Rasters().gray, WorkingTemplate(), Working().referenceWindow); }
};

// ---- Accuracy ------------------------------------------------------------------------------

// Required of the refinement: median errors within 0.05 px and 0.05 degrees, 95 % within 0.2.
constexpr double kMedianLimit = 0.05;
constexpr double kP95Limit = 0.2;

struct Errors {
    std::vector<double> centre;  // pixels
    std::vector<double> tilt;    // degrees

    void Add(double c, double t) {
        centre.push_back(c);
        tilt.push_back(t);
    }
    void Print(const char* what) const {
        std::printf(
            "  %-26s %3zu pictures: centre median %.4f px, 95%% %.4f px, largest %.4f px; "
            "tilt median %.4f deg, 95%% %.4f deg, largest %.4f deg\n",
            what, centre.size(), Percentile(centre, 0.5), Percentile(centre, 0.95),
            Percentile(centre, 1), Percentile(tilt, 0.5), Percentile(tilt, 0.95),
            Percentile(tilt, 1));
    }
    // Prints the figures and checks them against the limits.
    void Check(const char* what) const {
        ASSERT_FALSE(centre.empty()) << what;
        Print(what);
        EXPECT_LE(Percentile(centre, 0.5), kMedianLimit) << what;
        EXPECT_LE(Percentile(centre, 0.95), kP95Limit) << what;
        EXPECT_LE(Percentile(tilt, 0.5), kMedianLimit) << what;
        EXPECT_LE(Percentile(tilt, 0.95), kP95Limit) << what;
    }
};

TEST_F(PoseRefinement, MovedAndTurnedPhotographsAreLocatedToHundredthsOfAPixel) {
    constexpr int kMotionsPerFrame = 3;
    constexpr double kSearchTolerance = 2.0;  // the search's own result: pixels and degrees
    Errors all, slight, anywhere, search;
    int pictures = 0;
    int notFound = 0;  // NG, or OK somewhere else than the pattern: nothing to refine
    int k = 0;
    for (const Photo& photo : Photos()) {
        for (const Frame& frame : kFrames) {
            const Point c = Register(photo, frame);
            for (int i = 0; i < kMotionsPerFrame; ++i, ++k) {
                const Motion m = MotionOf(k, c.X, c.Y);
                const int32_t code = InspectKeepingRasters(SceneOf(k, photo.picture, m));
                ++pictures;
                double ex, ey;
                m.Apply(c.X, c.Y, ex, ey);
                const double tilt = ExpectedTilt(m.degrees, frame.arrangement);
                const SlotRecord before = Working();
                const double shownTilt =
                    static_cast<double>(ComputeInspectionResult(before, 0, 0).tiltDeg);
                const double searchCentreError =
                    std::hypot(before.results[16] - ex, before.results[17] - ey);
                if (code != 1 || searchCentreError > kSearchTolerance ||
                    AngleGap(shownTilt, tilt) > kSearchTolerance) {
                    ++notFound;
                    std::printf("  not found by the search: %s, %s, %.2f degrees\n",
                                photo.name.c_str(), frame.name, m.degrees);
                    engine.ClearInspectionState();
                    continue;
                }
                const RefinedPose pose = Refine();
                const std::string where =
                    photo.name + ", " + frame.name + ", " + std::to_string(m.degrees) + " degrees";
                ASSERT_TRUE(pose.valid) << where;
                EXPECT_EQ(Working().verdict, before.verdict) << where;
                EXPECT_EQ(Working().results, before.results) << where;
                EXPECT_GE(pose.correlation, before.results[7] / 100000.0) << where;
                EXPECT_TRUE(InTiltRange(pose.tiltDeg, frame.arrangement))
                    << where << ": " << pose.tiltDeg;
                const double centreError = std::hypot(pose.x - ex, pose.y - ey);
                const double tiltError = AngleGap(pose.tiltDeg, tilt);
                all.Add(centreError, tiltError);
                search.Add(searchCentreError, AngleGap(shownTilt, tilt));
                (TurnsSlightly(k) ? slight : anywhere).Add(centreError, tiltError);
                engine.ClearInspectionState();
            }
        }
    }
    std::printf("refined pose, %d pictures, %d not found by the search:\n", pictures, notFound);
    ASSERT_GE(all.centre.size(), 100u);
    search.Print("the search alone (results)");
    all.Check("all");
    slight.Check("turned under a degree");
    anywhere.Check("turned anywhere");
}

// On the registered picture itself the search's candidate is exact and the refinement keeps it.
TEST_F(PoseRefinement, TheRegisteredPictureGivesTheFrameCentreUnturned) {
    const Photo& photo = Photos().back();  // the one with the dragged reference window
    for (const Frame& frame : kFrames) {
        const Point c = Register(photo, frame);
        ASSERT_EQ(InspectKeepingRasters(photo.picture), 1) << frame.name;
        const RefinedPose pose = Refine();
        EXPECT_TRUE(pose.valid) << frame.name;
        EXPECT_EQ(pose.x, c.X) << frame.name;
        EXPECT_EQ(pose.y, c.Y) << frame.name;
        EXPECT_EQ(pose.tiltDeg, 0.0) << frame.name;
        EXPECT_NEAR(pose.correlation, 1.0, 1e-12) << frame.name;
        engine.ClearInspectionState();
    }
}

// ---- Slots that cannot be refined ----------------------------------------------------------

TEST_F(PoseRefinement, SlotsThatCannotBeRefinedAreRefusedWithTheReason) {
    const Photo& photo = Photos().front();
    const Point c = Register(photo, kFrames[0]);
    ASSERT_EQ(InspectKeepingRasters(SceneOf(2, photo.picture, MotionOf(2, c.X, c.Y))), 1);
    ASSERT_EQ(PoseRefinementObstacle(WorkingTemplate()), "");
    struct Case {
        const char* change;
        std::function<void(InspectionSlot&)> apply;
        const char* reason;
    };
    const Case cases[] = {
        {"NG verdict", [](InspectionSlot& s) { s.record.verdict = 2; }, "did not find the pattern"},
        {"never inspected", [](InspectionSlot& s) { s.record.verdict = 0; }, "did not find the pattern"},
        {"size class 0", [](InspectionSlot& s) { s.record.sizeClass = 0; }, "size class 0"},
        {"size class 5", [](InspectionSlot& s) { s.record.sizeClass = 5; }, "size class 5"},
        {"arrangement 2", [](InspectionSlot& s) { s.record.squareArrangement = 2; }, "arrangement 2"},
        {"frame past the raster",
         [](InspectionSlot& s) { s.record.inspectionFrame = BoundRect::FromCorners(250, 10, 330, 50); },
         "inside the 320 x 240"},
        {"frame without pixels", [](InspectionSlot& s) { s.record.inspectionFrame = {}; },
         "inside the 320 x 240"},
        {"frame drawn again",
         [](InspectionSlot& s) { s.record.inspectionFrame = BoundRect::FromCorners(100, 100, 120, 110); },
         "drawn again after registration"},
        {"uniform template", [](InspectionSlot& s) { s.templateSpread = 0; }, "uniform"},
    };
    for (const Case& t : cases) {
        auto slot = std::make_unique<InspectionSlot>(WorkingTemplate());
        t.apply(*slot);
        EXPECT_NE(PoseRefinementObstacle(*slot).find(t.reason), std::string::npos)
            << t.change << ": " << PoseRefinementObstacle(*slot);
        const RefinedPose pose = RefinePose(Engine().Rasters().gray, *slot, Working().referenceWindow);
        EXPECT_FALSE(pose.valid) << t.change;
        EXPECT_EQ(pose.x, 0) << t.change;
        EXPECT_EQ(pose.correlation, 0) << t.change;
    }
}

// ---- Text ----------------------------------------------------------------------------------

TEST(DecimalText, RoundsLikePrintfWithoutANegativeZero) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {{163.2384, 3, "163.238"}, {-0.0004, 3, "0.000"},
                          {-0.0006, 3, "-0.001"},   {359.9996, 3, "360.000"},
                          {-179.5, 3, "-179.500"},  {0.987964, 5, "0.98796"},
                          {-0.0, 3, "0.000"},       {2.0, 0, "2"}};
    for (const Case& t : cases) EXPECT_EQ(DecimalText(t.value, t.digits), t.text) << t.value;
}

}  // namespace
}  // namespace kensa::test
