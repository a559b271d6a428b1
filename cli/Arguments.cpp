/*
 * Turns the split command line into one option struct per command, checking each value as it is
 * read so that every refusal is a UsageError naming the option. Numbers pass through
 * ReadWholeNumber and RequireInRange (or WholeNumberIn for the strictness boxes), comma lists
 * through ParseIntegerList, and shared pieces are read by helpers that several commands call: the
 * session, the frame and the barcode label. ParseArguments picks the reader by command name. With
 * --recipe, inspect and barcode become a recipe run that refuses their registration options.
 */
#include "cli/Arguments.h"

#include <charconv>
#include <limits>
#include <map>
#include <optional>

#include "cli/CommandLine.h"
#include "operator/BarcodeRules.h"
#include "operator/OperatorLogic.h"

namespace kensa::cli {

namespace {

using OptionValues = std::map<std::string, std::string>;

// The margin the barcode read keeps from the 320 x 240 window's edges.
constexpr int32_t kRegionMargin = kBarcodeRegionMargin;

// Held as int64_t so that any int32_t bound, and a parsed value beyond one, compare without
// overflow.
struct IntRange {
    int64_t min;
    int64_t max;
};
// Bounds each part of a comma list to int32_t, so the cast in ParseIntegerList keeps the value
// unchanged.
constexpr IntRange kWholeRange{std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max()};
constexpr IntRange RangeOf(SettingRange range) { return {range.lowest, range.highest}; }
constexpr IntRange kLinesRange = RangeOf(kScanLinesRange);
constexpr IntRange kGrayRange = RangeOf(kGrayConversionRange);
constexpr IntRange kSoftRange = RangeOf(kSmoothingRange);
constexpr IntRange kSeparability = RangeOf(kSeparabilityRange);
// A given --threads must be 1..256; the 0 of the structs, one thread per core, is reached only by
// leaving the option out.
constexpr IntRange kThreadsRange{1, 256};
constexpr IntRange kStrictnessRange{kMinStrictness, kMaxStrictness};

enum class Reading { Number, NotANumber, TooLong };

// `text` as a whole number: an optional sign, then decimal digits and nothing else.
Reading ReadWholeNumber(const std::string& text, int64_t& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a leading '-' but not '+', so a lone leading '+' is skipped. "+-5" keeps
    // its '+' and fails as not a number, and "+" alone, being one character, is not skipped and
    // fails too.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++begin;
    const auto [last, error] = std::from_chars(begin, end, value);
    // Trailing characters, as in "12x", leave last short of end, and empty text is refused
    // outright, so only a text that is wholly a number passes.
    if (text.empty() || last != end || error == std::errc::invalid_argument)
        return Reading::NotANumber;
    // On overflow from_chars consumes all the digits, so last reaches end, but it leaves value
    // unset. "99999999999999999999" therefore comes back TooLong, and its value must not be used.
    return error == std::errc::result_out_of_range ? Reading::TooLong : Reading::Number;
}

std::string RangeText(IntRange range) {
    return std::to_string(range.min) + ".." + std::to_string(range.max);
}

void RequireInRange(const std::string& option, const std::string& text, Reading reading,
                    int64_t value, IntRange range) {
    // TooLong is tested first because value then holds no parse result. Either way the message
    // shows the text as typed and the range, e.g. "--threads: 300 is outside 1..256".
    if (reading == Reading::TooLong || value < range.min || value > range.max)
        throw UsageError(option + ": " + text + " is outside " + RangeText(range));
}

// --quality and --judgement: the boxes' whole numbers, full-width digits too.
int32_t ParseStrictness(const std::string& option, const std::string& text) {
    // WholeNumberIn has already produced the value, so the reading is passed as Number and only
    // the kMinStrictness..kMaxStrictness bounds are checked.
    const std::optional<int64_t> value = WholeNumberIn(text);
    if (!value) throw UsageError(option + ": '" + text + "' is not a whole number");
    RequireInRange(option, text, Reading::Number, *value, kStrictnessRange);
    return static_cast<int32_t>(*value);
}

int32_t ParseInRange(const std::string& option, const std::string& text, IntRange range) {
    int64_t value = 0;
    const Reading reading = ReadWholeNumber(text, value);
    if (reading == Reading::NotANumber)
        throw UsageError(option + ": '" + text + "' is not a whole number");
    RequireInRange(option, text, reading, value, range);
    return static_cast<int32_t>(value);
}

std::vector<int32_t> ParseIntegerList(const std::string& option, const std::string& text,
                                      size_t count, const char* form) {
    const auto malformed = [&] {
        return UsageError(option + ": expected " + form + ", got '" + text + "'");
    };
    std::vector<int32_t> values;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // When no comma remains, comma is npos and substr takes the rest of the text.
        const std::string part = text.substr(start, comma - start);
        int64_t value = 0;
        const Reading reading = ReadWholeNumber(part, value);
        // An empty part, as in "10,,20" or a trailing "10,", is not a number and reports the
        // expected form rather than a range.
        if (reading == Reading::NotANumber) throw malformed();
        RequireInRange(option, part, reading, value, kWholeRange);
        values.push_back(static_cast<int32_t>(value));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The count is checked only after every part has parsed. For X,Y, "1,2,3" reports the form,
    // while "1,99999999999" reports the range first.
    if (values.size() != count) throw malformed();
    return values;
}

const std::string& Required(const OptionValues& values, const std::string& name) {
    const auto it = values.find(name);
    if (it == values.end()) throw UsageError(name + " is required");
    return it->second;
}

int32_t OptionalInRange(const OptionValues& values, const std::string& name, int32_t fallback,
                        IntRange range) {
    const auto it = values.find(name);
    // The fallback is not range-checked. This is how a default outside the range, such as 0
    // threads or 0 pictures, survives when the option is absent.
    return it == values.end() ? fallback : ParseInRange(name, it->second, range);
}

std::string RequiredName(const OptionValues& values, const std::string& name, const char* what) {
    const std::string& text = Required(values, name);
    // An option given with an empty value is present but unusable, so it gets its own message,
    // distinct from a missing one.
    if (text.empty()) throw UsageError(name + ": the " + what + " name is empty");
    return text;
}

Point ReadWindow(const OptionValues& values) {
    const auto window = ParseIntegerList("--window", Required(values, "--window"), 2, "X,Y");
    return {window[0], window[1]};
}

// --threads and --annotate, which every command that checks pictures takes.
template <typename Options>
void ReadRunSettings(const OptionValues& values, Options& options) {
    // Shared by SessionOptions and RecipeRunOptions, which both carry threads, annotate and
    // pictures. An absent --threads keeps the struct's default.
    options.threads = OptionalInRange(values, "--threads", options.threads, kThreadsRange);
    if (const auto it = values.find("--annotate"); it != values.end()) {
        if (it->second.empty()) throw UsageError("--annotate: the folder name is empty");
        options.annotate = it->second;
    }
    // The picture check comes after the options, so a bad --threads is reported before a missing
    // picture.
    if (options.pictures.empty()) throw UsageError("no picture to check was given");
}

void ReadSession(const OptionValues& values, SessionOptions& options) {
    options.reference = RequiredName(values, "--reference", "file");
    options.window = ReadWindow(values);
    ReadRunSettings(values, options);
}

bool InsideWindow(Point p) { return p.X >= 0 && p.X < kWorkWidth && p.Y >= 0 && p.Y < kWorkHeight; }

// --frame: a mouse drag, its release point limited later as the window limits it.
void ReadFrameDrag(const std::string& text, InspectOptions& options) {
    const auto frame = ParseIntegerList("--frame", text, 4, "PX,PY,RX,RY");
    options.press = {frame[0], frame[1]};
    options.release = {frame[2], frame[3]};
    // Only the press point must lie in the window. The release may fall outside, as a drag can end
    // past the edge, and limitDrag stays true so it is limited later.
    if (!InsideWindow(options.press))
        throw UsageError("--frame: the press point " + PointText(options.press) +
                         " lies outside the 320 x 240 window");
}

// --frame-corners: two opposite corners, taken as they are.
void ReadFrameCorners(const std::string& text, InspectOptions& options) {
    const auto c = ParseIntegerList("--frame-corners", text, 4, "X1,Y1,X2,Y2");
    options.press = {c[0], c[1]};
    options.release = {c[2], c[3]};
    // Corners are taken exactly, so the drag limit is cleared, and both corners, not just the
    // press, must lie inside.
    options.limitDrag = false;
    for (const Point corner : {options.press, options.release})
        if (!InsideWindow(corner))
            throw UsageError("--frame-corners: the corner " + PointText(corner) +
                             " lies outside the 320 x 240 window");
}

void ReadFrame(const OptionValues& values, InspectOptions& options) {
    const auto drag = values.find("--frame");
    const auto corners = values.find("--frame-corners");
    if (drag != values.end() && corners != values.end())
        throw UsageError("--frame and --frame-corners cannot both be given");
    // Both frame options together are refused above, so at most one of these branches applies, and
    // neither means no frame at all.
    if (corners != values.end())
        ReadFrameCorners(corners->second, options);
    else if (drag != values.end())
        ReadFrameDrag(drag->second, options);
    else
        throw UsageError("--frame is required (or --frame-corners, for a frame of any size)");
}

int32_t OptionalStrictness(const OptionValues& values, const std::string& name) {
    const auto it = values.find(name);
    // An absent box takes kDefaultStrictness, not the struct's own initial value.
    return it == values.end() ? kDefaultStrictness : ParseStrictness(name, it->second);
}

InspectOptions ReadInspect(const CommandLine& line) {
    InspectOptions options;
    options.pictures = line.pictures;
    ReadSession(line.values, options);
    ReadFrame(line.values, options);
    options.quality = OptionalStrictness(line.values, "--quality");
    options.judgement = OptionalStrictness(line.values, "--judgement");
    return options;
}

CalibrateOptions ReadCalibrate(const CommandLine& line) {
    CalibrateOptions options;
    options.pictures = line.pictures;
    // --bad may be repeated, so its names come from the lists rather than the single values.
    if (const auto it = line.lists.find("--bad"); it != line.lists.end()) options.bad = it->second;
    for (const std::string& bad : options.bad)
        if (bad.empty()) throw UsageError("--bad: the file name is empty");
    // These checks come before ReadSession, so an empty bad name or a missing good picture is
    // reported before a missing --reference or --window. ReadRunSettings' own picture check then
    // never fires for calibrate.
    if (options.pictures.empty()) throw UsageError("no good picture was given: calibration needs at least one");
    ReadSession(line.values, options);
    ReadFrame(line.values, options);
    return options;
}

BoundRect ReadRegion(const OptionValues& values, const std::string& option) {
    const auto c = ParseIntegerList(option, Required(values, option), 4, "X1,Y1,X2,Y2");
    // Equal corners are accepted: X1 == X2 gives a region one pixel wide.
    if (c[0] > c[2] || c[1] > c[3])
        throw UsageError(option + ": the region is empty (X1 must not exceed X2, nor Y1 Y2)");
    // The bound is the last window pixel less the margin. With a 320-wide window and a margin of
    // 2, X2 may be at most 320 - 1 - 2 = 317.
    const int32_t maxX = kWorkWidth - 1 - kRegionMargin;
    const int32_t maxY = kWorkHeight - 1 - kRegionMargin;
    if (c[0] < kRegionMargin || c[1] < kRegionMargin || c[2] > maxX || c[3] > maxY)
        throw UsageError(option + ": the region must lie within (2, 2)-(" + std::to_string(maxX) +
                         ", " + std::to_string(maxY) + ") of the 320 x 240 window");
    return BoundRect::FromCorners(c[0], c[1], c[2], c[3]);
}

// A text Code 39 can carry (its characters are single bytes), at most kMaxExpectedLength long.
std::string ReadExpectedText(const OptionValues& values) {
    const std::string& text = Required(values, "--expect");
    // A non-empty result from Code39Refusal is the reason given. The length is compared afterwards
    // in bytes, which equals characters for Code 39's single-byte characters.
    if (const std::string refusal = Code39Refusal(text); !refusal.empty())
        throw UsageError("--expect: " + refusal);
    if (text.size() > static_cast<size_t>(kMaxExpectedLength))
        throw UsageError("--expect: at most " + std::to_string(kMaxExpectedLength) +
                         " characters can be checked, '" + text + "' has " +
                         std::to_string(text.size()));
    return text;
}

// Shared by barcode, whose region comes from --region, and register, whose region comes from
// --barcode-region. The read settings keep their struct defaults when absent.
void ReadLabel(const OptionValues& values, const std::string& regionOption, BarcodeOptions& options) {
    options.region = ReadRegion(values, regionOption);
    options.expect = ReadExpectedText(values);
    options.lines = OptionalInRange(values, "--lines", options.lines, kLinesRange);
    options.gray = OptionalInRange(values, "--gray", options.gray, kGrayRange);
    options.soft = OptionalInRange(values, "--soft", options.soft, kSoftRange);
    options.separability =
        OptionalInRange(values, "--separability", options.separability, kSeparability);
}

BarcodeOptions ReadBarcode(const CommandLine& line) {
    BarcodeOptions options;
    options.pictures = line.pictures;
    ReadSession(line.values, options);
    ReadLabel(line.values, "--region", options);
    return options;
}

// --recipe takes the place of every registration option.
RecipeRunOptions ReadRecipeRun(const CommandLine& line, const std::vector<const char*>& registration) {
    // Each registration option found alongside --recipe is refused by name, since the recipe fixes
    // them. --threads and --annotate remain allowed.
    for (const char* option : registration)
        if (line.values.count(option))
            throw UsageError(std::string(option) + " cannot be given with --recipe: the recipe holds the registration");
    RecipeRunOptions options;
    options.recipe = RequiredName(line.values, "--recipe", "recipe file");
    options.pictures = line.pictures;
    ReadRunSettings(line.values, options);
    return options;
}

const std::vector<const char*> kInspectRegistration = {"--reference", "--window", "--frame", "--frame-corners",
                                                       "--quality", "--judgement"};
const std::vector<const char*> kBarcodeRegistration = {"--reference", "--window", "--region", "--expect",
                                                       "--lines", "--gray", "--soft", "--separability"};
// The label settings without the region itself. register refuses any of them when no
// --barcode-region is given.
const std::vector<const char*> kLabelOptions = {"--expect", "--lines", "--gray", "--soft", "--separability"};

RegisterOptions ReadRegister(const CommandLine& line) {
    if (!line.pictures.empty())
        throw UsageError("register takes no pictures to check: '" + line.pictures.front() + "' was given");
    const OptionValues& values = line.values;
    RegisterOptions options;
    options.reference = RequiredName(values, "--reference", "file");
    options.window = ReadWindow(values);
    options.output = RequiredName(values, "--output", "recipe file");
    // Either frame option marks a pattern slot. ReadFrame then refuses the two together.
    options.pattern = values.count("--frame") || values.count("--frame-corners");
    options.barcode = values.count("--barcode-region") > 0;
    if (!options.pattern && !options.barcode)
        throw UsageError("--frame (or --frame-corners) or --barcode-region is required: a recipe needs a slot");
    if (options.pattern) {
        // Only the frame fields of options.frame are filled. Its session fields stay at their
        // defaults, as do those of options.label.
        ReadFrame(values, options.frame);
        options.frame.quality = OptionalStrictness(values, "--quality");
        options.frame.judgement = OptionalStrictness(values, "--judgement");
    } else {
        // Without a pattern the strictness boxes have nothing to apply to, so giving one is
        // refused rather than ignored.
        for (const char* option : {"--quality", "--judgement"})
            if (values.count(option)) throw UsageError(std::string(option) + " needs a pattern (--frame or --frame-corners)");
    }
    if (options.barcode) {
        ReadLabel(values, "--barcode-region", options.label);
    } else {
        for (const char* option : kLabelOptions)
            if (values.count(option)) throw UsageError(std::string(option) + " needs --barcode-region");
    }
    options.link = line.flags.count("--link") > 0;
    // Linking ties the barcode slot to the pattern, so both slots must exist.
    if (options.link && !(options.pattern && options.barcode))
        throw UsageError("--link makes the barcode slot follow the pattern: it needs both --frame and --barcode-region");
    options.force = line.flags.count("--force") > 0;
    return options;
}

void RefusePictures(const CommandLine& line) {
    if (!line.pictures.empty())
        throw UsageError(line.command + " takes no pictures: '" + line.pictures.front() + "' was given");
}

constexpr IntRange kPictureCountRange{1, std::numeric_limits<int32_t>::max()};

LineOptions ReadLine(const CommandLine& line) {
    RefusePictures(line);
    const OptionValues& values = line.values;
    LineOptions options;
    options.recipe = RequiredName(values, "--recipe", "recipe file");
    const bool watch = values.count("--watch") > 0;
    const bool camera = values.count("--camera") > 0;
    // watch == camera holds both when neither option is given and when both are, and each case is
    // refused.
    if (watch == camera) throw UsageError("line takes its pictures from --watch FOLDER or --camera ID: give one");
    if (watch) options.watch = RequiredName(values, "--watch", "folder");
    if (camera) options.camera = RequiredName(values, "--camera", "camera");
    options.database = RequiredName(values, "--db", "database file");
    if (const auto it = values.find("--save-ng"); it != values.end()) {
        if (it->second.empty()) throw UsageError("--save-ng: the folder name is empty");
        options.saveNg = it->second;
    }
    // Absent, maxPictures is 0, meaning until stopped. A given value must be at least 1, so
    // "--max-pictures 0" is refused.
    options.maxPictures = static_cast<uint64_t>(OptionalInRange(values, "--max-pictures", 0, kPictureCountRange));
    // line reads --threads directly, since ReadRunSettings would demand pictures that line does
    // not take.
    options.threads = OptionalInRange(values, "--threads", options.threads, kThreadsRange);
    return options;
}

ExportOptions ReadExport(const CommandLine& line) {
    RefusePictures(line);
    ExportOptions options;
    options.database = RequiredName(line.values, "--db", "database file");
    // The --since text is stored as given; no form is checked here.
    if (const auto it = line.values.find("--since"); it != line.values.end()) options.since = it->second;
    return options;
}

StatsOptions ReadStats(const CommandLine& line) {
    RefusePictures(line);
    return {RequiredName(line.values, "--db", "database file")};
}

RecipeShowOptions ReadRecipeShow(const CommandLine& line) {
    // Every command not matched in ParseArguments arrives here. Its positional words must be
    // exactly "show" and one non-empty file name.
    if (line.pictures.size() != 2 || line.pictures[0] != "show")
        throw UsageError("recipe: expected 'recipe show RECIPE'");
    if (line.pictures[1].empty()) throw UsageError("recipe show: the recipe file name is empty");
    return {line.pictures[1]};
}

}  // namespace

std::string PointText(Point p) {
    return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
}

Command ParseArguments(const std::vector<std::string>& args) {
    const CommandLine line = SplitCommandLine(args);
    // --help and --version win over any command, so nothing else on the line is checked when
    // either is present.
    if (line.help) return HelpRequest{};
    if (line.version) return VersionRequest{};
    if (line.command == "inspect")
        return line.values.count("--recipe") ? Command(ReadRecipeRun(line, kInspectRegistration)) : ReadInspect(line);
    if (line.command == "barcode")
        return line.values.count("--recipe") ? Command(ReadRecipeRun(line, kBarcodeRegistration)) : ReadBarcode(line);
    if (line.command == "calibrate") return ReadCalibrate(line);
    if (line.command == "register") return ReadRegister(line);
    if (line.command == "line") return ReadLine(line);
    if (line.command == "export") return ReadExport(line);
    if (line.command == "stats") return ReadStats(line);
    return ReadRecipeShow(line);
}

}  // namespace kensa::cli
