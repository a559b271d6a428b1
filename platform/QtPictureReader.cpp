#include "platform/QtPictureReader.h"

namespace kensa {

void QtPictureReader::ReadPicture(const std::string&, Bitmap24&) {}

}  // namespace kensa
