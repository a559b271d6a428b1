#pragma once
#include <ostream>

#include "cli/Arguments.h"

namespace kensa::cli {

// Each prints one JSON line per picture on `out` and returns the exit status: 0, or 1 when a
// picture could not be checked. Bad arguments found on the way throw UsageError; a reference
// picture that cannot be read throws PictureError.
int RunInspect(const InspectOptions& options, std::ostream& out);
int RunBarcode(const BarcodeOptions& options, std::ostream& out);

}  // namespace kensa::cli
