#pragma once
// An inspection program as values: what an inspector needs to inspect without any other file.
// Registration reads nothing of its picture but the reference windows, so a recipe keeps those.
// Inspector::ToRecipe takes one from a registered inspector, Inspector::FromRecipe builds an
// inspector from one; <kensa/RecipeFile.h> saves and opens them as files.
#include <cstdint>
#include <string>
#include <vector>

#include <kensa/Bitmap24.h>
#include <kensa/Geometry.h>
#include <kensa/Reports.h>

namespace kensa {

// The most slots a recipe holds.
constexpr int32_t kMaxRecipeSlots = 5;

struct RecipeSlot {
    SlotKind kind = SlotKind::Pattern;
    Point referenceWindow;        // top-left corner of the 320 x 240 window, picture pixels
    // A pattern's inspection frame as registered (squared up), or a barcode's region:
    // reference window pixels, Right and Bottom inclusive.
    Rect frame;
    int32_t sizeClass = 0;        // a pattern's template size class 1..4, as its frame gives it
    int32_t quality = 50;         // 検索品質 and 判定基準 of its inspection, 1..100
    int32_t judgement = 50;
    BarcodeSettings barcode;      // a barcode slot's settings (its region is `frame`)
    // 0: the slot stays where it was registered; k: it follows where recipe slot k (1-based,
    // a pattern slot before it) last found its pattern.
    int32_t follows = 0;
    // The slot's 320 x 240 reference window as its registration took it from the picture.
    Bitmap24 windowPixels;
};

struct Recipe {
    PictureSize pictureSize;      // the registration picture's size: every picture's size
    std::vector<RecipeSlot> slotList;  // in the order they are inspected (not "slots": Qt takes that word)
};

}  // namespace kensa
