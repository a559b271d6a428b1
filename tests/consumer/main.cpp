// A program that knows Kensa only through <kensa/kensa.h>: registers a drawn pattern, inspects
// the picture moved by a few pixels and a blank one, and checks the error model. Exits 0 when
// the verdicts are OK and NG, the refined pose is there only for the OK, and a broken
// precondition throws.
#include <cmath>
#include <iostream>

#include <kensa/kensa.h>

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

// True when `call` throws a kensa::Error whose message is not empty.
template <typename Call>
bool Refuses(Call call) {
    try {
        call();
    } catch (const kensa::Error& error) {
        return error.what()[0] != '\0';
    }
    return false;
}

int main() {
    std::cout << "Kensa " << kensa::Version() << " (headers " << KENSA_VERSION_MAJOR << "."
              << KENSA_VERSION_MINOR << "." << KENSA_VERSION_PATCH << ")\n";
    kensa::Inspector inspector;
    const bool refusedBeforeRegistration = Refuses([&] { inspector.Inspect(); });
    inspector.UsePicture(Scene(0, 0), "reference");
    inspector.SetInspectionFrame({120, 72}, {212, 128});
    inspector.Register();

    inspector.UsePicture(Scene(6, -4), "moved");
    const kensa::InspectionReport moved = inspector.Inspect(50);
    inspector.UsePicture(kensa::Bitmap24(320, 240, kensa::kWhite), "blank");
    const kensa::InspectionReport blank = inspector.Inspect(50);
    const bool refusedOutOfRange = Refuses([&] { inspector.Inspect(101); });
    const bool refusedOtherSize = Refuses([&] { inspector.UsePicture(kensa::Bitmap24(640, 480), "large"); }) &&
                                  Refuses([&] { inspector.Inspect(); });

    std::cout << "moved: " << Name(moved.verdict) << " " << moved.line << "\n";
    std::cout << "blank: " << Name(blank.verdict) << "\n";
    const bool verdicts = moved.verdict == kensa::Verdict::Ok && blank.verdict == kensa::Verdict::Ng;
    const bool poses = moved.refined.has_value() && !blank.refined.has_value();
    const bool errors = refusedBeforeRegistration && refusedOutOfRange && refusedOtherSize;
    if (!poses) std::cout << "the refined pose is missing or where it does not belong\n";
    if (!errors) std::cout << "a broken precondition did not throw kensa::Error\n";
    return verdicts && poses && errors ? 0 : 1;
}
