/*
 * Wraps the two picture readers so that a test gets one comparable value per file. ReadWith runs
 * any PictureReader and turns a PictureError into a refusal that holds its reason. ReadWithoutQt
 * and ReadAsTheWindow each pick their reader and pass through it. PrintTo shows an outcome briefly
 * in gtest messages, and FilesIn and NameOf list and name the data files.
 */
#include "ReadOutcome.h"

#include <algorithm>

#include <kensa/Errors.h>
#include <kensa/Pictures.h>
#include "platform/QtPictureReader.h"

namespace kensa::testing_pictures {

namespace {

ReadOutcome ReadWith(PictureReader& reader, const std::string& fileName,
                     std::optional<PictureSize> required) {
    Bitmap24 picture;
    try {
        // Only a PictureError becomes a refusal; any other exception leaves this function.
        reader.ReadPicture(fileName, picture, required);
    } catch (const PictureError& e) {
        return {std::nullopt, e.reason()};
    }
    // A read picture comes with an empty refusal, so two outcomes are equal only when their pixels
    // and their refusals both match.
    return {std::move(picture), {}};
}

}  // namespace

void PrintTo(const ReadOutcome& outcome, std::ostream* out) {
    if (!outcome.picture) {
        *out << "refused: " << outcome.refusal;
        return;
    }
    const Bitmap24& picture = *outcome.picture;
    *out << picture.Width() << " x " << picture.Height() << " pixels, the first ";
    // At most three pixels of the top row are printed; int{} makes the bytes print as numbers, not
    // as characters.
    for (int x = 0; x < std::min(picture.Width(), 3); ++x) {
        const Rgb pixel = picture.Pixel(x, 0);
        *out << "(" << int{pixel.R} << ", " << int{pixel.G} << ", " << int{pixel.B} << ") ";
    }
}

ReadOutcome ReadWithoutQt(const std::string& fileName, std::optional<PictureSize> required) {
    FilePictureReader reader;
    return ReadWith(reader, fileName, required);
}

ReadOutcome ReadAsTheWindow(const std::string& fileName, std::optional<PictureSize> required) {
    QtPictureReader reader;
    return ReadWith(reader, fileName, required);
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder, const std::string& suffix) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().string();
        if (name.size() >= suffix.size() && name.ends_with(suffix)) files.push_back(name);
    }
    // Sorted, so the order does not depend on the order of the directory iteration.
    std::sort(files.begin(), files.end());
    return files;
}

std::string NameOf(const std::string& fileName) {
    return std::filesystem::path(fileName).filename().string();
}

}  // namespace kensa::testing_pictures
