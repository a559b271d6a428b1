/*
 * Turns kensa-cli's arguments into a CommandLine in three stages. The arguments of a known command
 * are cut at "--" and cleared of empty "--name=" values. A fresh Parser then runs CLI11 over them,
 * with every option keeping all its occurrences. The results are read back only after help and
 * version were answered and no value-taking option was followed by another long option. kCommands
 * is the single table of what each command accepts, and it drives the pre-processing, the CLI11
 * set-up and the twice-given checks. Every refusal is a UsageError.
 */
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string_view>

#include "cli/Arguments.h"

namespace kensa::cli {

namespace {

// Compared with whole arguments: only an argument that is exactly "--" ends the options.
constexpr std::string_view kEndOfOptions = "--";
// Compared as a prefix, so any argument beginning with two dashes counts as an option where a
// value is expected.
constexpr std::string_view kLongOptionStart = "--";
// One CLI11 flag reachable by both spellings; it is added to the main app and to every command, so
// -h counts before or after the command name.
constexpr const char* kHelpFlag = "-h,--help";
constexpr const char* kVersionFlag = "--version";

// TakesValue looks only at options and repeatable, so a flag never swallows the argument after it.
struct CommandSyntax {
    const char* name;
    std::vector<const char*> options;     // each takes one value, once
    std::vector<const char*> repeatable;  // each takes one value, as often as given
    std::vector<const char*> flags;       // each takes no value
};

// Each row becomes a CLI11 subcommand with exactly these options; anything else given to it is
// left over and named as unknown by Parser::Read. "recipe" has no options, so its following words
// arrive as pictures.
const CommandSyntax kCommands[] = {
    {"inspect",
     {"--reference", "--window", "--frame", "--frame-corners", "--quality", "--judgement",
      "--threads", "--annotate", "--recipe"},
     {},
     {}},
    {"barcode",
     {"--reference", "--window", "--region", "--expect", "--lines", "--gray", "--soft",
      "--separability", "--threads", "--annotate", "--recipe"},
     {},
     {}},
    {"calibrate", {"--reference", "--window", "--frame", "--frame-corners", "--threads"}, {"--bad"}, {}},
    {"register",
     {"--reference", "--window", "--frame", "--frame-corners", "--quality", "--judgement",
      "--barcode-region", "--expect", "--lines", "--gray", "--soft", "--separability", "--output"},
     {},
     {"--link", "--force"}},
    {"recipe", {}, {}, {}},
    {"line", {"--recipe", "--watch", "--camera", "--db", "--save-ng", "--max-pictures", "--threads"}, {}, {}},
    {"export", {"--db", "--since"}, {}, {}},
    {"stats", {"--db"}, {}, {}},
};

// Only the first argument is looked at, so "--threads 2 inspect ..." finds no command and skips
// the pre-processing; what stood before the command is then refused in Read.
const CommandSyntax* FindCommand(const std::vector<std::string>& args) {
    if (args.empty()) return nullptr;
    for (const CommandSyntax& command : kCommands)
        if (args[0] == command.name) return &command;
    return nullptr;
}

// Matches the bare name only, so "--window=1,2" is not a value-taking argument here; this is what
// lets a value beginning with "--" pass as --name=VALUE.
bool TakesValue(const CommandSyntax& command, std::string_view arg) {
    const auto named = [&](const char* option) { return arg == option; };
    return std::any_of(command.options.begin(), command.options.end(), named) ||
           std::any_of(command.repeatable.begin(), command.repeatable.end(), named);
}

bool LooksLikeLongOption(std::string_view arg) { return arg.starts_with(kLongOptionStart); }

// "--name" of "--name=value".
std::string OptionName(const std::string& arg) { return arg.substr(0, arg.find('=')); }

// The arguments of a command up to its first "--", and the pictures after it. CLI11 would give
// the arguments after "--" back to the main command once a picture has been seen.
struct SplitArguments {
    std::vector<std::string> options;
    std::vector<std::string> pictures;
};

// The search starts after the command name. Example: {"inspect", "--window", "0,0", "--",
// "-a.bmp"} gives options {"inspect", "--window", "0,0"} and pictures {"-a.bmp"}; without "--"
// everything stays in options.
SplitArguments SplitAtEndOfOptions(const std::vector<std::string>& args) {
    const auto end = std::find(args.begin() + 1, args.end(), kEndOfOptions);
    SplitArguments split{{args.begin(), end}, {}};
    if (end != args.end()) split.pictures.assign(end + 1, args.end());
    return split;
}

// "--name=" with nothing after the sign as "--name" and an empty value: CLI11 would take the
// argument after it as the value instead.
std::vector<std::string> SeparateEmptyValues(const CommandSyntax& command,
                                             const std::vector<std::string>& args) {
    std::vector<std::string> separated;
    for (const std::string& arg : args) {
        // Only names that take a value are split: "--expect=" becomes "--expect" followed by "".
        // "--link=" or an unknown "--bogus=" stays whole for CLI11 and Read to judge.
        if (arg.ends_with('=') && TakesValue(command, OptionName(arg))) {
            separated.push_back(OptionName(arg));
            separated.emplace_back();
        } else {
            separated.push_back(arg);
        }
    }
    return separated;
}

// CLI11 takes whatever follows an option as its value, even the next option
// ("--reference --window 0,0" would read a reference named "--window"). A value that begins
// with "--" is given as --name=VALUE.
void RefuseOptionsAsValues(const CommandSyntax& command, const std::vector<std::string>& args) {
    // Starts at 1 to skip the command name and stops one short of the end, since a last option
    // without its value is reported by Parser::Parse instead.
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (TakesValue(command, args[i]) && LooksLikeLongOption(args[i + 1]))
            throw UsageError(args[i] + " is missing its value: the next argument, '" + args[i + 1] +
                             "', is an option (a value that begins with \"--\" is given as " +
                             args[i] + "=VALUE)");
        // A value is never itself checked as an option. For {"inspect", "--reference", "a.bmp",
        // "--window", "0,0"}, i = 1 checks "a.bmp" and skips it, and i = 3 checks "0,0".
        if (TakesValue(command, args[i])) ++i;  // its value, which may look like anything
    }
}

// Holds the CLI11 app and, per command, the options registered from kCommands. Parse fills them
// and Read turns their results into a CommandLine, so Read has meaning only after Parse returned
// false.
class Parser {
public:
    Parser() {
        // With CLI11's own help flag removed, -h is an ordinary flag counted by HelpRequested and
        // never ends parsing with CLI11's help exception.
        app_.set_help_flag();  // help is kensa-cli's own text
        app_.allow_extras();   // unknown arguments are named below
        // At most one command; zero is allowed so that "--help" or "--version" alone parse, and
        // Read reports a missing command itself.
        app_.require_subcommand(0, 1);
        helpFlags_.push_back(app_.add_flag(kHelpFlag));
        versionFlag_ = app_.add_flag(kVersionFlag);
        for (const CommandSyntax& syntax : kCommands) AddCommand(syntax);
    }

