#pragma once
// Everything an engine holds: its slots, its pictures and its work buffers.
#include "imaging/PictureState.h"
#include "imaging/SlotTable.h"
#include "imaging/WorkBuffers.h"
#include "imaging/WorkGeometry.h"
