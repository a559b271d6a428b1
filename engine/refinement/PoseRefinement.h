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

// Decimals in which the window and kensa-cli show the refined pose: thousandths of a pixel and
// of a degree; the correlation on the engine's scale of 1 / 100000.
constexpr int kPoseDecimals = 3;
constexpr int kCorrelationDecimals = 5;

// `value` with `digits` decimals as printf's "%.*f" writes it, but without a minus sign when it
// rounds to zero: the form in which the window and kensa-cli show the refined pose.
std::string DecimalText(double value, int digits);

}  // namespace kensa