    // SplitCommandLine asks this only after help, so "--help --version" shows the help.
    bool VersionRequested() const { return versionFlag_->count() > 0; }

    // Returns whether help was asked for.
    bool Parse(const std::vector<std::string>& args, const CommandSyntax* command) {
        // CLI11's vector overload of parse takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 takes them
        try {
            app_.parse(reversed);
        } catch (const CLI::ArgumentMismatch& e) {
            // The one mismatch left: an option at the end without its value.
            if (HelpRequested()) return true;
            // Help wins over any parse error. For {"inspect", "--window"}, the last argument takes
            // a value, giving "--window needs a value"; command is null when the first argument
            // names no command, and CLI11's own message is used.
            if (command && TakesValue(*command, args.back()))
                throw UsageError(args.back() + " needs a value");
            throw UsageError(e.what());
        } catch (const CLI::ParseError& e) {
            if (HelpRequested()) return true;
            throw UsageError(e.what());
        }
        // A clean parse may still hold -h, as in "inspect --window 0,0 -h".
        return HelpRequested();
    }

    // The pictures CLI11 collected among the options come first, then those after "--".
    CommandLine Read(const std::vector<std::string>& picturesAfterOptions) {
        // CLI11 finds a command anywhere, so what stands before it is left over too.
        if (const std::vector<std::string> rest = app_.remaining(); !rest.empty())
            throw UsageError("unknown command '" + rest.front() + "'");
        const std::vector<CLI::App*> chosen = app_.get_subcommands();
        if (chosen.empty()) throw UsageError("no command given");
        // at() always finds the entry, since AddCommand put every subcommand's name into
        // commands_.
        Command& command = commands_.at(chosen.front()->get_name());
        // A command's leftovers are unknown options; OptionName cuts "--bogus=1" to "--bogus" so
        // the message names the option, not its value.
        if (const std::vector<std::string> rest = command.app->remaining(); !rest.empty())
            throw UsageError("unknown option '" + OptionName(rest.front()) + "'");
        CommandLine line;
        line.command = chosen.front()->get_name();
        for (const CLI::Option* option : command.options) {
            const std::vector<std::string>& given = option->results();
            // TakeAll keeps every occurrence, so "--quality 10 --quality 20" gives two results and
            // is refused instead of one silently winning.
            if (given.size() > 1) throw UsageError(option->get_name() + " is given twice");
            if (given.size() == 1) line.values[option->get_name()] = given.front();
        }
        for (const CLI::Option* option : command.lists) {
            const std::vector<std::string>& given = option->results();
            // A list never given is left out of lists rather than stored empty.
            if (!given.empty()) line.lists[option->get_name()] = given;
        }
        for (const CLI::Option* flag : command.flags) {
            // "--force --force" counts 2 and is refused, the same rule as for options with a
            // value.
            if (flag->count() > 1) throw UsageError(flag->get_name() + " is given twice");
            if (flag->count() == 1) line.flags.insert(flag->get_name());
        }
        line.pictures = command.pictures;
        line.pictures.insert(line.pictures.end(), picturesAfterOptions.begin(),
                             picturesAfterOptions.end());
        return line;
    }

private:
    // The CLI11 pointers belong to app_. "pictures" is bound by reference in AddCommand; std::map
    // elements do not move when others are added, so that reference stays valid.
    struct Command {
        CLI::App* app = nullptr;
        std::vector<CLI::Option*> options;
        std::vector<CLI::Option*> lists;
        std::vector<CLI::Option*> flags;
        std::vector<std::string> pictures;
    };

