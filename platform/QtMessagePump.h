#pragma once
// The message pump the engine calls during a long search: lets the window's pending events
// through so it keeps painting and answering while the search runs.
#include "engine/InspectionEngine.h"

namespace kensa {

MessagePump MakeQtMessagePump();

}  // namespace kensa
