// The refinement taken out of an inspection (InspectAll with a PoseRefinement) and worked out
// later, on another thread, after the inspector has gone on to other pictures: the same poses,
// number for number, as InspectAll gives at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <kensa/Inspector.h>

#include "RecipeSupport.h"

namespace kensa::test {
namespace {

TEST(RefinementApart, GivesThePosesOfInspectAllAfterTheInspectorHasGoneOn) {
    Inspector atOnce = SceneInspector(true);
    Inspector apart = SceneInspector(true);
    std::vector<std::vector<SlotResult>> expected, results;
    std::vector<PoseRefinement> refinements;
    for (const MovedScene& scene : MovedScenes()) {
        const Bitmap24 picture = DataPicture(scene.file);
        expected.push_back(InspectPicture(atOnce, picture, scene.file));
        apart.UsePicture(picture, scene.file);
        results.push_back(apart.InspectAll(refinements.emplace_back()));
        EXPECT_FALSE(results.back().front().inspection.refined) << scene.file;
    }
    std::thread refining([&] {
        for (size_t i = 0; i < results.size(); ++i) refinements[i].RefineInto(results[i]);
    });
    refining.join();
    size_t refined = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        ExpectSameResults(expected[i], results[i], MovedScenes()[i].file);
        refined += expected[i].front().inspection.refined.has_value();
    }
    EXPECT_EQ(refined, MovedScenes().size());
}

TEST(RefinementApart, RefusesTheResultsOfAnotherInspection) {
    Inspector inspector = SceneInspector(true);
    inspector.UsePicture(DataPicture(MovedScenes().front().file), "part");
    PoseRefinement refinement;
    std::vector<SlotResult> results = inspector.InspectAll(refinement);
    results.pop_back();
    EXPECT_THROW(refinement.RefineInto(results), Error);
    std::vector<SlotResult> none;
    EXPECT_THROW(PoseRefinement().RefineInto(results), Error);
    EXPECT_NO_THROW(PoseRefinement().RefineInto(none));
}

}  // namespace
}  // namespace kensa::test
