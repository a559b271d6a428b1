#include "cli/Arguments.h"

#include <charconv>
#include <map>
#include <set>

namespace kensa::cli {

namespace {

using OptionValues = std::map<std::string, std::string>;

// The margin the barcode read keeps from the 320 x 240 window's edges.
constexpr int32_t kRegionMargin = 2;

struct IntRange {
    int32_t min;
    int32_t max;
};
constexpr IntRange kLinesRange{1, 5};
constexpr IntRange kGrayRange{0, 2};
constexpr IntRange kSoftRange{0, 3};
constexpr IntRange kSeparabilityRange{0, 100};
constexpr IntRange kThreadsRange{1, 256};

const std::set<std::string> kInspectOptions{"--reference", "--window",  "--frame",
                                            "--quality",   "--threads", "--frame-corners"};
const std::set<std::string> kBarcodeOptions{"--reference", "--window", "--region", "--expect",
                                            "--lines",     "--gray",   "--soft",   "--separability",
                                            "--threads"};

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

int32_t ParseInteger(const std::string& option, const std::string& text) {
    int32_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++begin;
    const auto [last, error] = std::from_chars(begin, end, value);
    if (text.empty() || error != std::errc() || last != end)
        throw UsageError(option + ": '" + text + "' is not a whole number");
    return value;
}

std::vector<int32_t> ParseIntegerList(const std::string& option, const std::string& text,
                                      size_t count, const char* form) {
    std::vector<int32_t> values;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma - start);
        try {
            values.push_back(ParseInteger(option, part));
        } catch (const UsageError&) {
            throw UsageError(option + ": expected " + form + ", got '" + text + "'");
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (values.size() != count) throw UsageError(option + ": expected " + form + ", got '" + text + "'");
    return values;
}

int32_t ParseInRange(const std::string& option, const std::string& text, IntRange range) {
    const int32_t value = ParseInteger(option, text);
    if (value < range.min || value > range.max)
        throw UsageError(option + ": " + std::to_string(value) + " is outside " +
                         std::to_string(range.min) + ".." + std::to_string(range.max));
    return value;
}

// Splits "--name value" and "--name=value" options from the pictures; "--" ends the options.
OptionValues SplitOptions(const std::vector<std::string>& args, size_t first,
                          const std::set<std::string>& known, std::vector<std::string>& pictures) {
    OptionValues values;
    bool optionsEnded = false;
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            pictures.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (!known.contains(name)) throw UsageError("unknown option '" + name + "'");
        if (values.contains(name)) throw UsageError(name + " is given twice");
        if (equals != std::string::npos) {
            values[name] = arg.substr(equals + 1);
        } else {
            if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
            values[name] = args[++i];
        }
    }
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
    return it == values.end() ? fallback : ParseInRange(name, it->second, range);
}

void ReadSession(const OptionValues& values, SessionOptions& options) {
    options.reference = Required(values, "--reference");
    if (options.reference.empty()) throw UsageError("--reference: the file name is empty");
    const auto window = ParseIntegerList("--window", Required(values, "--window"), 2, "X,Y");
    options.window = {window[0], window[1]};
    options.threads = OptionalInRange(values, "--threads", options.threads, kThreadsRange);
    if (options.pictures.empty()) throw UsageError("no picture to check was given");
}

bool InsideWindow(Point p) { return p.X >= 0 && p.X < kWorkWidth && p.Y >= 0 && p.Y < kWorkHeight; }

// --frame: a mouse drag, its release point limited later as the window limits it.
void ReadFrameDrag(const std::string& text, InspectOptions& options) {
    const auto frame = ParseIntegerList("--frame", text, 4, "PX,PY,RX,RY");
    options.press = {frame[0], frame[1]};
    options.release = {frame[2], frame[3]};
    if (!InsideWindow(options.press))
        throw UsageError("--frame: the press point " + PointText(options.press) +
                         " lies outside the 320 x 240 window");
}

// --frame-corners: two opposite corners, taken as they are.
void ReadFrameCorners(const std::string& text, InspectOptions& options) {
    const auto c = ParseIntegerList("--frame-corners", text, 4, "X1,Y1,X2,Y2");
    options.press = {c[0], c[1]};
    options.release = {c[2], c[3]};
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
    if (corners != values.end())
        ReadFrameCorners(corners->second, options);
    else if (drag != values.end())
        ReadFrameDrag(drag->second, options);
    else
        throw UsageError("--frame is required (or --frame-corners, for a frame of any size)");
}

InspectOptions ReadInspect(const OptionValues& values, std::vector<std::string> pictures) {
    InspectOptions options;
    options.pictures = std::move(pictures);
    ReadSession(values, options);
    ReadFrame(values, options);
    if (const auto it = values.find("--quality"); it != values.end()) {
        ParseInteger("--quality", it->second);
        options.quality = it->second;
    }
    return options;
}

BoundRect ReadRegion(const OptionValues& values) {
    const auto c = ParseIntegerList("--region", Required(values, "--region"), 4, "X1,Y1,X2,Y2");
    if (c[0] > c[2] || c[1] > c[3])
        throw UsageError("--region: the region is empty (X1 must not exceed X2, nor Y1 Y2)");
    const int32_t maxX = kWorkWidth - 1 - kRegionMargin;
    const int32_t maxY = kWorkHeight - 1 - kRegionMargin;
    if (c[0] < kRegionMargin || c[1] < kRegionMargin || c[2] > maxX || c[3] > maxY)
        throw UsageError("--region: the region must lie within (2, 2)-(" + std::to_string(maxX) +
                         ", " + std::to_string(maxY) + ") of the 320 x 240 window");
    return BoundRect::FromCorners(c[0], c[1], c[2], c[3]);
}

BarcodeOptions ReadBarcode(const OptionValues& values, std::vector<std::string> pictures) {
    BarcodeOptions options;
    options.pictures = std::move(pictures);
    ReadSession(values, options);
    options.region = ReadRegion(values);
    options.expect = Required(values, "--expect");
    if (options.expect.size() > static_cast<size_t>(kMaxExpectedLength))
        throw UsageError("--expect: at most " + std::to_string(kMaxExpectedLength) +
                         " characters can be checked");
    options.lines = OptionalInRange(values, "--lines", options.lines, kLinesRange);
    options.gray = OptionalInRange(values, "--gray", options.gray, kGrayRange);
    options.soft = OptionalInRange(values, "--soft", options.soft, kSoftRange);
    options.separability =
        OptionalInRange(values, "--separability", options.separability, kSeparabilityRange);
    return options;
}

}  // namespace

std::string PointText(Point p) {
    return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
}

Command ParseArguments(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg == "--") break;
        if (IsHelp(arg)) return HelpRequest{};
    }
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args[0];
    std::vector<std::string> pictures;
    if (command == "inspect") {
        const OptionValues values = SplitOptions(args, 1, kInspectOptions, pictures);
        return ReadInspect(values, std::move(pictures));
    }
    if (command == "barcode") {
        const OptionValues values = SplitOptions(args, 1, kBarcodeOptions, pictures);
        return ReadBarcode(values, std::move(pictures));
    }
    throw UsageError("unknown command '" + command + "'");
}

}  // namespace kensa::cli
