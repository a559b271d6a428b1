#pragma once
// The engine set up as the window sets it up, with a reference picture loaded and its
// reference window placed: what both commands start from.
#include <memory>
#include <optional>
#include <string>

#include "bitmap/Geometry.h"
#include "imaging/ImageData.h"
#include "imaging/ImageProcess.h"
#include "platform/QtPictureReader.h"

namespace kensa::cli {

class Session {
public:
    Session();

    // Reads the reference as a first picture. Throws PictureError when it cannot be read.
    void LoadReference(const std::string& fileName);
    // Puts the working slot's reference window at `topLeft` (picture pixels). Throws
    // UsageError when the 320 x 240 window would leave the picture.
    void PlaceReferenceWindow(TPoint topLeft);
    // Reads a further picture into bmpSource. Returns why it cannot be checked, if it cannot.
    std::optional<std::string> LoadPicture(const std::string& fileName);

    TImageProcess& Engine() { return *engine_; }
    static TImageData& WorkingRecord();

private:
    QtPictureReader reader_;
    std::unique_ptr<TImageProcess> engine_;
};

}  // namespace kensa::cli
