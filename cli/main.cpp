#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "bitmap/Errors.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "imaging/Inspector.h"
#include "imaging/Version.h"
#include "platform/ToolkitMessages.h"

namespace {

using kensa::cli::kExitFileError;
using kensa::cli::kExitUsage;

int ReportUsageError(const kensa::cli::UsageError& e) {
    std::cerr << "kensa-cli: " << e.what() << "\n\n"
              << kensa::cli::UsageSummary() << "Run 'kensa-cli --help' for details.\n";
    return kExitUsage;
}

int Run(const kensa::cli::Command& command) {
    using namespace kensa::cli;
    if (const auto* inspect = std::get_if<InspectOptions>(&command))
        return RunInspect(*inspect, std::cout);
    if (const auto* barcode = std::get_if<BarcodeOptions>(&command))
        return RunBarcode(*barcode, std::cout);
    if (const auto* calibrate = std::get_if<CalibrateOptions>(&command))
        return RunCalibrate(*calibrate, std::cout);
    if (std::holds_alternative<VersionRequest>(command)) {
        std::cout << "kensa-cli " << kensa::VersionText() << "\n";
        return 0;
    }
    std::cout << HelpText();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kensa::QuietToolkitMessages();
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return Run(kensa::cli::ParseArguments(args));
    } catch (const kensa::cli::UsageError& e) {
        return ReportUsageError(e);
    } catch (const kensa::RegistrationRefused& e) {
        std::cerr << "kensa-cli: " << e.what() << "\n";
        return kExitUsage;
    } catch (const kensa::PictureError& e) {
        std::cerr << "kensa-cli: cannot read the reference picture " << e.what() << "\n";
        return kExitFileError;
    } catch (const kensa::KensaError& e) {
        std::cerr << "kensa-cli: " << e.what() << "\n";
        return kExitFileError;
    }
}
