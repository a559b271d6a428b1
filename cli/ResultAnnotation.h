#pragma once
// What the annotated picture of a result shows, from the result as the commands have it.
#include <chrono>
#include <cstdint>
#include <string>

#include "cli/Annotation.h"
#include "imaging/ImageData.h"

namespace kensa::cli {

// After an inspection that returned `code`: for an OK the found outline (intDt[8..15]) and
// "OK  " with the window's result line, its takt time from `takt`; "NG"; or "判定なし".
Annotation InspectionAnnotation(const TImageData& record, int32_t code,
                                std::chrono::microseconds takt);

// After a barcode read: the region read and "OK  " or "NG  " with the merged text, '?' where
// the scan lines disagree.
Annotation BarcodeAnnotation(const TBoundRect& region, const std::string& text, bool confirmed);

}  // namespace kensa::cli
