// Everything an inspection leaves behind, not only its verdict: the candidate table, both
// ranked lists, the skip marks, the second-stage memo and the validated cache entries. Each
// scene's state is folded into one 64-bit digest; the expected digests were taken from the
// straightforward single-threaded search, so any reordering, caching or parallel evaluation
// must reproduce that search exactly, for every thread count.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "SceneSupport.h"
#include "operator/OperatorLogic.h"

namespace kensa::test {
namespace {

// FNV-1a over the bytes of every value folded in.
class Digest {
public:
    template <typename T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 1099511628211ull;
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

constexpr int kEnergyBits = 5;
constexpr int kDotBitBase = 8;

uint64_t SearchStateDigest(const EngineProbe& engine) {
    Digest d;
    const SlotRecord& r = Engine().Slots().Working()->record;
    d.Add(r.verdict);
    for (int32_t v : r.results) d.Add(v);
    d.Add(engine.candidateCount_);
    for (int f = 0; f < 8; ++f)
        for (int32_t c = 0; c < engine.candidateCount_; ++c) d.Add(Engine().Tables().candidates[f][c]);
    d.Add(engine.topCount_);
    for (int32_t j = 0; j < engine.topCount_; ++j) {
        d.Add(Engine().Tables().topScores[j]);
        d.Add(Engine().Tables().topCandidates[j]);
    }
    d.Add(engine.bestCount_);
    for (int32_t j = 0; j < engine.bestCount_; ++j) {
        d.Add(Engine().Tables().bestScores[j]);
        d.Add(Engine().Tables().bestCandidates[j]);
    }
    for (int32_t v : Engine().Rasters().skipMarks.v) d.Add(v);
    for (int32_t v : Engine().Rasters().matchMemo.v) d.Add(v);
    for (int p = 0; p < kPositionCount; ++p) {
        d.Add(Engine().Tables().cacheFlags[p]);
        for (int k = 0; k < kEnergyBits; ++k) {
            if (Engine().Tables().cacheFlags[p] & (1 << k)) d.Add(Engine().Tables().energyCache[k][p]);
            if (Engine().Tables().cacheFlags[p] & (1 << (kDotBitBase + k))) d.Add(Engine().Tables().dotCache[k][p]);
        }
    }
    return d.Value();
}

struct Scene {
    const char* name;
    Point press;    // inspection frame in reference-window coordinates
    Point release;
    int32_t sizeClass;
    Motion motion;   // applied to the registered picture to make the inspected one
    int noise;
    const char* quality;
    uint64_t expected;
};

// The camera photograph mirrored out to 640 x 480, the reference window at (160, 120).
const Bitmap24& CameraScene() {
    static const Bitmap24 scene = MirrorExtend(LoadPhoto("camera384.bmp"), 640, 480, 128, 48);
    return scene;
}

// Turns about the middle of the reference window, (320, 240) in the picture.
const Scene kScenes[] = {
    {"class 1 wide, unchanged", {110, 40}, {200, 90}, 1, {0, 320, 240, 0, 0}, 0, "50", 0xbf31304ece17a158ull},
    {"class 1 wide, turned and moved", {110, 40}, {200, 90}, 1, {23.5, 320, 240, 4, -3}, 3, "50", 0x4d7c87fda084c59full},
    {"class 1 wide, strict", {110, 40}, {200, 90}, 1, {-41, 320, 240, -6, 2}, 0, "80", 0x252e6638baa58469ull},
    {"class 1 wide, lenient", {110, 40}, {200, 90}, 1, {137, 320, 240, 2, 5}, 2, "30", 0x14e28bed842bf948ull},
    {"class 1 tall, turned", {150, 60}, {190, 170}, 1, {-12, 320, 240, 3, 3}, 0, "50", 0xb0b7d157f84a06c2ull},
    {"class 2 wide, turned", {90, 40}, {220, 100}, 2, {200, 320, 240, -2, 4}, 2, "50", 0x97ecf20668c8c50ull},
    {"class 2 tall, lenient", {130, 30}, {200, 170}, 2, {75, 320, 240, 1, -2}, 0, "30", 0xa3775e09cde16441ull},
    {"class 3, turned", {60, 30}, {240, 200}, 3, {8, 320, 240, 2, 1}, 0, "50", 0x89e3a354437ac0d3ull},
    {"class 4, lenient", {40, 10}, {280, 230}, 4, {-3, 320, 240, 1, 0}, 0, "30", 0x51fcdbe9793f207aull},
    {"class 1 wide, pattern moved away", {110, 40}, {200, 90}, 1, {0, 320, 240, 170, 130}, 0, "50", 0x7d62b66a8e8283ffull},
    {"class 2 wide, pattern moved away", {90, 40}, {220, 100}, 2, {90, 320, 240, -160, 120}, 0, "30", 0xe0061d6a3242275cull},
};

class SearchState : public EngineFixture, public ::testing::WithParamInterface<int32_t> {};

TEST_P(SearchState, EveryScenesSearchStateIsThatOfTheReferenceSearch) {
    engine.SetThreadCount(GetParam());
    for (const Scene& scene : kScenes) {
        LoadFirstPicture("camera scene", CameraScene(), 80, 60);
        // Unlimited, as the engine allows: the window's drag limit stops at size class 2.
        SetInspectFrame(Engine(), scene.press, scene.release);
        RegisterWorkingSlot(engine, "camera scene");
        ASSERT_EQ(Working().sizeClass, scene.sizeClass) << scene.name;
        Bitmap24 inspected = Moved(CameraScene(), scene.motion);
        if (scene.noise) AddNoise(inspected, scene.noise, 7);
        Engine().Picture().source = inspected;
        RunInspection(engine, scene.quality);
        const uint64_t digest = SearchStateDigest(engine);
        engine.ClearInspectionState();
        EXPECT_EQ(digest, scene.expected) << scene.name << ": digest 0x" << std::hex << digest
                                          << std::dec << ", verdict " << Working().verdict << ", judgement "
                                          << Working().results[7];
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, SearchState, ::testing::Values(1, 2, 4),
                         [](const auto& info) { return "threads" + std::to_string(info.param); });

}  // namespace
}  // namespace kensa::test
