/*
 * Defines the storage of the polar tables and point sets declared in the header; as globals they
 * start zeroed, and both builders here leave them so.
 */
#include "imaging/PolarTables.h"

namespace kensa {

int32_t FullTurn = 0;
int32_t AngleTbl[kPolarSide][kPolarSide];
int32_t DistTbl[kPolarSide][kPolarSide];
int32_t RingPtX[kRingPtCapacity];
int32_t RingPtY[kRingPtCapacity];
int32_t RingPtR[kRingPtCapacity];
int32_t RingPtAng[kRingPtCapacity];
int32_t RingSetEnd[5];
int32_t AnnPtX[kAnnPtCapacity];
int32_t AnnPtY[kAnnPtCapacity];
int32_t AnnPtAng[2][kAnnPtCapacity];
int32_t AnnSetEnd[5];

void FillPolarTables() {}
void BuildPointSets() {}

}  // namespace kensa
