#pragma once
// Puts an engine's session state back as right after start-up, so each test starts from two
// fresh slots and no picture placed, whatever an earlier test left.
#include "engine/InspectionEngine.h"

namespace kensa::test {

inline void ResetSessionState(InspectionEngine& engine) {
    engine.Slots().count = kSlotsInUse;
    engine.ResetSlots();
    engine.Slots().savedReferenceWindows = {};
    PictureState& picture = engine.Picture();
    picture.viewWindow = {};
    picture.scaleX = picture.scaleY = 0;
    picture.sourceWidth = picture.sourceHeight = 0;
    engine.SetCurrentSizeClass(0);
}

}  // namespace kensa::test
