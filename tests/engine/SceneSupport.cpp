/*
 * Builds test pictures from a Bitmap24: mirror-extended, rotated and shifted, turned by quarter
 * turns, noisy or brightened copies. It also drives the engine and operator logic to load a first
 * picture, register a frame and run one inspection. Moved maps each output pixel back through
 * MotionSource, the inverse of Motion::Apply, and samples the source with Bilinear. Every lookup
 * goes through Mirror, so pixels past the edge repeat the picture. Inspect clears the engine's
 * inspection state after each run, so it can be called again on other pictures.
 */
#include "SceneSupport.h"

#include <algorithm>
#include <cmath>

#include "engine/records/EngineState.h"
#include "operator/OperatorLogic.h"
#include "EngineTestSupport.h"

namespace kensa::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Half-sample symmetric mirror of index i into 0..n-1.
int Mirror(int i, int n) {
    const int period = 2 * n;
    // The % operator keeps the sign of a negative i, so the period is added back; with n = 4, -1
    // maps to 0 and 4 maps to 3.
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - 1 - i;
}

Rgb MirroredPixel(const Bitmap24& src, int x, int y) {
    return src.Pixel(Mirror(x, src.Width()), Mirror(y, src.Height()));
}

// Rounds, then clamps, so 255.6 becomes 255 and -3.2 becomes 0.
uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

Rgb Bilinear(const Bitmap24& src, double u, double v) {
    const int x0 = static_cast<int>(std::floor(u));
    const int y0 = static_cast<int>(std::floor(v));
    const double fu = u - x0;
    const double fv = v - y0;
    // With u = 10.25, x0 is 10 and fu is 0.25, so column 10 weighs 0.75 and column 11 weighs 0.25.
    const Rgb a = MirroredPixel(src, x0, y0), b = MirroredPixel(src, x0 + 1, y0);
    const Rgb c = MirroredPixel(src, x0, y0 + 1), d = MirroredPixel(src, x0 + 1, y0 + 1);
    auto mix = [&](uint8_t pa, uint8_t pb, uint8_t pc, uint8_t pd) {
        return ToByte((1 - fv) * ((1 - fu) * pa + fu * pb) + fv * ((1 - fu) * pc + fu * pd));
    };
    // Rgb fields run blue, green, red.
    return {mix(a.B, b.B, c.B, d.B), mix(a.G, b.G, c.G, d.G), mix(a.R, b.R, c.R, d.R)};
}

}  // namespace

void Motion::Apply(double x, double y, double& outX, double& outY) const {
    const double a = degrees * kPi / 180;
    outX = cx + std::cos(a) * (x - cx) - std::sin(a) * (y - cy) + dx;
    outY = cy + std::sin(a) * (x - cx) + std::cos(a) * (y - cy) + dy;
}

Bitmap24 MirrorExtend(const Bitmap24& src, int w, int h, int offX, int offY) {
    Bitmap24 out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.SetPixel(x, y, MirroredPixel(src, x - offX, y - offY));
    return out;
}

MotionSource::MotionSource(const Motion& m)
    : m_(m), cos_(std::cos(m.degrees * kPi / 180)), sin_(std::sin(m.degrees * kPi / 180)) {}

void MotionSource::Of(int x, int y, double& u, double& v) const {
    // Undoes the shift, then rotates by minus the angle about the centre, inverting Apply.
    const double qx = x - m_.dx - m_.cx, qy = y - m_.dy - m_.cy;
    u = m_.cx + cos_ * qx + sin_ * qy;
    v = m_.cy - sin_ * qx + cos_ * qy;
}

Bitmap24 Moved(const Bitmap24& src, const Motion& m) {
    const MotionSource source(m);
    Bitmap24 out(src.Width(), src.Height());
    for (int y = 0; y < src.Height(); ++y) {
        for (int x = 0; x < src.Width(); ++x) {
            double u, v;
            source.Of(x, y, u, v);
            out.SetPixel(x, y, Bilinear(src, u, v));
        }
    }
    return out;
}

