// The pose refinement that follows an OK inspection, alone: the scene is inspected once, then
// each iteration refines the found pose on the gray raster the inspection left.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "BenchScene.h"
#include "engine/records/EngineState.h"
#include "operator/OperatorLogic.h"
#include "engine/refinement/PoseRefinement.h"

namespace kensa::bench {

namespace {

constexpr const char* kQuality = "50";

// The scene turned and moved by fractions, so the refinement has to work its way from the
// search's whole-pixel candidate.
constexpr double kTurnDegrees = 0.37;
constexpr double kMoveX = 2.3;
constexpr double kMoveY = -1.6;

struct FrameDrag {
    Point press;
    Point release;
};
// Size class 1 wide (81 x 41), size class 2 wide (121 x 53) and size class 2 tall (53 x 121).
constexpr FrameDrag kFrames[] = {
    {{100, 80}, {180, 120}}, {{100, 100}, {220, 150}}, {{140, 60}, {190, 180}}};

// (*session.engine).Picture().source turned clockwise about its middle and moved, bilinear, edges repeated.
Bitmap24 TurnedAndMoved(const Bitmap24& src) {
    const double a = kTurnDegrees * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = src.Width() / 2.0, cy = src.Height() / 2.0;
    Bitmap24 out(src.Width(), src.Height());
    auto at = [&src](int x, int y) {
        return src.Pixel(std::clamp(x, 0, src.Width() - 1), std::clamp(y, 0, src.Height() - 1));
    };
    for (int y = 0; y < src.Height(); ++y) {
        for (int x = 0; x < src.Width(); ++x) {
            const double qx = x - kMoveX - cx, qy = y - kMoveY - cy;
            const double u = cx + c * qx + s * qy, v = cy - s * qx + c * qy;
            const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
            const double fu = u - x0, fv = v - y0;
            auto mix = [&](auto channel) {
                const double top = (1 - fu) * channel(at(x0, y0)) + fu * channel(at(x0 + 1, y0));
                const double bottom =
                    (1 - fu) * channel(at(x0, y0 + 1)) + fu * channel(at(x0 + 1, y0 + 1));
                return static_cast<uint8_t>(std::lround((1 - fv) * top + fv * bottom));
            };
            out.SetPixel(x, y,
                         {mix([](Rgb p) { return p.B; }), mix([](Rgb p) { return p.G; }),
                          mix([](Rgb p) { return p.R; })});
        }
    }
    return out;
}

void BM_PoseRefinement(benchmark::State& state) {
    EngineSession& session = StartEngine();
    const FrameDrag& drag = kFrames[state.range(0)];
    RegisterFrame(session, drag.press, drag.release);
    const Bitmap24 registered = (*session.engine).Picture().source;
    (*session.engine).Picture().source = TurnedAndMoved(registered);
    InspectionSlot& slot = *(*session.engine).Slots().Working();
    SetThresholds(slot.record, ParseQuality(kQuality));
    if (session.engine->Inspect((*session.engine).Slots().count - 1) != kFound) {
        (*session.engine).Picture().source = registered;
        session.engine->ClearInspectionState();
        state.SkipWithError("the turned scene was not found");
        return;
    }
    for (auto _ : state) {
        const RefinedPose pose = RefinePose((*session.engine).Rasters().gray, slot, slot.record.referenceWindow);
        benchmark::DoNotOptimize(pose);
    }
    state.counters["size_class"] = slot.record.sizeClass;
    state.counters["tall"] = slot.record.squareArrangement;
    (*session.engine).Picture().source = registered;
    session.engine->ClearInspectionState();
}
BENCHMARK(BM_PoseRefinement)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace kensa::bench
