#pragma once
// A station's inspection program as a recipe, and a station set up by one. Registration reads
// nothing of its picture but the reference windows, so a recipe keeps those: put back into a
// picture of the recipe's size and registered again with the slot's settings, they give every
// template the first registration made. kensa::Inspector and the window both go through here.
//
// The strictness of each slot (検索品質, 判定基準) is the caller's: the station does not keep
// it. StationRecipe leaves it at 50 and 50 for the caller to fill in; StationFromRecipe checks
// it and leaves it in the recipe for the caller to take.
#include <memory>

#include <kensa/Recipe.h>
#include "station/InspectionStation.h"

namespace kensa {

// The name under which a station set up by a recipe serves the recipe's picture (registration
// reads its picture again by name).
inline constexpr const char* kRecipePictureName = "recipe";

// Every slot of `station` as its last registration took it: kind, reference window, frame or
// barcode settings, the slot it follows and the window's pixels. Throws Error until every
// slot is registered.
Recipe StationRecipe(const InspectionStation& station);

// A new station registered by `recipe`, ready to inspect: its picture is the recipe's (each
// slot's window put back, black elsewhere) under kRecipePictureName, and every further picture
// must have the recipe's size. Throws Error naming what in the recipe is wrong (a size, a frame
// outside the window, a size class, a link, a value out of range).
std::unique_ptr<InspectionStation> StationFromRecipe(const Recipe& recipe);
// The checks StationFromRecipe makes before it registers anything: sizes, slot counts, values
// in range, windows in the picture, frames in the window, links. Throws Error naming the slot.
void CheckRecipe(const Recipe& recipe);

}  // namespace kensa
