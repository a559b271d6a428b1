// An inspector to a recipe and back. A recipe keeps what registration reads: each slot's
// reference window as the picture showed it. Built again from those pixels and the slot's
// settings, every template is the one the original registration made.
#include <kensa/Inspector.h>

#include <string>
#include <utility>

#include "engine/records/SlotTable.h"
#include "operator/BarcodeRules.h"
#include "operator/OperatorLogic.h"
#include "station/InspectionStation.h"

namespace kensa {

namespace {

// The name the station serves a recipe's picture under (registration reads it again by name).
constexpr const char* kRecipePictureName = "recipe";

std::string SlotText(size_t index) { return "slot " + std::to_string(index + 1); }

std::string RectText(const Rect& r) {
    return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ")-(" + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom) + ")";
}

[[noreturn]] void Refuse(size_t index, const std::string& what) { throw Error(SlotText(index) + ": " + what); }

void RequireStrictness(size_t index, const RecipeSlot& slot) {
    if (!IsStrictness(slot.quality)) Refuse(index, StrictnessRangeMessage("the search quality", std::to_string(slot.quality)));
    if (!IsStrictness(slot.judgement))
        Refuse(index, StrictnessRangeMessage("the judgement threshold", std::to_string(slot.judgement)));
}

void RequireWindowInPicture(size_t index, Point window, PictureSize size) {
    if (window.X < 0 || window.Y < 0 || int64_t{window.X} + kReferenceWindowWidth > size.width ||
        int64_t{window.Y} + kReferenceWindowHeight > size.height)
        Refuse(index, "the 320 x 240 reference window at (" + std::to_string(window.X) + ", " +
                          std::to_string(window.Y) + ") leaves the " + std::to_string(size.width) + " x " +
                          std::to_string(size.height) + " picture");
}

void RequireWindowPixels(size_t index, const Bitmap24& pixels) {
    if (pixels.Width() != kReferenceWindowWidth || pixels.Height() != kReferenceWindowHeight)
        Refuse(index, "the reference window's pixels are " + std::to_string(pixels.Width()) + " x " +
                          std::to_string(pixels.Height()) + ", not 320 x 240");
}

void RequireLink(size_t index, const Recipe& recipe) {
    const int32_t follows = recipe.slotList[index].follows;
    if (follows == 0) return;
    if (follows < 1 || static_cast<size_t>(follows) > index)
        Refuse(index, "it follows slot " + std::to_string(follows) + ", which is not a slot before it");
    if (recipe.slotList[static_cast<size_t>(follows) - 1].kind != SlotKind::Pattern)
        Refuse(index, "it follows slot " + std::to_string(follows) + ", which is not a pattern slot");
}

// The frame as the station squared it up must be the frame the recipe holds. (FromRecipe names
// the slot.)
void RequirePatternFrame(const RecipeSlot& slot, const SlotRecord& record) {
    const BoundRect& frame = record.inspectionFrame;
    const Rect squared{frame.X1, frame.Y1, frame.X2, frame.Y2};
    if (record.searchArea == BoundRect{} || squared != slot.frame)
        throw Error("the inspection frame " + RectText(slot.frame) +
                    " is not a frame of the 320 x 240 reference window as registration squares it up");
    if (slot.sizeClass != record.sizeClass)
        throw Error("the size class is " + std::to_string(slot.sizeClass) + ", but the frame " + RectText(slot.frame) +
                    " has size class " + std::to_string(record.sizeClass));
}

}  // namespace

Recipe Inspector::ToRecipe() const {
    if (SlotCount() < 1 || !station_->AnyRegistered()) throw Error("recipe: nothing is registered");
    RequireAllRegistered("recipe");
    Recipe recipe;
    recipe.pictureSize = station_->RequiredPictureSize();
    for (int32_t index = 1; index <= SlotCount(); ++index) {
        const SlotRecord& record = station_->Slot(index).record;
        const BoundRect window = station_->SavedReferenceWindow(index);
        const BoundRect& frame = record.inspectionFrame;
        RecipeSlot slot;
        slot.kind = record.slotKind == kBarcodeSlot ? SlotKind::Barcode : SlotKind::Pattern;
        slot.referenceWindow = {window.X1, window.Y1};
        slot.frame = {frame.X1, frame.Y1, frame.X2, frame.Y2};
        slot.follows = record.linkedSlot;
        slot.windowPixels = registeredWindows_[static_cast<size_t>(index) - 1];
        const Strictness& strict = strictness_[static_cast<size_t>(index) - 1];
        slot.quality = strict.quality;
        slot.judgement = strict.judgement;
        if (slot.kind == SlotKind::Pattern) {
            slot.sizeClass = record.sizeClass;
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

Inspector Inspector::FromRecipe(const Recipe& recipe) {
    const PictureSize size = recipe.pictureSize;
    if (size.width < kReferenceWindowWidth || size.height < kReferenceWindowHeight)
        throw Error("the picture size " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                    " cannot hold the 320 x 240 reference window");
    if (recipe.slotList.empty()) throw Error("the recipe has no slots");
    if (recipe.slotList.size() > static_cast<size_t>(kMaxRecipeSlots))
        throw Error("the recipe has " + std::to_string(recipe.slotList.size()) + " slots; " +
                    std::to_string(kMaxRecipeSlots) + " are the most");
    for (size_t index = 0; index < recipe.slotList.size(); ++index) {
        RequireStrictness(index, recipe.slotList[index]);
        RequireWindowInPicture(index, recipe.slotList[index].referenceWindow, size);
        RequireWindowPixels(index, recipe.slotList[index].windowPixels);
        RequireLink(index, recipe);
    }

    Inspector inspector;
    Bitmap24 picture(size.width, size.height);
    for (size_t index = 0; index < recipe.slotList.size(); ++index) {
        try {
            inspector.SetUpSlot(recipe.slotList[index], index == 0 ? &picture : nullptr);
        } catch (const Error& e) {
            Refuse(index, e.what());
        }
    }
    return inspector;
}

// Registers one slot of a recipe as the working slot: its window's pixels put back into the
// picture where registration reads them, its frame drawn, its pattern registered (proven when
// the recipe was made) or its barcode settings taken. The first slot hands the station the
// recipe's picture (black but for its window); each further slot only draws its window into
// the picture the station holds, which is the picture every slot before drew into.
void Inspector::SetUpSlot(const RecipeSlot& slot, Bitmap24* firstPicture) {
    const Point window = slot.referenceWindow;
    if (firstPicture) {
        firstPicture->CopyRect(window.X, window.Y, slot.windowPixels, 0, 0, kReferenceWindowWidth,
                               kReferenceWindowHeight);
        station_->UsePicture(std::move(*firstPicture), kRecipePictureName);
    } else {
        AddSlot();
        station_->PastePicturePart(slot.windowPixels, window);
    }
    station_->PlaceReferenceWindow(window);
    if (slot.kind == SlotKind::Pattern) {
        station_->SetInspectionFrame({slot.frame.Left, slot.frame.Top}, {slot.frame.Right, slot.frame.Bottom},
                                     FrameCorner::AsGiven);
        RequirePatternFrame(slot, station_->WorkingRecord());
        station_->LinkWorkingSlot(slot.follows);
        station_->RegisterProven();
    } else {
        BarcodeSettings settings = slot.barcode;
        settings.region = slot.frame;
        RequireBarcodeSettings(settings);
        station_->LinkWorkingSlot(slot.follows);
        station_->RegisterBarcode(settings);
    }
    KeepRegisteredWindow();
    strictness_.back() = {slot.quality, slot.judgement};
}

}  // namespace kensa