Bitmap24 TurnedQuarters(const Bitmap24& src, int quarters, int cx, int cy) {
    Bitmap24 out(src.Width(), src.Height());
    for (int y = 0; y < src.Height(); ++y) {
        for (int x = 0; x < src.Width(); ++x) {
            int qx = x - cx, qy = y - cy;
            // Each pass maps (qx, qy) to (qy, -qx), so (1, 0) becomes (0, -1).
            for (int i = 0; i < quarters % 4; ++i) {  // undo one clockwise quarter turn
                const int t = qx;
                qx = qy;
                qy = -t;
            }
            out.SetPixel(x, y, MirroredPixel(src, cx + qx, cy + qy));
        }
    }
    return out;
}

void AddNoise(Bitmap24& b, int amplitude, uint32_t seed) {
    uint32_t state = seed;
    // The same seed gives the same noise, and each value lies in -amplitude..amplitude; with
    // amplitude 0 the modulus is 1, so every value is 0.
    auto next = [&state, amplitude] {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(2 * amplitude + 1)) - amplitude;
    };
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            Rgb p = b.Pixel(x, y);
            // Each channel draws its own value, in the order blue, green, red.
            p.B = ToByte(p.B + next());
            p.G = ToByte(p.G + next());
            p.R = ToByte(p.R + next());
            b.SetPixel(x, y, p);
        }
    }
}

void AddBrightness(Bitmap24& b, int delta) {
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const Rgb p = b.Pixel(x, y);
            b.SetPixel(x, y, {ToByte(p.B + delta), ToByte(p.G + delta), ToByte(p.R + delta)});
        }
    }
}

void LoadFirstPicture(const std::string& name, const Bitmap24& picture, int viewDx, int viewDy) {
    Engine().ResetSlots();
    Engine().Slots().savedReferenceWindows = {};
    Pictures().Put(name, picture);
    Engine().Picture().source = picture;
    // The callback resets the slots again when placing the picture asks for it.
    PlaceFirstPicture(Engine(), [] { Engine().ResetSlots(); });
    MoveViewWindow(Engine(), viewDx, viewDy);
    CommitViewWindow(Engine());
}

Point RegisterFrame(InspectionEngine& engine, const std::string& name, Point press, Point release) {
    SetInspectFrame(Engine(), press, LimitFramePoint(press, release));
    RegisterWorkingSlot(engine, name);
    const SlotRecord& r = Engine().Slots().Working()->record;
    // Returns the frame centre in picture coordinates: with a window at X1 = 100 and a frame
    // spanning 25 to 104, it gives 100 + 25 + 39 = 164.
    return {r.referenceWindow.X1 + r.inspectionFrame.X1 + (r.inspectionFrame.X2 - r.inspectionFrame.X1) / 2,
            r.referenceWindow.Y1 + r.inspectionFrame.Y1 + (r.inspectionFrame.Y2 - r.inspectionFrame.Y1) / 2};
}

Verdict Inspect(InspectionEngine& engine, const Bitmap24& picture) {
    Engine().Picture().source = picture;
    const InspectionRun run = RunInspection(engine, "50");
    Verdict v;
    v.code = run.code;
    // Only code 1 carries results, so the judgement, tilt, centre and line are filled only then.
    if (run.code == 1) {
        const SlotRecord& r = Engine().Slots().Working()->record;
        const InspectionResult shown = ComputeInspectionResult(r, run.t0, run.t1);
        v.judgement = shown.judgement;
        v.tilt = static_cast<double>(shown.tiltDeg);
        v.centre = {r.results[16], r.results[17]};
        v.line = shown.line;
    }
    engine.ClearInspectionState();
    return v;
}

double AngleGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    // The smaller way round the circle, so 350 and 10 give 20.
    return d > 180 ? 360 - d : d;
}

}  // namespace kensa::test
