// The whole chain on photographs: load, place the reference window, draw and register a frame
// through the operator rules, then inspect moved, turned, noisy and brightened scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <chrono>
#include <ctime>

#include "EngineTestSupport.h"
#include "SceneSupport.h"
#include "imaging/OperatorLogic.h"

namespace kensa::test {
namespace {

constexpr double kCentreTolerance = 2.0;

double Distance(TPoint a, double x, double y) { return std::hypot(a.X - x, a.Y - y); }

class EndToEnd : public EngineFixture {
protected:
    static const Bitmap24& Camera() {
        static const Bitmap24 camera = LoadPhoto("camera384.bmp");
        return camera;
    }
    // 640 x 480: the camera picture in the middle, mirrored around it.
    static const Bitmap24& LargeScene() {
        static const Bitmap24 scene = MirrorExtend(Camera(), 640, 480, 128, 48);
        return scene;
    }
};

TEST_F(EndToEnd, Sweep) {
    LoadFirstPicture("large", LargeScene(), 80, 60);  // reference window at (160, 120)
    ASSERT_EQ(Working().rctSize, TBoundRect::FromCorners(160, 120, 479, 359));
    const TPoint c = RegisterFrame(engine, "large", {110, 40}, {200, 90});
    std::printf("frame centre %d %d class %d\n", c.X, c.Y, Working().tmNo);
    int found = 0, total = 0, wrong = 0;
    for (int deg = 0; deg < 360; deg += 120) {
        Motion m{static_cast<double>(deg), double(c.X), double(c.Y), 7, -5};
        const Bitmap24 pic = Moved(LargeScene(), m);
        const auto t0 = std::chrono::steady_clock::now(); const std::clock_t c0 = std::clock();
        const Verdict v = Inspect(engine, pic);
        std::printf("ms %lld cpu %.0f\n", (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count(), 1000.0 * (std::clock() - c0) / CLOCKS_PER_SEC);
        double ex, ey;
        m.Apply(c.X, c.Y, ex, ey);
        const bool ok = v.code == 1 && Distance(v.centre, ex, ey) <= 2 && AngleGap(v.tilt, deg) <= 2;
        std::printf("deg %3d code %d J %3d tilt %7.2f centre %d %d expected %.1f %.1f %s\n", deg, v.code,
                    v.judgement, v.tilt, v.centre.X, v.centre.Y, ex, ey, ok ? "" : "MISS");
        ++total;
        found += ok;
        wrong += (v.code == 1 && !ok);
    }
    std::printf("found %d / %d wrong %d\n", found, total, wrong);
}

}  // namespace
}  // namespace kensa::test
