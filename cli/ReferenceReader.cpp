/*
 * Serves the last reference picture from memory when that exact file name is read again, and
 * decodes any other name through the Qt reader.
 */
#include "cli/ReferenceReader.h"

namespace kensa::cli {

Bitmap24 ReferenceReader::ReadReference(const std::string& fileName) {
    Bitmap24 picture;
    files_.ReadPicture(fileName, picture);
    referenceName_ = fileName;
    reference_ = picture;
    return picture;
}

void ReferenceReader::ReadPicture(const std::string& fileName, Bitmap24& into) {
    if (reference_ && fileName == referenceName_) {
        into = *reference_;
        return;
    }
    files_.ReadPicture(fileName, into);
}

}  // namespace kensa::cli
