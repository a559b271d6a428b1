#pragma once
// The inspection slots: what the engine knows about a registered pattern (its template) and
// about the last inspection of it (its record).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <kensa/Reports.h>
#include "engine/records/WorkGeometry.h"

namespace kensa {

// Inclusive rectangle; W and H always equal X2 - X1 + 1 and Y2 - Y1 + 1. All zero: "not set".
struct BoundRect {
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    int32_t W = 0;
    int32_t H = 0;

    static BoundRect FromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        return {x1, y1, x2, y2, x2 - x1 + 1, y2 - y1 + 1};
    }
    bool operator==(const BoundRect&) const = default;
};

// kResultCount and the ResultIndex names of SlotRecord::results: <kensa/Reports.h>.

// Results of an inspection and of a barcode read, as the operations return them; the record
// keeps the last one as its verdict (SlotRecord::verdict).
enum InspectOutcome : int32_t { kNoSlot = 0, kFound = 1, kNotFound = 2 };
enum BarcodeOutcome : int32_t { kNothingRead = 0, kConfirmed = 1, kNotConfirmed = 2 };

// Slot kinds (SlotRecord::slotKind).
constexpr int kBarcodeSlot = 10;
// Registration states (SlotRecord::registrationState).
constexpr int kNotRegistered = 0;
constexpr int kRegistered = 3;

// Settings and results of one slot. A value type: callers copy it out, edit, copy it back.
struct SlotRecord {
    int32_t registrationState = kNotRegistered;
    BoundRect referenceWindow;   // the 320 x 240 region of the picture that is inspected
    BoundRect searchArea;        // where template positions are tried, working raster
    BoundRect descriptorArea;    // holds the two template squares
    BoundRect inspectionFrame;   // the operator's frame, working raster
    std::array<double, 4> thresholds{};  // 0 outer ring sets and matches, 1 inner set, 2 correlation
    int32_t grayConversion = 0;  // 0 red, 1 luma, 2 mean of the channels
    int32_t smoothing = 0;       // <= 0: one 5 x 5 pass; 1..3: that many 3 x 3 passes
    int32_t gradientThreshold = 0;
    int32_t slotKind = 0;        // kBarcodeSlot or a pattern slot
    int32_t linkedSlot = 0;      // number of the slot this one is placed from; 0 none
    int32_t smoothingDivisor = 0;
    std::string fileName;        // UTF-8
    std::string expectedText;    // UTF-8; the barcode read packs the low 8 bits of each byte
    int32_t scanLines = 0;       // barcode scan lines
    int32_t separabilityPercent = 0;
    int32_t verdict = 0;         // 1 OK, 2 NG, anything else not judged
    int32_t number = 0;          // the slot's index; 0 is the overview slot
    int32_t squareArrangement = 0;  // 0 second template square right of the first, 1 below
    int32_t sizeClass = 0;       // template size class 1..4
    std::array<int32_t, kResultCount> results{};
};

// One slot: the registered template beside the slot's record.
class InspectionSlot {
public:
    InspectionSlot() = default;
    virtual ~InspectionSlot() = default;

    // Square roots of the cumulative vote energies of ring sets 0..s: [s] first square,
    // [5 + s] second square.
    std::array<double, 10> descriptorEnergy{};
    // Gray levels of the inspection frame, row by row; templatePixelCount of them are valid.
    std::array<int32_t, kPositionCount> templatePixels{};
    // Votes of each template square: [square][direction bin][ring radius].
    int32_t descriptors[2][kDirectionBins][kRadiusColumns]{};
    double templateSum = 0;     // sum of the template's gray levels
    double templateSpread = 0;  // its spread term in the correlation
    int32_t templatePixelCount = 0;
    SlotRecord record;
};

constexpr int kMaxSlots = 6;
constexpr int kSlotsInUse = 2;

// The slot table: entries 0..count-1 hold slots; the others stay empty.
struct SlotTable {
    std::array<std::unique_ptr<InspectionSlot>, kMaxSlots> entries;
    int32_t count = 0;
    // Per slot, the reference window as it was at registration.
    std::array<BoundRect, kMaxSlots> savedReferenceWindows{};

    // The index of the slot in use whose number is `number`, or -1 when none has it.
    int32_t IndexOfNumber(int32_t number) const;
    // Replaces the slots 0..count-1 by fresh ones whose records are all zero except number
    // (the slot's index), and clears the working slot's saved reference window.
    void Reset();
    // The working slot: the last slot in use. Null while no slots exist.
    InspectionSlot* Working();
    const InspectionSlot* Working() const;
    // The slot of index i, or null when i is not a slot in use.
    InspectionSlot* InUse(int32_t i);
};

}  // namespace kensa
