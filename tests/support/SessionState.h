#pragma once
// Puts the module-level session state back as right after start-up, so each test starts from
// two fresh slots and no picture placed, whatever an earlier test left.
#include "imaging/ImageData.h"

namespace kensa::test {

inline void ResetSessionState() {
    PrcDataCount = 2;
    ResetSlots();
    RefRects = {};
    rctView = {};
    ScaleX = ScaleY = 0;
    SrcWidth = SrcHeight = 0;
    SizeClass = 0;
}

}  // namespace kensa::test
