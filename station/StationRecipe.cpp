/*
 * Turns a station's registered slots into a recipe, and builds a fresh station back from one.
 * StationRecipe reads each slot's last registration rather than its current window or frame.
 * CheckRecipe validates a recipe on its own, before any station exists. StationFromRecipe runs
 * that check, then sets the slots up in order on one shared picture: the first slot hands the
 * picture over, and each later one adds a slot and pastes its window into it. Errors about a
 * single slot carry its one-based number.
 */
#include "station/StationRecipe.h"

#include <kensa/Inspector.h>

#include <string>

#include "engine/records/SlotTable.h"
#include "operator/BarcodeRules.h"
#include "operator/OperatorLogic.h"

namespace kensa {

// Station slot 0 is the overview slot, so recipe index i becomes station slot i+1, and a recipe
// can use at most kMaxSlots - 1 slots.
static_assert(kMaxRecipeSlots <= kMaxSlots - 1, "a recipe's slots fit the station beside its overview slot");

namespace {

// The index is zero-based but the text is one-based, so index 0 reads "slot 1", matching the
// station's numbering from slot 1 onward.
std::string SlotText(size_t index) { return "slot " + std::to_string(index + 1); }

std::string RectText(const Rect& r) {
    return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ")-(" + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom) + ")";
}

Rect RectOf(const BoundRect& r) { return {r.X1, r.Y1, r.X2, r.Y2}; }

[[noreturn]] void Refuse(size_t index, const std::string& what) { throw Error(SlotText(index) + ": " + what); }

// Catches the shared strictness check's Error and throws it again through Refuse, so the message
// names the slot.
void RequireStrictness(size_t index, const RecipeSlot& slot) {
    try {
        kensa::RequireStrictness(slot.quality, slot.judgement);
    } catch (const Error& e) {
        Refuse(index, e.what());
    }
}

void RequireWindowInPicture(size_t index, Point window, PictureSize size) {
    if (!ReferenceWindowFits(window, size))
        Refuse(index, "the 320 x 240 reference window at (" + std::to_string(window.X) + ", " +
                          std::to_string(window.Y) + ") leaves the " + std::to_string(size.width) + " x " +
                          std::to_string(size.height) + " picture");
}

void RequireWindowPixels(size_t index, const Bitmap24& pixels) {
    if (pixels.Width() != kWorkWidth || pixels.Height() != kWorkHeight)
        Refuse(index, "the reference window's pixels are " + std::to_string(pixels.Width()) + " x " +
                          std::to_string(pixels.Height()) + ", not 320 x 240");
}

// A pattern's frame lies in the window; whether it is a frame registration squares up to itself,
// with the size class the recipe gives, is told when the slot is set up.
void RequireFrameInWindow(size_t index, const RecipeSlot& slot) {
    const Rect& f = slot.frame;
    // Right and Bottom are inclusive: a frame may reach column 319 and row 239 but not 320 or 240.
    // A one-pixel frame with Left == Right passes.
    if (f.Left < 0 || f.Top < 0 || f.Right >= kWorkWidth || f.Bottom >= kWorkHeight || f.Left > f.Right ||
        f.Top > f.Bottom)
        Refuse(index, "the inspection frame " + RectText(f) +
                          " is not a frame of the 320 x 240 reference window as registration squares it up");
}

void RequireLink(size_t index, const Recipe& recipe) {
    const int32_t follows = recipe.slotList[index].follows;
    if (follows == 0) return;
    // follows is a one-based slot number. For index 2 (slot 3), 1 or 2 passes and 3 or more is
    // refused; follows = 2 is then looked up as slotList[1].
    if (follows < 1 || static_cast<size_t>(follows) > index)
        Refuse(index, "it follows slot " + std::to_string(follows) + ", which is not a slot before it");
    if (recipe.slotList[static_cast<size_t>(follows) - 1].kind != SlotKind::Pattern)
        Refuse(index, "it follows slot " + std::to_string(follows) + ", which is not a pattern slot");
}

// The frame as the station squared it up must be the frame the recipe holds. The caller names
// the slot.
void RequirePatternFrame(const RecipeSlot& slot, const SlotRecord& record) {
    // A default search area marks a frame SetInspectionFrame could not fit, since SetUpSlot
    // ignores that call's result. A frame that squaring up changed no longer equals the recipe's
    // frame and is refused as well.
    if (record.searchArea == BoundRect{} || RectOf(record.inspectionFrame) != slot.frame)
        throw Error("the inspection frame " + RectText(slot.frame) +
                    " is not a frame of the 320 x 240 reference window as registration squares it up");
    if (slot.sizeClass != record.sizeClass)
        throw Error("the size class is " + std::to_string(slot.sizeClass) + ", but the frame " +
                    RectText(slot.frame) + " has size class " + std::to_string(record.sizeClass));
}

void RequireAllRegistered(const InspectionStation& station) {
    // Fewer than kSlotsInUse slots, or none past the overview slot registered, is reported as
    // nothing registered before the slots are checked one by one.
    if (station.SlotCount() < kSlotsInUse || !station.AnyRegistered()) throw Error("recipe: nothing is registered");
    for (int32_t slot = 1; slot < station.SlotCount(); ++slot)
        if (station.Slot(slot).record.registrationState < kRegistered)
            throw Error("recipe: slot " + std::to_string(slot) + " is not registered");
}

// Registers one slot of a recipe as the working slot: its window's pixels put back into the
// picture where registration reads them, its frame drawn and its pattern registered (proven when
// the recipe was made), or its barcode settings taken. The first slot hands the station the
// recipe's picture (black but for its window); each further slot only draws its window into the
// picture the station holds, which is the picture every slot before drew into.
void SetUpSlot(InspectionStation& station, const RecipeSlot& slot, Bitmap24* firstPicture) {
    const Point window = slot.referenceWindow;
    if (firstPicture) {
        // Copies the whole 320 x 240 window into the recipe-sized picture at the window's
        // top-left, a place CheckRecipe has proven lies inside the picture.
        firstPicture->CopyRect(window.X, window.Y, slot.windowPixels, 0, 0, kWorkWidth, kWorkHeight);
        station.UsePicture(std::move(*firstPicture), kRecipePictureName);
    } else {
        station.AddSlot();
        // PastePicturePart throws unless the picture on hand came from UsePicture, so this branch
        // depends on the first slot having handed the picture over.
        station.PastePicturePart(slot.windowPixels, window);
    }
    station.PlaceReferenceWindow(window);
    if (slot.kind == SlotKind::Pattern) {
        station.SetInspectionFrame({slot.frame.Left, slot.frame.Top}, {slot.frame.Right, slot.frame.Bottom},
                                   FrameCorner::AsGiven);
        RequirePatternFrame(slot, station.WorkingRecord());
        station.LinkWorkingSlot(slot.follows);
        // Skips the proof by inspection that Register runs, so the pattern is not searched for
        // here.
        station.RegisterProven();
    } else {
        BarcodeSettings settings = slot.barcode;
        // The region is always the slot's frame, whatever region the stored settings hold, as
        // StationRecipe wrote it.
        settings.region = slot.frame;
        RequireBarcodeSettings(settings);
        station.LinkWorkingSlot(slot.follows);
        station.RegisterBarcode(settings);
    }
}

}  // namespace