    void AddCommand(const CommandSyntax& syntax) {
        Command& command = commands_[syntax.name];
        command.app = app_.add_subcommand(syntax.name);
        // Each command gets its own -h and --help as a plain flag, for the same reason as the main
        // app.
        command.app->set_help_flag();
        // Unknown options of the command stay in its remaining() for Read to name, instead of
        // CLI11 failing at once.
        command.app->allow_extras();
        helpFlags_.push_back(command.app->add_flag(kHelpFlag));
        // Single and repeatable options are registered alike; only Read tells them apart, refusing
        // a second occurrence of the former.
        for (const char* name : syntax.options)
            command.options.push_back(command.app->add_option(name)->multi_option_policy(
                CLI::MultiOptionPolicy::TakeAll));
        for (const char* name : syntax.repeatable)
            command.lists.push_back(command.app->add_option(name)->multi_option_policy(
                CLI::MultiOptionPolicy::TakeAll));
        for (const char* name : syntax.flags)
            command.flags.push_back(command.app->add_flag(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
        // The unlimited positional collects every non-option argument that comes before "--".
        command.app->add_option("pictures", command.pictures);
    }

    // Looks at the main flag and every command's, so -h counts wherever it stands.
    bool HelpRequested() const {
        return std::any_of(helpFlags_.begin(), helpFlags_.end(),
                           [](const CLI::Option* flag) { return flag->count() > 0; });
    }

    // CLI::App takes the description first, left empty, and then the name shown in CLI11's
    // messages.
    CLI::App app_{"", "kensa-cli"};
    std::vector<CLI::Option*> helpFlags_;
    CLI::Option* versionFlag_ = nullptr;
    std::map<std::string, Command> commands_;
};

}  // namespace

CommandLine SplitCommandLine(const std::vector<std::string>& args) {
    const CommandSyntax* command = FindCommand(args);
    SplitArguments split{args, {}};
    // Without a known command the arguments are parsed whole, with no "--" split and no separation
    // of empty values.
    if (command) {
        split = SplitAtEndOfOptions(args);
        split.options = SeparateEmptyValues(*command, split.options);
    }
    Parser parser;
    // The returned CommandLine carries nothing but help; no other argument is checked.
    if (parser.Parse(split.options, command)) {
        CommandLine help;
        help.help = true;
        return help;
    }
    // Version comes next, and both are answered before the value check below runs.
    if (parser.VersionRequested()) {
        CommandLine version;
        version.version = true;
        return version;
    }
    // Runs on the arguments in their given order, not on the reversed copy Parse made.
    if (command) RefuseOptionsAsValues(*command, split.options);
    return parser.Read(split.pictures);
}

}  // namespace kensa::cli
