/*
 * Rebuilds the slots in use, finds a slot by its number or its index, and reaches the working
 * slot, which is the last entry in use. Every loop and lookup is bounded by both count and
 * kMaxSlots.
 */
#include "engine/records/SlotTable.h"

namespace kensa {

void SlotTable::Reset() {
    for (int32_t i = 0; i < count && i < kMaxSlots; ++i) {
        SlotRecord record;
        record.number = i;
        auto slot = std::make_unique<InspectionSlot>();
        slot->record = record;
        entries[i] = std::move(slot);  // releases the slot object it replaces
    }
    // Only the working slot's saved reference window is cleared.
    if (count >= 1 && count <= kMaxSlots) savedReferenceWindows[count - 1] = BoundRect{};
}

int32_t SlotTable::IndexOfNumber(int32_t number) const {
    for (int32_t i = 0; i < count && i < kMaxSlots; ++i)
        if (entries[i] && entries[i]->record.number == number) return i;
    // Returns -1 when no entry carries that number.
    return -1;
}

InspectionSlot* SlotTable::Working() {
    if (count < 1 || count > kMaxSlots) return nullptr;
    return entries[count - 1].get();
}

const InspectionSlot* SlotTable::Working() const {
    return const_cast<SlotTable*>(this)->Working();
}

InspectionSlot* SlotTable::InUse(int32_t i) {
    if (i < 0 || i >= count || i >= kMaxSlots) return nullptr;
    return entries[i].get();
}

}  // namespace kensa
