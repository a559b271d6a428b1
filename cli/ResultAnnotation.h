#pragma once
// What the annotated picture of a result shows, from the result as the commands have it.
#include <cstdint>
#include <span>
#include <string>

#include "cli/Annotation.h"
#include <kensa/Reports.h>

namespace kensa::cli {

// After an inspection: for an OK the found outline and "OK  " with the window's result line;
// "NG"; or "判定なし".
Annotation InspectionAnnotation(const InspectionReport& report);

// After a barcode read: the region read and "OK  " or "NG  " with the text the scan lines
// agree on (BarcodeReport::text).
Annotation BarcodeAnnotation(const Rect& region, const std::string& text, bool confirmed);

}  // namespace kensa::cli
