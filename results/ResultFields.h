#pragma once
// The fields of a result line: what an inspection and a barcode read put after "file".
#include <vector>

#include <kensa/Reports.h>

#include "results/JsonLine.h"

namespace kensa {

// "result", the window's values (null unless found), "intDt" and the refined pose.
void AddInspectionFields(JsonLine& line, const InspectionReport& report);
// "result", "text" (the agreed text), "lines" and "intDt". Throws Error when nothing was read,
// which only a decoder the registration did not prepare gives.
void AddBarcodeFields(JsonLine& line, const BarcodeReport& report);
// Every slot of a recipe: with one slot, the line the option form gives; with several,
// "result" (OK when every slot is) and "slots" with each slot's fields in order.
void AddSlotResultFields(JsonLine& line, const std::vector<SlotResult>& results);
bool AllSlotsOk(const std::vector<SlotResult>& results);

}  // namespace kensa
