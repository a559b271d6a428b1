// Fuzz target: a recipe file's text, opened as Kensa opens one. ParseRecipe reads it strictly; a
// recipe it takes is set up as an inspector (Inspector::FromRecipe), and an inspector it gives
// inspects one picture with every slot (InspectAll).
//
// What must hold:
//  - a text that is refused throws RecipeError naming the text and saying why; nothing else
//    escapes ParseRecipe;
//  - a recipe that is read, written again (RecipeText), reads back to the same settings and
//    pixels;
//  - FromRecipe refuses with Error saying why, or gives an inspector of the recipe's slots and
//    picture size whose own recipe (ToRecipe) is the one it was made from;
//  - InspectAll throws nothing and gives one result per slot, of the slot's kind, in slot order.
//
// The picture inspected has the recipe's picture size, at most kLargestInspected pixels (a
// larger recipe is set up but not inspected): a fixed texture with each slot's window drawn
// where the slot stands, so that the registered patterns are there to be found.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sched.h>

#include <kensa/Errors.h>
#include <kensa/Inspector.h>
#include <kensa/RecipeFile.h>

namespace {

const std::string kName = "fuzzed.kensa";
constexpr int64_t kLargestInspected = int64_t{640} * 480;

void Require(bool property) {
    if (!property) std::abort();
}

// The engine gives its loops one thread per processor the process may use; a fuzzer gains
// nothing from them and the machine is shared, so the run keeps to the processor it started on.
void KeepToOneProcessor() {
    static const bool kept = [] {
        const int processor = sched_getcpu();
        if (processor < 0) return false;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
    }();
    (void)kept;
}

bool SameRecipe(const kensa::Recipe& a, const kensa::Recipe& b) {
    if (kensa::RecipeSettingsText(a) != kensa::RecipeSettingsText(b) || a.slotList.size() != b.slotList.size())
        return false;
    for (size_t i = 0; i < a.slotList.size(); ++i)
        if (!(a.slotList[i].windowPixels == b.slotList[i].windowPixels)) return false;
    return true;
}

kensa::Bitmap24 PictureFor(const kensa::Recipe& recipe) {
    const kensa::PictureSize size = recipe.pictureSize;
    kensa::Bitmap24 picture(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        kensa::Rgb* row = picture.ScanLine(y);
        for (int x = 0; x < size.width; ++x) {
            const auto v = static_cast<uint8_t>(x * 7 + y * 13 + ((x / 9) ^ (y / 7)) * 5);
            row[x] = {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2)};
        }
    }
    for (const kensa::RecipeSlot& slot : recipe.slotList)
        picture.CopyRect(slot.referenceWindow.X, slot.referenceWindow.Y, slot.windowPixels, 0, 0,
                         kensa::kReferenceWindowWidth, kensa::kReferenceWindowHeight);
    return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeepToOneProcessor();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kensa::Recipe recipe;
    try {
        recipe = kensa::ParseRecipe(text, kName);
    } catch (const kensa::RecipeError& e) {
        Require(e.fileName() == kName && !e.reason().empty());
        return 0;
    }
    Require(!recipe.slotList.empty() && recipe.slotList.size() <= static_cast<size_t>(kensa::kMaxRecipeSlots));
    Require(SameRecipe(kensa::ParseRecipe(kensa::RecipeText(recipe), kName), recipe));

    kensa::Inspector inspector;
    try {
        inspector = kensa::Inspector::FromRecipe(recipe);
    } catch (const kensa::Error& e) {
        Require(*e.what() != '\0');
        return 0;
    }
    Require(inspector.SlotCount() == static_cast<int32_t>(recipe.slotList.size()));
    Require(inspector.RequiredPictureSize() == recipe.pictureSize);
    Require(SameRecipe(inspector.ToRecipe(), recipe));

    if (int64_t{recipe.pictureSize.width} * recipe.pictureSize.height > kLargestInspected) return 0;
    inspector.SetThreadCount(1);
    inspector.UsePicture(PictureFor(recipe), "picture");
    const std::vector<kensa::SlotResult> results = inspector.InspectAll();
    Require(results.size() == recipe.slotList.size());
    for (size_t i = 0; i < results.size(); ++i) {
        Require(results[i].slot == static_cast<int32_t>(i + 1));
        Require(results[i].kind == recipe.slotList[i].kind);
    }
    return 0;
}
