#pragma once
// What an inspection and a barcode read give back: values, never references into an inspector.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <kensa/Geometry.h>

namespace kensa {

enum class Verdict { NotJudged, Ok, Ng };

// The raw result values of a slot: 18 whole numbers, as kensa-cli prints them in "intDt".
constexpr int kResultCount = 18;
using ResultValues = std::array<int32_t, kResultCount>;

// Where each raw value lies. Similarities and the correlation are times 100000, the rotation in
// 1/100000 radian (a barcode read uses the same elements in its own way).
enum ResultIndex : int {
    kResultFirstWindowX = 0,   // top-left of the first template square's window, reference window
    kResultFirstWindowY = 1,
    kResultFirstSimilarity = 2,
    kResultSecondWindowX = 3,  // the same for the second square
    kResultSecondWindowY = 4,
    kResultSecondSimilarity = 5,
    kResultRotation = 6,
    kResultCorrelation = 7,
    kResultFirstCorner = 8,    // outline corners as x, y pairs: top-left, top-right,
                               // bottom-right, bottom-left of the turned frame, reference window
    kResultCentreX = 16,       // centre of the found pattern, picture pixels
    kResultCentreY = 17,
};

// The found pose to a fraction of a pixel and of a degree, after an OK inspection.
struct RefinedPose {
    bool valid = false;
    // Where the centre of the registered inspection frame lies, in picture pixels (the point
    // that the raw values kResultCentreX, kResultCentreY give rounded).
    double x = 0;
    double y = 0;
    // Clockwise turn on the screen in degrees, in the range the result line uses for the
    // frame: 0 ... 360 for a wide or square frame, -180 ... 180 for a tall one.
    double tiltDeg = 0;
    // Normalised correlation of the template with the picture at this pose, the picture sampled
    // by cubic convolution; when that does not reach the verified correlation, the pose is the
    // verified candidate's and this its verified correlation (kResultCorrelation / 100000). So it
    // is never below that.
    double correlation = 0;
};

struct InspectionReport {
    Verdict verdict = Verdict::NotJudged;
    int32_t code = -1;            // the engine's own result: 1 found, 2 not found; -1 not run
    int32_t judgement = 0;        // 判定値: the verified correlation in percent
    int32_t quality = 0;          // 検索品質値
    double tiltDeg = 0;           // 傾き: clockwise turn on the screen, degrees
    std::string tiltText;         // the tilt as the result line shows it ("%.1f")
    std::chrono::microseconds takt{0};  // the search, steady clock
    uint32_t clockBefore = 0;     // millisecond clock readings around the search, from which
    uint32_t clockAfter = 0;      // the result line takes its takt time (タクト)
    std::string line;             // the result line after "OK  "; empty unless OK
    // NG although the pattern was found: its 判定値 stayed below the verdict's threshold. The
    // values above are then those of what was found.
    bool belowJudgement = false;
    std::array<Point, 4> outline{};  // found corners, reference window pixels: top-left,
                                     // top-right, bottom-right, bottom-left of the turned frame
    Point centre;                 // centre of the found pattern, picture pixels
    // The sub-pixel pose, after an OK inspection whose pose could be refined.
    std::optional<RefinedPose> refined;
    // The raw values of what this search found; all 0 when it found nothing.
    ResultValues results{};
};

// How the second corner of an inspection frame is taken: as given (any size class), or
// clamped and limited as a mouse drag on the window would be (size classes 1 and 2).
enum class FrameCorner { AsGiven, Dragged };

// A barcode slot: the region of the reference window holding the label and what it must say.
struct BarcodeSettings {
    Rect region;                  // reference window pixels (Right and Bottom inclusive),
                                  // inside the window's 2-pixel margin
    std::string expected;         // Code 39 text without start and stop characters
    int32_t scanLines = 3;        // 1..5
    int32_t grayConversion = 0;   // 0 red, 1 luma, 2 mean of the channels
    int32_t smoothing = 0;
    int32_t separabilityPercent = 0;
};

enum class SlotKind { Pattern, Barcode };

struct BarcodeReport {
    Verdict verdict = Verdict::NotJudged;  // Ok: the expected text was read; NotJudged: nothing read
    int32_t code = 0;             // the engine's own result: 0 nothing read, 1 confirmed, 2 not
    // The text the reading scan lines agree on: per position, the character more than half of
    // them hold, '?' where none has a majority; empty when nothing was read.
    std::string text;
    std::vector<std::string> lineTexts;  // the text of each scan line
    ResultValues results{};
};

// One slot's result in an inspection of every slot: `inspection` for a pattern slot,
// `barcode` for a barcode slot.
struct SlotResult {
    int32_t slot = 0;             // 1..
    SlotKind kind = SlotKind::Pattern;
    InspectionReport inspection;
    BarcodeReport barcode;
    bool ok() const {
        return kind == SlotKind::Pattern ? inspection.verdict == Verdict::Ok : barcode.verdict == Verdict::Ok;
    }
};

}  // namespace kensa
