// A recipe saved and opened again inspects as the inspector that made it, number for number,
// on photographs of every template size class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kensa/RecipeFile.h>

#include "RecipeSupport.h"

namespace kensa::test {
namespace {

struct Registration {
    std::string name;
    std::string reference;  // under tests/data/batch
    Point window;
    Point first;
    Point second;
    FrameCorner corner;
    int32_t quality;
    int32_t judgement;
    int32_t sizeClass;      // what the frame must give, so that the table covers every class
    std::vector<std::string> pictures;
};

void PrintTo(const Registration& r, std::ostream* out) { *out << r.name; }

const std::vector<std::string> kAstronaut = {"astro_ref.png",     "astro_moved.png",  "astro_turn6.png",
                                             "astro_turn-20.png", "astro_turn90.png", "astro_brick.png"};
const std::vector<std::string> kCamera = {"camera_ref.png",    "camera_moved.png",   "camera_turn3.png",
                                          "camera_turn-45.png", "camera_turn180.png", "camera_brick.png"};

const std::vector<Registration> kRegistrations = {
    {"AstronautClass1", "astro_ref.png", {40, 30}, {100, 80}, {180, 120}, FrameCorner::Dragged, 50, 50, 1, kAstronaut},
    {"AstronautClass2Tall", "astro_ref.png", {40, 30}, {150, 60}, {170, 180}, FrameCorner::Dragged, 80, 95, 2,
     kAstronaut},
    {"CameraClass3", "camera_ref.png", {0, 0}, {70, 60}, {250, 150}, FrameCorner::AsGiven, 50, 70, 3, kCamera},
    {"CameraClass4", "camera_ref.png", {0, 0}, {50, 70}, {270, 170}, FrameCorner::AsGiven, 30, 30, 4, kCamera},
    {"TallPictureClass2", "tall_ref.png", {8, 100}, {90, 100}, {210, 130}, FrameCorner::Dragged, 50, 99, 2,
     {"tall_ref.png", "tall_turn-8.png", "tall_moved.png"}},
};

std::string Batch(const std::string& name) { return "batch/" + name; }

class RoundTrip : public RecipeFolder, public ::testing::WithParamInterface<Registration> {};

TEST_P(RoundTrip, OpenedRecipeInspectsAsTheInspectorThatMadeIt) {
    const Registration& r = GetParam();
    Inspector made;
    made.UsePicture(DataPicture(Batch(r.reference)), r.reference);
    made.PlaceReferenceWindow(r.window);
    made.SetInspectionFrame(r.first, r.second, r.corner);
    made.Register();
    made.SetStrictness(r.quality, r.judgement);
    const Recipe recipe = made.ToRecipe();
    ASSERT_EQ(recipe.slotList.size(), 1u);
    EXPECT_EQ(recipe.slotList[0].sizeClass, r.sizeClass);

    const std::string path = (dir / "part.kensa").string();
    SaveRecipe(made, path);
    Inspector opened = OpenRecipe(path);
    Inspector again = OpenRecipe(path);
    // What the opened inspector would save is the file itself.
    EXPECT_EQ(RecipeText(opened.ToRecipe()), ReadAll(path));
    EXPECT_EQ(opened.RequiredPictureSize(), made.RequiredPictureSize());

    int ok = 0;
    for (const std::string& name : r.pictures) {
        const Bitmap24 picture = DataPicture(Batch(name));
        const std::vector<SlotResult> expected = InspectPicture(made, picture, name);
        ExpectSameResults(expected, InspectPicture(opened, picture, name), name + " (opened)");
        ExpectSameResults(expected, InspectPicture(again, picture, name), name + " (opened again)");
        ASSERT_EQ(expected.size(), 1u);
        // InspectAll judges with the registered strictness, as Inspect with it does.
        ExpectSameReport(made.Inspect(r.quality, r.judgement), expected[0].inspection, name + " (Inspect)");
        if (expected[0].ok()) {
            ++ok;
            EXPECT_TRUE(expected[0].inspection.refined.has_value()) << name;
        }
    }
    // The comparison must cover found parts and rejected ones.
    EXPECT_GT(ok, 0);
    EXPECT_LT(ok, static_cast<int>(r.pictures.size()));
}

INSTANTIATE_TEST_SUITE_P(Photographs, RoundTrip, ::testing::ValuesIn(kRegistrations),
                         [](const auto& info) { return info.param.name; });

// Both slots of the linked scene, the barcode one following the part.
TEST_F(RecipeFolder, TwoInspectorsOpenedFromOneRecipeAgreeWithTheOneThatMadeIt) {
    Inspector made = SceneInspector(true);
    const std::string path = (dir / "scene.kensa").string();
    SaveRecipe(made, path);
    Inspector first = OpenRecipe(path);
    Inspector second = OpenRecipe(path);
    EXPECT_EQ(first.SlotCount(), 2);
    for (const MovedScene& scene : MovedScenes()) {
        const Bitmap24 picture = DataPicture(scene.file);
        const std::vector<SlotResult> expected = InspectPicture(made, picture, scene.file);
        ExpectSameResults(expected, InspectPicture(first, picture, scene.file), scene.file + " (first)");
        ExpectSameResults(expected, InspectPicture(second, picture, scene.file), scene.file + " (second)");
    }
}

}  // namespace
}  // namespace kensa::test

namespace kensa::test {
namespace {

// A second pattern that follows the first, and a third slot with a window of its own: each
// slot keeps its own window's pixels and link through the file.
TEST_F(RecipeFolder, PatternsFollowingAndBesideAnotherSurviveSavingAndOpening) {
    Inspector made;
    made.UsePicture(DataPicture("batch/astro_ref.png"), "astro_ref.png");
    made.PlaceReferenceWindow({40, 30});
    made.SetInspectionFrame({100, 80}, {180, 120}, FrameCorner::Dragged);
    made.Register();
    made.AddSlot();
    made.SetInspectionFrame({200, 100}, {220, 150}, FrameCorner::Dragged);
    made.Register();
    made.FollowSlot(1);
    made.SetStrictness(70, 60);
    made.AddSlot();
    made.PlaceReferenceWindow({60, 40});
    made.SetInspectionFrame({120, 60}, {250, 150}, FrameCorner::AsGiven);
    made.Register();
    const Recipe recipe = made.ToRecipe();
    ASSERT_EQ(recipe.slotList.size(), 3u);
    EXPECT_EQ(recipe.slotList[1].follows, 1);
    EXPECT_EQ(recipe.slotList[2].referenceWindow, (Point{60, 40}));

    const std::string path = (dir / "three.kensa").string();
    SaveRecipe(made, path);
    Inspector opened = OpenRecipe(path);
    EXPECT_EQ(RecipeText(opened.ToRecipe()), ReadAll(path));
    int ok = 0;
    for (const std::string& name : kAstronaut) {
        const Bitmap24 picture = DataPicture(Batch(name));
        const std::vector<SlotResult> expected = InspectPicture(made, picture, name);
        ExpectSameResults(expected, InspectPicture(opened, picture, name), name);
        for (const SlotResult& result : expected) ok += result.ok();
    }
    EXPECT_GT(ok, 0);
}

}  // namespace
}  // namespace kensa::test
