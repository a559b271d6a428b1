// An inspector to a recipe and back: the station's program (station/StationRecipe.h) with the
// strictness the inspector keeps for each slot.
#include <kensa/Inspector.h>

#include "station/StationRecipe.h"

namespace kensa {

Recipe Inspector::ToRecipe() const {
    Recipe recipe = StationRecipe(*station_);
    for (size_t index = 0; index < recipe.slotList.size(); ++index) {
        recipe.slotList[index].quality = strictness_[index].quality;
        recipe.slotList[index].judgement = strictness_[index].judgement;
    }
    return recipe;
}

Inspector Inspector::FromRecipe(const Recipe& recipe) {
    Inspector inspector;
    inspector.station_ = StationFromRecipe(recipe);
    inspector.strictness_.clear();
    for (const RecipeSlot& slot : recipe.slotList) inspector.strictness_.push_back({slot.quality, slot.judgement});
    return inspector;
}

}  // namespace kensa
