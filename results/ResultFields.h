#pragma once
// The fields of a result line: what an inspection and a barcode read put after "file".
#include <kensa/Reports.h>

#include "results/JsonLine.h"

namespace kensa {

// "result", the window's values (null unless found), "intDt" and the refined pose.
void AddInspectionFields(JsonLine& line, const InspectionReport& report);
// "result", "text" (the agreed text), "lines" and "intDt". Throws Error when nothing was read,
// which only a decoder the registration did not prepare gives.
void AddBarcodeFields(JsonLine& line, const BarcodeReport& report);

}  // namespace kensa
