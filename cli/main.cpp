#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "bitmap/Errors.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/HelpText.h"
#include "platform/ToolkitMessages.h"

namespace {

constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;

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
    } catch (const kensa::PictureError& e) {
        std::cerr << "kensa-cli: cannot read the reference picture " << e.what() << "\n";
        return kExitFileError;
    } catch (const kensa::KensaError& e) {
        std::cerr << "kensa-cli: " << e.what() << "\n";
        return kExitFileError;
    }
}
