#pragma once
// The pictures an engine works on and where its reference window lies in the view.
#include <cstdint>
#include <string>

#include <kensa/Bitmap24.h>
#include "engine/records/SlotTable.h"

namespace kensa {

struct PictureState {
    Bitmap24 source;           // the loaded picture at its own size
    Bitmap24 work;             // the engine's 320 x 240 input picture
    BoundRect viewWindow;      // reference window in view (320 x 240) coordinates
    double scaleX = 0;         // view pixels per picture pixel
    double scaleY = 0;
    int32_t sourceWidth = 0;   // size of the first picture since start-up or reset
    int32_t sourceHeight = 0;
    std::string registrationFile;  // file registration reads the picture from again

    // True once a first picture has been placed (the scales are set).
    bool Placed() const { return scaleX > 0 && scaleY > 0; }
};

}  // namespace kensa
