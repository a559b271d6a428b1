#pragma once
// The picture reader kensa-cli gives the engine. Registration reads the reference file again
// by name; the command has just read it, so the reader hands over that copy instead of
// decoding the file a second time. Every other file is read from disk.
#include <optional>
#include <string>

#include "imaging/ImageProcess.h"
#include "platform/QtPictureReader.h"

namespace kensa::cli {

class ReferenceReader : public PictureReader {
public:
    // Reads `fileName` from disk and keeps it as the reference. Throws PictureError.
    Bitmap24 ReadReference(const std::string& fileName);
    void ReadPicture(const std::string& fileName, Bitmap24& into) override;

private:
    QtPictureReader files_;
    std::string referenceName_;
    std::optional<Bitmap24> reference_;
};

}  // namespace kensa::cli
