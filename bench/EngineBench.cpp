// Engine calls on a fixed 320 x 240 scene: registration, one inspection (the engine call
// alone, as the takt time counts it) and the buffer reset that follows every inspection.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchScene.h"
#include "engine/records/EngineState.h"
#include "operator/OperatorLogic.h"

namespace kensa::bench {

namespace {

constexpr const char* kQuality = "50";

struct FrameDrag {
    Point press;
    Point release;
};
// Size class 1: an 81 x 41 frame; size class 2: the 121 x 53 frame the window's drag limit
// gives; size classes 3 and 4: frames the engine accepts beyond that limit.
constexpr FrameDrag kFrames[] = {
    {}, {{100, 80}, {180, 120}}, {{100, 100}, {220, 152}}, {{60, 40}, {240, 200}}, {{40, 10}, {280, 230}}};

void BM_Registration(benchmark::State& state) {
    EngineSession& session = StartEngine();
    const FrameDrag& drag = kFrames[state.range(0)];
    SetInspectFrame((*session.engine), drag.press, drag.release);
    for (auto _ : state) RegisterWorkingSlot(*session.engine, SceneFile());
    state.counters["size_class"] = (*session.engine).Slots().Working()->record.sizeClass;
}
BENCHMARK(BM_Registration)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// Arguments: the size class, and the thread count (0: one per core).
void BM_Inspection(benchmark::State& state) {
    EngineSession& session = StartEngine();
    session.engine->SetThreadCount(static_cast<int32_t>(state.range(1)));
    const FrameDrag& drag = kFrames[state.range(0)];
    RegisterFrame(session, drag.press, drag.release);
    session.reader.ReadPicture(MovedSceneFile(), (*session.engine).Picture().source);
    SlotRecord& record = (*session.engine).Slots().Working()->record;
    SetThresholds(record, ParseQuality(kQuality));
    int32_t found = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int32_t code = session.engine->Inspect((*session.engine).Slots().count - 1);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        found += code == kFound;
        session.engine->ClearInspectionState();
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
    state.counters["size_class"] = record.sizeClass;
    session.engine->SetThreadCount(0);
}
BENCHMARK(BM_Inspection)
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"class", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One inspection and the reset that follows it, as the window runs them back to back.
void BM_InspectionWithReset(benchmark::State& state) {
    EngineSession& session = StartEngine();
    const FrameDrag& drag = kFrames[state.range(0)];
    RegisterFrame(session, drag.press, drag.release);
    session.reader.ReadPicture(MovedSceneFile(), (*session.engine).Picture().source);
    SetThresholds((*session.engine).Slots().Working()->record, ParseQuality(kQuality));
    for (auto _ : state) {
        session.engine->Inspect((*session.engine).Slots().count - 1);
        session.engine->ClearInspectionState();
    }
}
BENCHMARK(BM_InspectionWithReset)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DataInit(benchmark::State& state) {
    EngineSession& session = StartEngine();
    for (auto _ : state) session.engine->ClearInspectionState();
}
BENCHMARK(BM_DataInit)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace kensa::bench
