/*
 * Builds the Inspector that a command works on, either from a reference picture and a window
 * placement or from a recipe file. It then loads each further picture into that Inspector.
 * BeginResult is the per-picture entry: it starts the result with "file", and LoadPicture turns a
 * PictureError into the reason written as "error".
 */
#include "cli/Session.h"

#include <future>
#include <memory>

#include <kensa/Errors.h>
#include <kensa/RecipeFile.h>
#include "platform/QtPictureReader.h"

namespace kensa::cli {

namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

void CheckWindowInside(Point topLeft, const Bitmap24& picture) {
    if (!ReferenceWindowFits(topLeft, {picture.Width(), picture.Height()}))
        throw UsageError("--window: a 320 x 240 reference window at (" + std::to_string(topLeft.X) +
                         ", " + std::to_string(topLeft.Y) + ") leaves the " +
                         SizeText(picture.Width(), picture.Height()) + " reference picture");
}

}  // namespace

Session::Session(const SessionOptions& options) {
    // The picture is decoded on a thread of its own while this one starts the engine. A failed
    // read is reported once both are done.
    std::future<Bitmap24> reading = std::async(std::launch::async, [&] {
        Bitmap24 picture;
        QtPictureReader().ReadPicture(options.reference, picture);
        return picture;
    });
    // The Inspector is constructed while the other thread decodes the picture.
    inspector_.emplace();
    // get() waits for the decoding thread and rethrows a PictureError raised there.
    Bitmap24 picture = reading.get();
    // The window is checked against the picture before the Inspector receives it, so a bad
    // --window fails as a UsageError.
    CheckWindowInside(options.window, picture);
    inspector_->SetPictureReader(std::make_shared<QtPictureReader>());
    inspector_->SetThreadCount(options.threads);
    // The decoded picture is moved in, with options.reference as its name.
    inspector_->UsePicture(std::move(picture), options.reference);
    inspector_->PlaceReferenceWindow(options.window);
}

Session::Session(const RecipeRunOptions& options) {
    // No reference is read here, because the recipe opened by OpenRecipe sets the Inspector up.
    inspector_.emplace(OpenRecipe(options.recipe));
    inspector_->SetPictureReader(std::make_shared<QtPictureReader>());
    inspector_->SetThreadCount(options.threads);
}

std::optional<std::string> Session::LoadPicture(const std::string& fileName) {
    try {
        inspector_->LoadPicture(fileName);
    } catch (const PictureError& e) {
        return e.reason();  // a picture of another size too: both sizes
    }
    return std::nullopt;
}

PictureResult Session::BeginResult(const std::string& fileName) {
    PictureResult result;
    // "file" is added first, so every line, read or not, starts with it.
    JsonLine& line = result.line.File(fileName);
    if (const auto error = LoadPicture(fileName)) {
        result.unread = true;
        line.String("error", *error);
    }
    return result;
}

}  // namespace kensa::cli
