/*
 * Runs kensa-cli as a user would and checks its command line: --help and --version, and a table of
 * argument lists that must be refused. Each refused list goes through one parameterised test, fed
 * by two instantiations, general and recipe-related, that must see exit status 2, empty standard
 * output, the case's message somewhere on standard error, and the usage line. Messages are matched
 * as substrings, so a case may give only the telling part.
 */
#include <gtest/gtest.h>

#include <regex>

#include "CliRunner.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

class Usage : public ScratchFolder {};

// Each string must occur somewhere in the help text, which goes to standard output with nothing on
// standard error; the search is by substring, so "--frame" is also met by "--frame-corners".
TEST_F(Usage, HelpExplainsEveryOption) {
    const CliOutput run = RunCli({"--help"}, dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.empty());
    for (const char* option : {"inspect", "barcode", "--reference", "--window", "--frame",
                               "--frame-corners", "--quality", "--region", "--expect", "--lines",
                               "--gray", "--soft", "--separability", "--threads", "--annotate",
                               "--judgement", "calibrate", "--bad", "--version", "Exit status"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST_F(Usage, VersionNamesTheRelease) {
    const CliOutput run = RunCli({"--version"}, dir);
    EXPECT_EQ(run.exitCode, 0);
    // regex_match covers the whole output: three dot-separated numbers and exactly one newline, so
    // "kensa-cli 1.4.0\n" passes while "kensa-cli 1.4\n" or a second line fails.
    EXPECT_TRUE(std::regex_match(run.out, std::regex("kensa-cli [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << run.out;
}

struct BadArguments {
    std::vector<std::string> args;
    std::string message;  // part of what standard error must say
};

// The scratch fixture gives each run its own folder, and WithParamInterface supplies GetParam for
// TEST_P.
class RefusedArguments : public ScratchFolder, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(RefusedArguments, ExitWithUsageStatus) {
    const CliOutput run = RunCli(GetParam().args, dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    // Every refusal must also print the usage line, not only the message.
    EXPECT_NE(run.err.find("usage: kensa-cli"), std::string::npos);
}

// Base for inspect cases: it has no --frame and no picture, so each case adds its own and can test
// what is required.
const std::vector<std::string> kInspect{"inspect", "--reference", "r.bmp", "--window", "0,0"};
// Base for barcode cases: it has --expect but no --region.
const std::vector<std::string> kBarcode{"barcode",  "--reference", "r.bmp", "--window",
                                        "0,0",      "--expect",    "AB"};

// Barcode base with a region but no --expect, so each case supplies the --expect text it tests.
const std::vector<std::string> kRegion{"barcode", "--reference", "r.bmp", "--window",
                                       "0,0",     "--region",    "20,40,200,60"};

// Order is base then more; With({"x.bmp"}, kInspect) puts x.bmp first, where the command is
// expected, so it is reported as an unknown command.
std::vector<std::string> With(std::vector<std::string> base, std::vector<std::string> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Beyond missing and malformed values, the cases fix these rules: an option given twice is
// refused; values may follow as "--name=value"; a number too long for any integer type is still
// reported as out of range by its text; an empty --expect or --annotate value is refused; an
// argument starting with '-' is read as an option, not a picture, unless it is the value of
// --expect; and --expect checks each character against Code 39 before its length.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedArguments,
    ::testing::Values(
        BadArguments{{}, "no command given"},
        BadArguments{{"compare", "a.bmp"}, "unknown command 'compare'"},
        BadArguments{With({"x.bmp"}, kInspect), "unknown command 'x.bmp'"},
        BadArguments{With(kInspect, {"p.bmp"}), "--frame is required"},
        BadArguments{With(kInspect, {"--frame", "1,2,3", "p.bmp"}), "--frame: expected PX,PY,RX,RY"},
        BadArguments{With(kInspect, {"--frame", "10,10,x,40", "p.bmp"}), "--frame: expected"},
        BadArguments{With(kInspect, {"--frame", "10,10,50,40"}), "no picture to check"},
        BadArguments{With(kInspect, {"--frame", "320,10,50,40", "p.bmp"}), "press point (320, 10)"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--frame-corners", "1,1,5,5", "p.bmp"}),
                     "--frame and --frame-corners cannot both be given"},
        BadArguments{With(kInspect, {"--frame-corners", "10,10,320,200", "p.bmp"}),
                     "--frame-corners: the corner (320, 200) lies outside"},
        BadArguments{With(kInspect, {"--frame-corners", "10,10,300", "p.bmp"}),
                     "--frame-corners: expected X1,Y1,X2,Y2"},
        BadArguments{With(kInspect, {"--frame", "10,10,50,40", "--quality", "abc", "p.bmp"}),
                     "--quality: 'abc' is not a whole number"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--frame", "1,1,5,5", "p.bmp"}),
                     "--frame is given twice"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--threads", "0", "p.bmp"}),
                     "--threads: 0 is outside 1..256"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--threads", "257", "p.bmp"}),
                     "--threads: 257 is outside 1..256"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--threads=2.5", "p.bmp"}),
                     "--threads: '2.5' is not a whole number"},
        BadArguments{With(kBarcode, {"--region", "20,40,200,60", "--threads", "-1", "p.bmp"}),
                     "--threads: -1 is outside 1..256"},
        BadArguments{With(kBarcode, {"--region", "20,40,200,60", "--threads", "", "p.bmp"}),
                     "--threads: '' is not a whole number"},
        BadArguments{With(kInspect, {"--colour", "red", "p.bmp"}), "unknown option '--colour'"},
        BadArguments{With(kInspect, {"--frame"}), "--frame needs a value"},
        BadArguments{{"inspect", "--window", "1", "--frame", "1,1,5,5", "p.bmp"},
                     "--reference is required"},
        BadArguments{With(kBarcode, {"--region", "50,40,20,60", "p.bmp"}), "the region is empty"},
        BadArguments{With(kBarcode, {"--region", "1,40,200,60", "p.bmp"}), "within (2, 2)-(317, 237)"},
        BadArguments{With(kBarcode, {"--region", "20,40,318,60", "p.bmp"}), "within (2, 2)-(317, 237)"},
        BadArguments{With(kBarcode, {"--region", "20,40,200,60", "--lines", "6", "p.bmp"}),
                     "--lines: 6 is outside 1..5"},
        BadArguments{With(kBarcode, {"--region", "20,40,200,60", "--gray", "3", "p.bmp"}),
                     "--gray: 3 is outside 0..2"},
        BadArguments{{"barcode", "--reference", "r.bmp", "--window", "0,0", "--region",
                      "20,40,200,60", "--expect", "ABCDEFGHIJKLMNOPQ", "p.bmp"},
                     "--expect: at most 16"},
        // An empty text would confirm every label.
        BadArguments{With(kRegion, {"--expect", "", "p.bmp"}), "--expect: the text is empty"},
        BadArguments{With(kRegion, {"--expect=", "p.bmp"}), "--expect: the text is empty"},
        // "-h" after --expect is its text, not a request for help (and 'h' is no Code 39 character).
        BadArguments{With(kRegion, {"--expect", "-h", "p.bmp"}), "Code 39 cannot carry 'h'"},
        // Six characters in 18 bytes: refused for what they are, not for their length.
        BadArguments{With(kRegion, {"--expect", "日本語日本語", "p.bmp"}),
                     "--expect: Code 39 cannot carry '日'; its characters are 0-9, A-Z, '-', '.', "
                     "space, '$', '/', '+', '%' and '*'"},
        BadArguments{With(kRegion, {"--expect", "ab12", "p.bmp"}), "Code 39 cannot carry 'a'"},
        BadArguments{With(kRegion, {"--expect", "A\xff" "B", "p.bmp"}), "cannot carry the byte 0xFF"},
        BadArguments{{"inspect", "--reference", "--window", "0,0", "--frame", "1,1,5,5", "p.bmp"},
                     "--reference is missing its value: the next argument, '--window', is an option"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--quality", "2147483648", "p.bmp"}),
                     "--quality: 2147483648 is outside 1..100"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--quality", "0", "p.bmp"}),
                     "--quality: 0 is outside 1..100"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--quality", "-5", "p.bmp"}),
                     "--quality: -5 is outside 1..100"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--judgement", "101", "p.bmp"}),
                     "--judgement: 101 is outside 1..100"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--judgement", "high", "p.bmp"}),
                     "--judgement: 'high' is not a whole number"},
        BadArguments{{"calibrate", "--reference", "r.bmp", "--window", "0,0", "--frame", "1,1,5,5",
                      "--bad", "b.bmp"},
                     "no good picture was given"},
        BadArguments{{"calibrate", "--reference", "r.bmp", "--window", "0,0", "--frame", "1,1,5,5",
                      "--quality", "50", "g.bmp"},
                     "unknown option '--quality'"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--threads", "99999999999999999999", "p.bmp"}),
                     "--threads: 99999999999999999999 is outside 1..256"},
        BadArguments{{"inspect", "--reference", "r.bmp", "--window", "4294967296,0", "--frame",
                      "1,1,5,5", "p.bmp"},
                     "--window: 4294967296 is outside -2147483648..2147483647"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--threads=", "p.bmp"}),
                     "--threads: '' is not a whole number"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "-x.bmp"}), "unknown option '-x.bmp'"},
        BadArguments{With(kInspect, {"--frame", "1,1,5,5", "--annotate", "", "p.bmp"}),
                     "--annotate: the folder name is empty"}));


// register, --recipe and recipe show.
const std::vector<std::string> kRegister{"register", "--reference", "r.bmp", "--window", "0,0"};
// Pieces for building register command lines; each case leaves out or adds one piece.
const std::vector<std::string> kFrame{"--frame", "1,1,5,5"};
const std::vector<std::string> kLabel{"--barcode-region", "20,40,200,60", "--expect", "AB"};
const std::vector<std::string> kOutput{"--output", "r.kensa"};
// Shared message for --link given with only one of the two slots.
const std::string kNeedsBoth =
    "--link makes the barcode slot follow the pattern: it needs both --frame and --barcode-region";
// Any recipe form other than exactly "recipe show" with one file name gives this message.
const std::string kShowForm = "recipe: expected 'recipe show RECIPE'";

// With --recipe, the options that the recipe holds (reference, frame, judgement, region, lines)
// are refused, while --threads is still checked. register needs a reference, --output and at least
// one slot, and it refuses pictures to check and options that belong to a slot not being
// registered. calibrate and the recipe command take neither --recipe nor --force.
INSTANTIATE_TEST_SUITE_P(
    RecipeCases, RefusedArguments,
    ::testing::Values(
        BadArguments{{"inspect", "--recipe", "r.kensa", "--frame", "1,1,5,5", "p.bmp"},
                     "--frame cannot be given with --recipe: the recipe holds the registration"},
        BadArguments{{"inspect", "--recipe", "r.kensa", "--reference", "r.bmp", "p.bmp"},
                     "--reference cannot be given with --recipe"},
        BadArguments{{"inspect", "--recipe", "r.kensa", "--judgement", "60", "p.bmp"},
                     "--judgement cannot be given with --recipe"},
        BadArguments{{"barcode", "--recipe", "r.kensa", "--region", "20,40,200,60", "p.bmp"},
                     "--region cannot be given with --recipe"},
        BadArguments{{"barcode", "--recipe", "r.kensa", "--lines", "2", "p.bmp"}, "--lines cannot be given with --recipe"},
        BadArguments{{"inspect", "--recipe", "r.kensa"}, "no picture to check was given"},
        BadArguments{{"inspect", "--recipe=", "p.bmp"}, "--recipe: the recipe file name is empty"},
        BadArguments{{"barcode", "--recipe", "r.kensa", "--threads", "0", "p.bmp"}, "--threads: 0 is outside 1..256"},
        BadArguments{{"calibrate", "--recipe", "r.kensa", "g.bmp"}, "unknown option '--recipe'"},
        BadArguments{{"inspect", "--recipe", "r.kensa", "--link", "p.bmp"}, "unknown option '--link'"},
        BadArguments{With(kRegister, With(kFrame, With(kOutput, {"--link"}))), kNeedsBoth},
        BadArguments{With(kRegister, With(kLabel, With(kOutput, {"--link"}))), kNeedsBoth},
        BadArguments{With(kRegister, With(kFrame, With(kOutput, {"p.bmp"}))),
                     "register takes no pictures to check: 'p.bmp' was given"},
        BadArguments{With(kRegister, kFrame), "--output is required"},
        BadArguments{With(kRegister, With(kFrame, {"--output="})), "--output: the recipe file name is empty"},
        BadArguments{With(kRegister, kOutput),
                     "--frame (or --frame-corners) or --barcode-region is required: a recipe needs a slot"},
        BadArguments{{"register", "--window", "0,0", "--frame", "1,1,5,5", "--output", "r.kensa"},
                     "--reference is required"},
        BadArguments{With(kRegister, With(kLabel, With(kOutput, {"--quality", "60"}))),
                     "--quality needs a pattern (--frame or --frame-corners)"},
        BadArguments{With(kRegister, With(kFrame, With(kOutput, {"--lines", "2"}))), "--lines needs --barcode-region"},
        BadArguments{With(kRegister, With(kFrame, With(kOutput, {"--expect", "AB"}))), "--expect needs --barcode-region"},
        BadArguments{With(kRegister, With(kOutput, {"--barcode-region", "20,40,200,60"})), "--expect is required"},
        BadArguments{With(kRegister, With(kOutput, {"--barcode-region", "1,40,200,60", "--expect", "AB"})),
                     "--barcode-region: the region must lie within (2, 2)-(317, 237)"},
        BadArguments{With(kRegister, With(kFrame, With(kOutput, {"--frame-corners", "1,1,5,5"}))),
                     "--frame and --frame-corners cannot both be given"},
        BadArguments{With(kRegister, With(kOutput, {"--region", "20,40,200,60", "--expect", "AB"})),
                     "unknown option '--region'"},
        BadArguments{With(kRegister, With(kFrame, With(kOutput, {"--annotate", "drawings"}))),
                     "unknown option '--annotate'"},
        BadArguments{{"recipe", "r.kensa"}, kShowForm},
        BadArguments{{"recipe", "show"}, kShowForm},
        BadArguments{{"recipe", "show", "a.kensa", "b.kensa"}, kShowForm},
        BadArguments{{"recipe", "list", "a.kensa"}, kShowForm},
        BadArguments{{"recipe"}, kShowForm},
        BadArguments{{"recipe", "show", ""}, "recipe show: the recipe file name is empty"},
        BadArguments{{"recipe", "show", "r.kensa", "--force"}, "unknown option '--force'"}));

}  // namespace
}  // namespace kensa::test
