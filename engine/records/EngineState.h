#pragma once
// Everything an engine holds: its slots, its pictures and its work buffers.
#include "engine/records/PictureState.h"
#include "engine/records/SlotTable.h"
#include "engine/records/WorkBuffers.h"
#include "engine/records/WorkGeometry.h"
