#pragma once
// Sub-pixel position and fine angle of a pattern after an OK inspection. Reads the slot and the
// gray raster the inspection left and changes nothing: the verdict and every result of the
// inspection stay as they are.
#include <string>

#include <kensa/Reports.h>
#include "engine/records/EngineState.h"

namespace kensa {


// Refines the pose of the last inspection of `slot` (its record must say OK) on `gray`, the
// working raster's gray levels that inspection left. `window` is the reference
// window the inspection used (the record's referenceWindow), which places the working raster in the
// picture. Returns valid = false, with the rest zero, when there is nothing to refine;
// PoseRefinementObstacle says why.
RefinedPose RefinePose(const Raster& gray, const InspectionSlot& slot, const BoundRect& window);

// Why `slot` cannot be refined, or an empty text when it can.
std::string PoseRefinementObstacle(const InspectionSlot& slot);


}  // namespace kensa
