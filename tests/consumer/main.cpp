// Registers a drawn pattern, then inspects the picture moved by a few pixels and a blank one.
// Prints the two verdicts; exits 0 when they are OK and NG.
#include <cmath>
#include <iostream>

#include "station/InspectionStation.h"

namespace {

// A smooth background with a ring and a bar, moved by (dx, dy).
kensa::Bitmap24 Scene(int dx, int dy) {
    kensa::Bitmap24 picture(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const double u = x - dx;
            const double v = y - dy;
            int level = static_cast<int>(60 + 40 * std::sin(u / 23.0) * std::cos(v / 17.0));
            const double r = std::hypot(u - 150, v - 100);
            if (r > 14 && r < 22) level = 230;
            if (u > 175 && u < 205 && v > 92 && v < 108) level = 200;
            const auto c = static_cast<uint8_t>(level);
            picture.SetPixel(x, y, kensa::Rgb{c, c, c});
        }
    return picture;
}

const char* Name(kensa::Verdict verdict) {
    return verdict == kensa::Verdict::Ok ? "OK" : verdict == kensa::Verdict::Ng ? "NG" : "none";
}

}  // namespace

int main() {
    kensa::InspectionStation inspector;
    inspector.UsePicture(Scene(0, 0), "reference");
    inspector.SetInspectionFrame({120, 72}, {212, 128});
    inspector.Register();

    inspector.UsePicture(Scene(6, -4), "moved");
    const kensa::InspectionReport moved = inspector.Inspect(50);
    inspector.UsePicture(kensa::Bitmap24(320, 240, kensa::kWhite), "blank");
    const kensa::InspectionReport blank = inspector.Inspect(50);

    std::cout << "moved: " << Name(moved.verdict) << moved.line << "\n";
    std::cout << "blank: " << Name(blank.verdict) << "\n";
    return moved.verdict == kensa::Verdict::Ok && blank.verdict == kensa::Verdict::Ng ? 0 : 1;
}
