#pragma once
// An inspector set up as the window sets it up, with the reference picture loaded and its
// reference window placed: what both commands start from.
#include <optional>
#include <string>

#include "cli/Arguments.h"
#include "cli/Batch.h"
#include <kensa/Inspector.h>

namespace kensa::cli {

class Session {
public:
    // Reads the reference picture while the polar tables are filled, and checks the reference
    // window against it before the inspector is started; then starts it with the options'
    // thread count, hands it the reference as a first picture and puts the working slot's
    // reference window at the options' window (picture pixels). Throws PictureError when the
    // reference cannot be read and UsageError when the 320 x 240 window would leave it.
    explicit Session(const SessionOptions& options);
    // Opens the recipe of `options` (RecipeError when it cannot be) and reads pictures as the
    // other form does.
    explicit Session(const RecipeRunOptions& options);
    // Reads a further picture. Returns why it cannot be checked, if it cannot.
    std::optional<std::string> LoadPicture(const std::string& fileName);
    // Begins the result of the picture `fileName` with its "file", and reads it; when it cannot
    // be read the result says why ("error") and is marked unread.
    PictureResult BeginResult(const std::string& fileName);

    Inspector& Station() { return *inspector_; }

private:
    std::optional<Inspector> inspector_;
};

}  // namespace kensa::cli
