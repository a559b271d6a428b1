#pragma once
// Sub-pixel position and fine angle of a pattern after an OK inspection. Reads the slot and the
// gray raster the inspection left and changes nothing: the verdict and every result of the
// inspection stay as they are.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <kensa/Reports.h>
#include "engine/records/EngineState.h"

namespace kensa {

// What the refinement reads of a slot: the record of its last inspection and its template.
struct RefinementSlot {
    const SlotRecord& record;
    std::span<const int32_t> templatePixels;  // the inspection frame's gray levels, row by row
    double templateSpread;
};

RefinementSlot RefinementSlotOf(const InspectionSlot& slot);


// Refines the pose of the last inspection of `slot` (its record must say OK) on `gray`, the
// working raster's gray levels that inspection left. `window` is the reference
// window the inspection used (the record's referenceWindow), which places the working raster in the
// picture. Returns valid = false, with the rest zero, when there is nothing to refine;
// PoseRefinementObstacle says why.
RefinedPose RefinePose(const Raster& gray, const RefinementSlot& slot, const BoundRect& window);
inline RefinedPose RefinePose(const Raster& gray, const InspectionSlot& slot, const BoundRect& window) {
    return RefinePose(gray, RefinementSlotOf(slot), window);
}

// Why `slot` cannot be refined, or an empty text when it can.
std::string PoseRefinementObstacle(const RefinementSlot& slot);
inline std::string PoseRefinementObstacle(const InspectionSlot& slot) {
    return PoseRefinementObstacle(RefinementSlotOf(slot));
}

// The refinement of a slot's last inspection, taken out of the engine: the gray raster, the
// record and the template are copied, so that Refine can run later, on any thread, while the
// engine goes on to the next picture. It gives what RefinePose gave at the time of the copy.
class DetachedRefinement {
public:
    DetachedRefinement(const Raster& gray, const InspectionSlot& slot);
    RefinedPose Refine() const;

private:
    std::unique_ptr<Raster> gray_;
    SlotRecord record_;
    std::vector<int32_t> templatePixels_;
    double templateSpread_;
};
}  // namespace kensa
