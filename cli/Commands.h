#pragma once
#include <ostream>

#include "cli/Arguments.h"
#include <kensa/Inspector.h>

namespace kensa::cli {

// Each prints one JSON line per picture on `out` (RunBatch) and returns the exit status
// (cli/Output.h). Bad arguments found on the way throw UsageError; a registration that is
// refused RegistrationRefused; a reference picture that cannot be read PictureError; a line
// that cannot be written OutputError.
int RunInspect(const InspectOptions& options, std::ostream& out);
int RunBarcode(const BarcodeOptions& options, std::ostream& out);
// Inspects the good and the bad pictures and prints one JSON object with the settings it
// recommends (cli/Calibration.h).
int RunCalibrate(const CalibrateOptions& options, std::ostream& out);
// register: writes the recipe and prints one line naming it and its slots.
int RunRegister(const RegisterOptions& options, std::ostream& out);
// inspect --recipe and barcode --recipe: one line per picture with every slot's result.
int RunRecipe(const RecipeRunOptions& options, std::ostream& out);
// line: until stopped (SIGINT, SIGTERM) or --max-pictures, one recorded line per picture.
int RunLine(const LineOptions& options, std::ostream& out);
// export: the record as CSV; stats: its counts, yield and takt as one JSON object.
int RunExport(const ExportOptions& options, std::ostream& out);
int RunStats(const StatsOptions& options, std::ostream& out);
// recipe show: the recipe's settings as one JSON object.
int RunRecipeShow(const RecipeShowOptions& options, std::ostream& out);

// Draws the options' frame on the inspector's reference picture and registers its pattern;
// UsageError when the frame does not fit, RegistrationRefused when the pattern is refused.
void RegisterPattern(Inspector& inspector, const InspectOptions& options);
// The barcode options as the library takes them.
BarcodeSettings SettingsOf(const BarcodeOptions& options);

}  // namespace kensa::cli
