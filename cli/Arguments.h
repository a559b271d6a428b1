#pragma once
// The command line of kensa-cli, parsed and checked as far as it can be without the pictures.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <kensa/Geometry.h>
#include "engine/records/EngineState.h"

namespace kensa::cli {

// Bad arguments: what() says which and why. Exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HelpRequest {};
struct VersionRequest {};

// What both commands share: the reference picture, where its reference window lies, and the
// pictures to check.
struct SessionOptions {
    std::string reference;
    Point window;  // top-left of the 320 x 240 reference window, picture pixels
    std::vector<std::string> pictures;
    int32_t threads = 0;  // threads of the search; 0: one per processor core
    std::string annotate;  // folder for a drawn picture of each result; empty: none
};

struct InspectOptions : SessionOptions {
    Point press;    // frame drag, window coordinates
    Point release;
    // The drag's clamping and extent limit apply to the release point (--frame); off for a
    // frame given by its corners (--frame-corners), which may reach every size class.
    bool limitDrag = true;
    int32_t quality = 50;    // search quality (the quality box), 1..100
    int32_t judgement = 50;  // the verdict's threshold (the judgement box), 1..100
};

// calibrate: the registration of inspect, good pictures (SessionOptions::pictures) and bad ones.
struct CalibrateOptions : InspectOptions {
    std::vector<std::string> bad;
};


struct BarcodeOptions : SessionOptions {
    BoundRect region;  // window coordinates, inside the two-pixel margin
    std::string expect;
    int32_t lines = 3;
    int32_t gray = 0;
    int32_t soft = 0;
    int32_t separability = 0;
};

// inspect --recipe and barcode --recipe: every slot of a recipe on each picture.
struct RecipeRunOptions {
    std::string recipe;
    std::vector<std::string> pictures;
    int32_t threads = 0;
    std::string annotate;
};

// register: a recipe from the registration options of inspect, with a barcode slot when a
// region is given (which follows the pattern with --link), or of barcode alone.
struct RegisterOptions {
    std::string reference;
    Point window;
    bool pattern = false;          // a frame was given
    InspectOptions frame;          // press, release, limitDrag, quality and judgement
    bool barcode = false;          // a barcode region was given
    BarcodeOptions label;          // region, expected text and the read's settings
    bool link = false;
    bool force = false;            // an existing recipe file may be replaced
    std::string output;
};

// recipe show RECIPE
struct RecipeShowOptions {
    std::string recipe;
};

// line: every picture a folder or a camera delivers, until stopped, each recorded.
struct LineOptions {
    std::string recipe;
    std::string watch;       // a folder to watch; or
    std::string camera;      // a camera (its settings text)
    std::string database;
    std::string saveNg;      // folder for the pictures of NG parts; empty: none
    uint64_t maxPictures = 0;  // 0: until stopped
    int32_t threads = 0;
};

// export and stats: the record of a line.
struct ExportOptions {
    std::string database;
    std::string since;       // empty: every row
};
struct StatsOptions {
    std::string database;
};

using Command = std::variant<HelpRequest, VersionRequest, InspectOptions, BarcodeOptions, CalibrateOptions,
                             RecipeRunOptions, RegisterOptions, RecipeShowOptions, LineOptions, ExportOptions,
                             StatsOptions>;

// args excludes the program name. Throws UsageError.
Command ParseArguments(const std::vector<std::string>& args);

// "(x, y)", as messages name a point.
std::string PointText(Point p);

}  // namespace kensa::cli
