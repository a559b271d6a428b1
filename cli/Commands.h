#pragma once
#include <ostream>

#include "cli/Arguments.h"

namespace kensa::cli {

// Each prints one JSON line per picture on `out` (RunBatch) and returns the exit status:
// kExitDone, or kExitFileError when a picture could not be checked or its annotated picture
// not written. Bad arguments found on the way throw UsageError; a reference picture that
// cannot be read throws PictureError; a line that cannot be written throws OutputError.
int RunInspect(const InspectOptions& options, std::ostream& out);
int RunBarcode(const BarcodeOptions& options, std::ostream& out);

}  // namespace kensa::cli
