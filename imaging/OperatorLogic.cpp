/*
 * Defines the operator functions with fixed results: inputs are ignored except that
 * LimitFramePoint returns its moving point, the window and frame calls do nothing, labels are
 * empty, ParseQuality returns 50, and runs and results are default-built.
 */
#include "imaging/OperatorLogic.h"

namespace kensa {

bool PlaceFirstPicture(const std::function<void()>&) { return false; }
void MoveViewWindow(int, int) {}
void CommitViewWindow() {}
std::string ReferenceWindowLabel(const TBoundRect&) { return {}; }
std::string InspectionFrameLabel(const TBoundRect&) { return {}; }
TPoint LimitFramePoint(TPoint, TPoint moving) { return moving; }
void SetInspectFrame(TPoint, TPoint) {}
int32_t ParseQuality(const std::string&) { return 50; }
void SetThresholds(TImageData&, int32_t) {}
void RegisterWorkingSlot(TImageProcess&, const std::string&) {}
InspectionRun RunInspection(TImageProcess&, const std::string&) { return {}; }
InspectionResult ComputeInspectionResult(const TImageData&, uint32_t, uint32_t) { return {}; }

}  // namespace kensa
