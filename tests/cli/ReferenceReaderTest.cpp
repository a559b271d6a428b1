#include <gtest/gtest.h>

#include <filesystem>

#include "ScratchFolder.h"
#include "bitmap/Errors.h"
#include "cli/ReferenceReader.h"

namespace kensa::test {
namespace {

class ReferenceReaderTest : public ScratchFolder {};

// Registration asks for the reference again by name: it gets the copy read before, even when
// the file has gone since; any other file is read from disk.
TEST_F(ReferenceReaderTest, HandsOverTheReferenceAndReadsOtherFiles) {
    const std::string reference = Save(AstronautCut(10, 20, 330, 250), "reference.bmp");
    const std::string other = Save(AstronautCut(40, 60, 330, 250), "other.bmp");
    cli::ReferenceReader reader;
    const Bitmap24 first = reader.ReadReference(reference);
    std::filesystem::remove(reference);

    Bitmap24 again;
    reader.ReadPicture(reference, again);
    EXPECT_EQ(again, first);

    Bitmap24 fromDisk;
    reader.ReadPicture(other, fromDisk);
    EXPECT_EQ(fromDisk.Width(), 330);
    EXPECT_FALSE(fromDisk == first);
    EXPECT_THROW(reader.ReadPicture((dir / "missing.bmp").string(), fromDisk), PictureError);
}

TEST_F(ReferenceReaderTest, UnreadableReferenceIsNotKept) {
    cli::ReferenceReader reader;
    const std::string missing = (dir / "missing.bmp").string();
    EXPECT_THROW(reader.ReadReference(missing), PictureError);
    Bitmap24 picture;
    EXPECT_THROW(reader.ReadPicture(missing, picture), PictureError);
}

}  // namespace
}  // namespace kensa::test
