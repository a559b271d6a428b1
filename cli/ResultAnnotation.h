#pragma once
// What the annotated picture of a result shows, from the result as the commands have it.
#include <cstdint>
#include <span>
#include <string>

#include "cli/Annotation.h"
#include "imaging/Inspector.h"

namespace kensa::cli {

// After an inspection: for an OK the found outline and "OK  " with the window's result line;
// "NG"; or "判定なし".
Annotation InspectionAnnotation(const InspectionReport& report);

// After a barcode read: the region read and "OK  " or "NG  " with the text read: the merged
// text of the scan lines `lines`, '?' where they disagree, or the one line's text when there
// is one (the merge votes between lines).
Annotation BarcodeAnnotation(const BoundRect& region, const std::string& text,
                             std::span<const std::string> lines, bool confirmed);

}  // namespace kensa::cli
