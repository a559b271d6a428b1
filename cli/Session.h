#pragma once
// The engine set up as the window sets it up, with a reference picture loaded and its
// reference window placed: what both commands start from.
#include <memory>
#include <optional>
#include <string>

#include "bitmap/Geometry.h"
#include "cli/Arguments.h"
#include "imaging/ImageData.h"
#include "imaging/ImageProcess.h"
#include "cli/ReferenceReader.h"

namespace kensa::cli {

class Session {
public:
    // Reads the reference picture while the polar tables are filled, and checks the reference
    // window against it before the engine is started; then starts the engine with the options'
    // thread count, loads the reference as a first picture and puts the working slot's
    // reference window at the options' window (picture pixels). Throws PictureError when the
    // reference cannot be read and UsageError when the 320 x 240 window would leave it.
    explicit Session(const SessionOptions& options);
    // Reads a further picture into bmpSource. Returns why it cannot be checked, if it cannot.
    std::optional<std::string> LoadPicture(const std::string& fileName);

    TImageProcess& Engine() { return *engine_; }
    static TImageData& WorkingRecord();

private:
    void PlaceReferenceWindow(TPoint topLeft);

    ReferenceReader reader_;
    std::unique_ptr<TImageProcess> engine_;
};

}  // namespace kensa::cli
