/*
 * Implements the ScratchFolder picture helpers with Qt: Save writes an image as a 24-bit BMP into
 * the test's folder, and AstronautCut crops test pictures out of one photograph read from a fixed
 * path.
 */
#include "ScratchFolder.h"

namespace kensa::test {

namespace {
constexpr const char* kAstronaut = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
}

std::string ScratchFolder::Save(const QImage& image, const std::string& name) const {
    const std::string path = (dir / name).string();
    // Converting to RGB888 first makes the BMP 24-bit whatever the source format.
    EXPECT_TRUE(image.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path), "BMP"))
        << path;
    return path;
}

QImage ScratchFolder::AstronautCut(int x, int y, int w, int h) {
    const QImage photo(kAstronaut);
    // If the photograph cannot be read, the test fails here, and copying a null QImage gives a
    // null cut.
    EXPECT_FALSE(photo.isNull()) << kAstronaut;
    return photo.copy(x, y, w, h);
}

}  // namespace kensa::test
