#pragma once
// Reading picture files without a toolkit: BMP by Kensa's own checks and decoder, PNG through
// libpng, JPEG through libjpeg. Link Kensa::pictures.
#include <memory>
#include <optional>
#include <string>

#include <kensa/Bitmap24.h>
#include <kensa/Errors.h>
#include <kensa/Geometry.h>
#include <kensa/PictureReader.h>

namespace kensa {

// Reads a BMP (any kind; a file named .dib holds one without its file header), PNG or JPEG file
// into a 24-bit bitmap. `fileName` is UTF-8 and must name a regular file. Palettes and gray
// levels become RGB, 16-bit channels are rounded to 8 bits and alpha is dropped, not blended:
// every pixel keeps the colour it was stored with. Rows are taken as stored: a JPEG's EXIF
// orientation is not applied.
//
// Throws PictureError (what() is "FILE: REASON") for anything that cannot be read: a path that
// does not exist, cannot be opened or is not a regular file; an empty file; a file in any other
// format (GIF, XBM, ...); a damaged or cut-short file, with the decoder's own message; a picture
// that would take more than 1 GiB to read (more than 8192 x 8192 pixels). When `required` is
// given, a picture of another size is refused with PictureSizeMismatch (a PictureError) from its
// header, before it is decoded, or else from the decoded picture.
Bitmap24 ReadPicture(const std::string& fileName,
                     std::optional<PictureSize> required = std::nullopt);

class FileBytes;  // the reader's memory for a file's bytes

// The same as a PictureReader, for an inspector's pictures named by file. A reader keeps the
// memory of the last file for the next one; one reader serves one thread at a time.
class FilePictureReader final : public PictureReader {
public:
    FilePictureReader();
    ~FilePictureReader() override;
    FilePictureReader(FilePictureReader&&) noexcept;
    FilePictureReader& operator=(FilePictureReader&&) noexcept;

    // Reads as ReadPicture above does, into `into`, which is left unchanged when the file is
    // refused.
    void ReadPicture(const std::string& fileName, Bitmap24& into) override;
    void ReadPicture(const std::string& fileName, Bitmap24& into,
                     std::optional<PictureSize> required) override;

private:
    std::unique_ptr<FileBytes> file_;
};

}  // namespace kensa
