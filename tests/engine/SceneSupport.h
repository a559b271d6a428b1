#pragma once
// Scenes for the end-to-end tests: pictures turned and moved by known amounts, noise and
// brightness changes, and the operator's steps from loading to inspecting.
#include <cstdint>
#include <string>

#include <kensa/Bitmap24.h>
#include <kensa/Geometry.h>
#include "engine/InspectionEngine.h"

namespace kensa::test {

// Turn by `degrees` clockwise on the screen about (cx, cy), then move by (dx, dy).
struct Motion {
    double degrees = 0;
    double cx = 0;
    double cy = 0;
    double dx = 0;
    double dy = 0;

    // Where the motion takes the point (x, y).
    void Apply(double x, double y, double& outX, double& outY) const;
};

// The point a motion takes to a given pixel, for resampling a moved picture.
class MotionSource {
public:
    explicit MotionSource(const Motion& m);
    // The point of the unmoved picture that the motion takes to (x, y).
    void Of(int x, int y, double& u, double& v) const;

private:
    Motion m_;
    double cos_;
    double sin_;
};

// `src` extended to w x h with itself at (offX, offY) and its mirror images around it.
Bitmap24 MirrorExtend(const Bitmap24& src, int w, int h, int offX, int offY);
// `src` after the motion, same size, bilinear; parts that come from outside `src` are mirrored.
Bitmap24 Moved(const Bitmap24& src, const Motion& m);
// `src` turned by quarters x 90 degrees clockwise about the pixel (cx, cy), pixel-exact.
Bitmap24 TurnedQuarters(const Bitmap24& src, int quarters, int cx, int cy);
// Adds uniform noise in -amplitude..amplitude to every channel (deterministic for a seed).
void AddNoise(Bitmap24& b, int amplitude, uint32_t seed);
void AddBrightness(Bitmap24& b, int delta);

// The operator's steps, through the same rules the window follows.
struct Verdict {
    int32_t code = 0;       // 1 OK, 2 NG
    int32_t judgement = 0;  // 判定値
    double tilt = 0;        // 傾き(度)
    Point centre;          // found centre in picture coordinates
    std::string line;       // the result line shown after "OK  "
};
// Resets the slots, loads `picture` as the first picture (kept under `name` for registration's
// re-read) and drags the reference window by (viewDx, viewDy) view pixels.
void LoadFirstPicture(const std::string& name, const Bitmap24& picture, int viewDx, int viewDy);
// Draws the inspection frame from press to release on the reference window and registers it.
// Returns the frame centre in picture coordinates.
Point RegisterFrame(InspectionEngine& engine, const std::string& name, Point press, Point release);
// Loads `picture` as the next picture and inspects it with the quality number 50.
Verdict Inspect(InspectionEngine& engine, const Bitmap24& picture);

// Difference of two angles in degrees, folded into 0..180.
double AngleGap(double a, double b);

}  // namespace kensa::test
