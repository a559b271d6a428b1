// The linked scene: the label slot follows where the part was found. Saved and opened, the
// recipe finds the part at its known turn and reads the label wherever the part took it, with
// the numbers of the inspector that made it.
#include <gtest/gtest.h>

#include <kensa/RecipeFile.h>

#include "RecipeSupport.h"

namespace kensa::test {
namespace {

TEST_F(RecipeFolder, LinkedLabelIsReadWhereverThePartWentAfterSavingAndOpening) {
    Inspector made = SceneInspector(true);
    const Recipe recipe = made.ToRecipe();
    ASSERT_EQ(recipe.slotList.size(), 2u);
    EXPECT_EQ(recipe.slotList[1].kind, SlotKind::Barcode);
    EXPECT_EQ(recipe.slotList[1].follows, 1);
    const std::string path = (dir / "scene.kensa").string();
    SaveRecipe(recipe, path);
    Inspector opened = OpenRecipe(path);

    for (const MovedScene& scene : MovedScenes()) {
        SCOPED_TRACE(scene.file);
        const Bitmap24 picture = DataPicture(scene.file);
        const std::vector<SlotResult> results = InspectPicture(opened, picture, scene.file);
        ExpectSameResults(InspectPicture(made, picture, scene.file), results, scene.file);
        ASSERT_EQ(results.size(), 2u);
        const InspectionReport& part = results[0].inspection;
        ASSERT_EQ(part.verdict, Verdict::Ok);
        EXPECT_LE(AngleGap(part.tiltDeg, scene.clockwiseDeg), 1.0) << part.tiltDeg;
        ASSERT_TRUE(part.refined.has_value());
        EXPECT_LE(AngleGap(part.refined->tiltDeg, scene.clockwiseDeg), 1.0) << part.refined->tiltDeg;
        const BarcodeReport& label = results[1].barcode;
        EXPECT_EQ(label.verdict, Verdict::Ok);
        EXPECT_EQ(label.text, std::string("*") + kSceneLabel + "*");
    }
}

}  // namespace
}  // namespace kensa::test
