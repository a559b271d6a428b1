#pragma once
// What a picture reader makes of a file, so that two readers can be compared, and the files of
// the test data.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <kensa/Bitmap24.h>
#include <kensa/Geometry.h>

namespace kensa::testing_pictures {

const std::filesystem::path kData = KENSA_TEST_DATA;

// The picture read, or the reason the file was refused.
struct ReadOutcome {
    std::optional<Bitmap24> picture;
    std::string refusal;
    bool operator==(const ReadOutcome&) const = default;
};

// The size and a few pixels, or the refusal.
void PrintTo(const ReadOutcome& outcome, std::ostream* out);

// By the reader without Qt (FilePictureReader) and by the window's (QtPictureReader).
ReadOutcome ReadWithoutQt(const std::string& fileName,
                          std::optional<PictureSize> required = std::nullopt);
ReadOutcome ReadAsTheWindow(const std::string& fileName,
                            std::optional<PictureSize> required = std::nullopt);

// The files of `folder` whose names end in `suffix`, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder, const std::string& suffix);

std::string NameOf(const std::string& fileName);

}  // namespace kensa::testing_pictures
