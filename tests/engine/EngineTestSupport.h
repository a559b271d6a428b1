#pragma once
// Shared set-up of the engine tests: the module tables, one engine whose internals are open,
// an in-memory picture source, and pictures made for the tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include <kensa/Bitmap24.h>
#include "engine/records/EngineState.h"
#include "engine/InspectionEngine.h"
#include "engine/tables/PolarTables.h"
#include "platform/QtPictureReader.h"

namespace kensa::test {

class EngineProbe : public InspectionEngine {
public:
    // The search tables, writable, for tests that set a search up by hand.
    SearchState& Tables() { return *search_; }
    using InspectionEngine::currentRecord_;
    using InspectionEngine::currentSlot_;
    using InspectionEngine::ringSums_;
    using InspectionEngine::sizeClass_;
    using InspectionEngine::bestCount_;
    using InspectionEngine::candidateCount_;
    using InspectionEngine::EvaluateProgressive;
    using InspectionEngine::Correlation;
    using InspectionEngine::ProgressiveSimilarity;
    using InspectionEngine::MatchAnnulus;
    using InspectionEngine::CastRingVotes;
    using InspectionEngine::RunFirstStage;
    using InspectionEngine::RunSecondStage;
    using InspectionEngine::Preprocess;
    using InspectionEngine::PrepareSearch;
    using InspectionEngine::SelectSlot;
    using InspectionEngine::topCount_;
    using InspectionEngine::RingStage;
};

// Pictures registered by name: a name given with Put is served from memory, any other name is
// read from disk by the toolkit reader.
class TestPictureReader : public PictureReader {
public:
    void Put(const std::string& name, const Bitmap24& picture) { pictures_[name] = picture; }
    void ReadPicture(const std::string& fileName, Bitmap24& into) override {
        const auto it = pictures_.find(fileName);
        if (it == pictures_.end()) disk_.ReadPicture(fileName, into);
        else into = it->second;
    }

private:
    std::map<std::string, Bitmap24> pictures_;
    QtPictureReader disk_;
};

void BuildTablesOnce();
// One engine for the whole run, as the window keeps one; creating it clears the work buffers.
EngineProbe& Engine();
TestPictureReader& Pictures();

// Two fresh slots, no picture placed, clean work buffers; the engine reads through Pictures().
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static SlotRecord& Working() { return Engine().Slots().entries[1]->record; }
    static InspectionSlot& WorkingTemplate() { return *Engine().Slots().entries[1]; }
    // A 320 x 240 cut of the camera photograph as the loaded picture, used whole; the engine
    // reads it again from memory at registration.
    static void UseCameraWindow();
    // The camera window registered with a class-1 wide frame; the work rasters then hold the
    // registered picture, as at the start of an inspection of the same picture, and the search
    // is prepared for it.
    void RegisterCameraWindow(BoundRect frame);
    EngineProbe& engine = Engine();
};

// Fills `r` as the inspection frame does for a wide frame of class s (template box centred on
// the frame, full search area) and as the registration button does (registration state 3, smoothing divisor 42).
void SetWideFrame(SlotRecord& r, int32_t s, BoundRect frame);

// ---- Pictures ------------------------------------------------------------------------------

std::string PhotoPath(const std::string& name);
Bitmap24 LoadPhoto(const std::string& name);
Bitmap24 Crop(const Bitmap24& src, int x, int y, int w, int h);
// Red channel of a pixel, the gray level the engine takes by default.
inline int32_t RedAt(const Bitmap24& b, int x, int y) { return b.Pixel(x, y).R; }

}  // namespace kensa::test
