#pragma once
// A temporary folder with the pictures a test writes into it.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "support/TemporaryFolder.h"

namespace kensa::test {

class ScratchFolder : public TemporaryFolderTest {
protected:
    // Writes `image` as a 24-bit BMP; returns its path.
    std::string Save(const QImage& image, const std::string& name) const;
    // A w x h cut of the astronaut photograph with its top-left at (x, y).
    static QImage AstronautCut(int x, int y, int w, int h);
};

}  // namespace kensa::test
