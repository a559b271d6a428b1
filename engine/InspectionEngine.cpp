#include "engine/InspectionEngine.h"

#include <cstring>
#include <utility>

#include <kensa/Errors.h>

namespace kensa {

// The buffers come zeroed, which is what ClearInspectionState leaves them; writing the zeros
// again would only touch pages that no search has needed yet.
InspectionEngine::InspectionEngine()
    : rasters_(AllocateZeroed<WorkRasters>()), search_(AllocateZeroed<SearchState>()) {}

void InspectionEngine::ResetSlots() {
    slots_.Reset();
    // The current record must never outlive the slot it belongs to.
    InspectionSlot* current = slots_.InUse(currentSlot_);
    currentRecord_ = current ? &current->record : nullptr;
}

InspectionEngine::~InspectionEngine() = default;

// Clears the per-inspection state: the cache flags (and with them both caches), the search's
// own per-position data, the skip marks and the memo. Column 320 and row 240 included.
void InspectionEngine::ClearInspectionState() {
    std::memset(search_->cacheFlags, 0, sizeof search_->cacheFlags);
    ringSums_.Forget();
    std::memset(search_->annulusFirstVisit, 0, sizeof search_->annulusFirstVisit);
    std::memset(rasters_->skipMarks.v, 0, sizeof rasters_->skipMarks.v);
    std::memset(rasters_->matchMemo.v, 0, sizeof rasters_->matchMemo.v);
}

bool InspectionEngine::SelectSlot(int32_t slot) {
    InspectionSlot* selected = slots_.InUse(slot);
    if (!selected) return false;
    currentSlot_ = slot;
    currentRecord_ = &selected->record;
    sizeClass_ = currentRecord_->sizeClass;
    return true;
}

void InspectionEngine::LetMessagesThrough() {
    if (pump_) pump_();
}

}  // namespace kensa
