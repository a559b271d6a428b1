// Reads each picture named on the command line, in order, and prints one line for each:
//   <file> TAB <width>x<height> TAB <checksum of the pixels>     or
//   <file> TAB refused TAB <reason>
// Between pictures it fills and frees heap blocks of many sizes with a pattern, so that a picture
// that took memory it did not write shows it. The picture tests run it in child processes under
// different allocator fill patterns and compare the lines.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../PixelChecksum.h"
#include <kensa/Errors.h>
#include "platform/QtPictureReader.h"

namespace {

constexpr size_t kSmallestBlock = 64;
constexpr size_t kLargestBlock = size_t{1} << 20;  // beyond the largest test picture

void Scribble(int round) {
    for (size_t size = kSmallestBlock; size <= kLargestBlock; size *= 4) {
        void* block = std::malloc(size);
        if (block == nullptr) continue;
        std::memset(block, 0x5A ^ round, size);
        std::free(block);
    }
}

}  // namespace

int main(int argc, char** argv) {
    kensa::QtPictureReader reader;
    for (int i = 1; i < argc; ++i) {
        kensa::Bitmap24 picture;
        try {
            reader.ReadPicture(argv[i], picture);
            std::printf("%s\t%dx%d\t%016" PRIx64 "\n", argv[i], picture.Width(), picture.Height(),
                        kensa::testing_files::PixelChecksum(picture));
        } catch (const kensa::PictureError& e) {
            std::printf("%s\trefused\t%s\n", argv[i], e.reason().c_str());
        }
        Scribble(i);
    }
    return 0;
}