Recipe StationRecipe(const InspectionStation& station) {
    RequireAllRegistered(station);
    Recipe recipe;
    // Once anything is registered this is the first picture's size, so it is never 0 x 0 here.
    recipe.pictureSize = station.RequiredPictureSize();
    for (int32_t index = 1; index < station.SlotCount(); ++index) {
        const SlotRecord& record = station.Slot(index).record;
        const SlotRegistration& registered = station.Registration(index);
        RecipeSlot slot;
        slot.kind = record.slotKind == kBarcodeSlot ? SlotKind::Barcode : SlotKind::Pattern;
        // Taken from the last registration rather than the working record, so a window moved or a
        // frame drawn afterwards is left out. Only the top-left is kept, since the window is
        // always 320 x 240.
        slot.referenceWindow = {registered.referenceWindow.X1, registered.referenceWindow.Y1};
        slot.frame = RectOf(registered.frame);
        // linkedSlot is a station slot number, which equals the one-based recipe number that
        // RequireLink checks against slotList[follows - 1].
        slot.follows = record.linkedSlot;
        slot.windowPixels = registered.pixels;
        if (slot.kind == SlotKind::Pattern) {
            // Only pattern slots carry a size class; a barcode slot's frame becomes its region
            // instead.
            slot.sizeClass = registered.sizeClass;
        } else {
            slot.barcode.region = slot.frame;
            slot.barcode.expected = record.expectedText;
            slot.barcode.scanLines = record.scanLines;
            slot.barcode.grayConversion = record.grayConversion;
            slot.barcode.smoothing = record.smoothing;
            slot.barcode.separabilityPercent = record.separabilityPercent;
        }
        recipe.slotList.push_back(std::move(slot));
    }
    return recipe;
}

void CheckRecipe(const Recipe& recipe) {
    const PictureSize size = recipe.pictureSize;
    // A picture smaller than the window in either dimension leaves no place for any slot's window,
    // so no slot could pass the window check.
    if (size.width < kWorkWidth || size.height < kWorkHeight)
        throw Error("the picture size " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                    " cannot hold the 320 x 240 reference window");
    if (recipe.slotList.empty()) throw Error("the recipe has no slots");
    if (recipe.slotList.size() > static_cast<size_t>(kMaxRecipeSlots))
        throw Error("the recipe has " + std::to_string(recipe.slotList.size()) + " slots; " +
                    std::to_string(kMaxRecipeSlots) + " are the most");
    for (size_t index = 0; index < recipe.slotList.size(); ++index) {
        const RecipeSlot& slot = recipe.slotList[index];
        RequireStrictness(index, slot);
        RequireWindowInPicture(index, slot.referenceWindow, size);
        RequireWindowPixels(index, slot.windowPixels);
        RequireLink(index, recipe);
    }
    // A second pass, so every slot's strictness, window, pixels and link are checked before any
    // slot's frame or barcode settings.
    for (size_t index = 0; index < recipe.slotList.size(); ++index) {
        const RecipeSlot& slot = recipe.slotList[index];
        if (slot.kind == SlotKind::Barcode) {
            BarcodeSettings settings = slot.barcode;
            settings.region = slot.frame;
            try {
                RequireBarcodeSettings(settings);
            } catch (const Error& e) {
                Refuse(index, e.what());
            }
        } else {
            RequireFrameInWindow(index, slot);
        }
    }
}

std::unique_ptr<InspectionStation> StationFromRecipe(const Recipe& recipe) {
    // The whole recipe is checked before a station is built. Errors thrown below come from setting
    // up the station and get their slot number added by the catch.
    CheckRecipe(recipe);
    const PictureSize size = recipe.pictureSize;
    auto station = std::make_unique<InspectionStation>();
    // Only index 0 receives this picture, and it is moved into the station there; later slots
    // paste into the station's own picture.
    Bitmap24 picture(size.width, size.height);
    for (size_t index = 0; index < recipe.slotList.size(); ++index) {
        try {
            SetUpSlot(*station, recipe.slotList[index], index == 0 ? &picture : nullptr);
        } catch (const Error& e) {
            Refuse(index, e.what());
        }
    }
    return station;
}

}  // namespace kensa
