/*
 * Entry point of the command-line tool. It parses the arguments into one command, runs that
 * command against standard output, and turns each exception kind into an exit code. Toolkit
 * messages are escaped and then quieted before any command runs. A usage error prints the usage
 * summary. A refused registration also exits with the usage code, and an output error has a code
 * of its own. Every other library error exits with the file-error code.
 */
#include <csignal>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include <kensa/Errors.h>
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/HelpText.h"
#include "results/NameText.h"
#include "cli/Output.h"
#include <kensa/Version.h>
#include "platform/ToolkitMessages.h"

namespace {

// Prints the message, escaped for the terminal, then the short usage summary and a pointer to
// --help, and returns the usage exit code.
int ReportUsageError(const kensa::cli::UsageError& e) {
    std::cerr << "kensa-cli: " << kensa::TerminalText(e.what()) << "\n\n"
              << kensa::cli::UsageSummary() << "Run 'kensa-cli --help' for details.\n";
    return kensa::cli::kExitUsage;
}

// Tests each command alternative in turn. Any alternative not tested here and not a version
// request prints the help text and exits as done.
int Run(const kensa::cli::Command& command) {
    using namespace kensa::cli;
    if (const auto* inspect = std::get_if<InspectOptions>(&command))
        return RunInspect(*inspect, std::cout);
    if (const auto* barcode = std::get_if<BarcodeOptions>(&command))
        return RunBarcode(*barcode, std::cout);
    if (const auto* calibrate = std::get_if<CalibrateOptions>(&command))
        return RunCalibrate(*calibrate, std::cout);
    if (const auto* recipe = std::get_if<RecipeRunOptions>(&command)) return RunRecipe(*recipe, std::cout);
    if (const auto* registration = std::get_if<RegisterOptions>(&command))
        return RunRegister(*registration, std::cout);
    if (const auto* show = std::get_if<RecipeShowOptions>(&command)) return RunRecipeShow(*show, std::cout);
    if (const auto* line = std::get_if<LineOptions>(&command)) return RunLine(*line, std::cout);
    if (const auto* exported = std::get_if<ExportOptions>(&command)) return RunExport(*exported, std::cout);
    if (const auto* stats = std::get_if<StatsOptions>(&command)) return RunStats(*stats, std::cout);
    if (std::holds_alternative<VersionRequest>(command)) {
        WriteLine(std::cout, std::string("kensa-cli ") + kensa::Version());
        return kExitDone;
    }
    WriteText(std::cout, HelpText());
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kensa::cli;
    // A file-size limit then fails the write that reaches it (EFBIG), which is reported like
    // a full disk, instead of killing the batch.
    std::signal(SIGXFSZ, SIG_IGN);
    EscapeToolkitMessages();
    // The toolkit's noise is dropped before it reaches the escaping printer.
    kensa::QuietToolkitMessages();
    // Leaves out argv[0], the program name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Handlers are tried in the order written, so the final kensa::Error handler only catches what
    // the more specific handlers above it did not.
    try {
        return Run(ParseArguments(args));
    } catch (const UsageError& e) {
        return ReportUsageError(e);
    } catch (const kensa::RegistrationRefused& e) {
        ReportError(e.what());
        return kExitUsage;
    } catch (const OutputError& e) {
        ReportError(e.what());
        return kExitOutputError;
    } catch (const kensa::RecipeError& e) {
        // Recipe and picture failures get a prefix naming what could not be opened or read.
        ReportError(std::string("cannot open the recipe ") + e.what());
        return kExitFileError;
    } catch (const kensa::WriteError& e) {
        ReportError(e.what());
        return kExitFileError;
    } catch (const kensa::PictureError& e) {
        ReportError(std::string("cannot read the reference picture ") + e.what());
        return kExitFileError;
    } catch (const kensa::Error& e) {
        ReportError(e.what());
        return kExitFileError;
    }
}
