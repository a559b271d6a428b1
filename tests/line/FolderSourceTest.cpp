// A watched folder hands out each picture once, complete, in the order it came: also one that
// its writer was still writing when the line started.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "RecordFiles.h"
#include "line/FolderSource.h"

namespace kensa::testing {
namespace {

using namespace std::chrono_literals;

const std::string kPicture(4000, 'p');  // the source never decodes what it hands out

// Stamps `path` as written long before the line starts.
void MakeOld(const std::string& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - 24h);
}

// Publishes a picture the usual way: written under a hidden name, then renamed into place.
void RenameIn(const fs::path& folder, const std::string& name) {
    const std::string staged = (folder / ("." + name + ".part")).string();
    WriteBytes(staged, kPicture);
    fs::rename(staged, folder / name);
}

std::string NextName(FolderSource& source) {
    const std::optional<Arrival> arrival = source.Next();
    return arrival ? fs::path(arrival->source).filename().string() : "(the source ended)";
}

using FolderSourceTest = ScratchFolder;

TEST_F(FolderSourceTest, APictureHalfWrittenAtStartIsTakenOnceItsWriterClosesIt) {
    WriteBytes(File("a-old.png"), kPicture);
    MakeOld(File("a-old.png"));
    // The writer began before the line and still holds the file, half written.
    const int writer = open(File("b-writing.png").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, kPicture.data(), kPicture.size() / 2), static_cast<ssize_t>(kPicture.size() / 2));

    // A quiet time far longer than the test: only the close can let the picture go.
    FolderSource source(dir.string(), {}, 1h);
    EXPECT_EQ(NextName(source), "a-old.png");
    auto finish = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(200ms);
        const size_t rest = kPicture.size() - kPicture.size() / 2;
        const bool written = write(writer, kPicture.data() + kPicture.size() / 2, rest) == static_cast<ssize_t>(rest);
        return close(writer) == 0 && written;
    });
    EXPECT_EQ(NextName(source), "b-writing.png");
    EXPECT_EQ(fs::file_size(File("b-writing.png")), kPicture.size()) << "handed out before its writer was done";
    ASSERT_TRUE(finish.get());
    // Its close is not a second picture: the next one handed out is the next one to come.
    RenameIn(dir, "c-next.png");
    EXPECT_EQ(NextName(source), "c-next.png");
}

TEST_F(FolderSourceTest, AFreshPictureNobodyHoldsWaitsOutTheQuietTimeAndKeepsItsPlace) {
    const auto quiet = 300ms;
    const auto start = std::chrono::steady_clock::now();
    WriteBytes(File("a-fresh.png"), kPicture);
    FolderSource source(dir.string(), {}, quiet);
    RenameIn(dir, "b-later.png");  // complete at once, but it came after
    EXPECT_EQ(NextName(source), "a-fresh.png");
    EXPECT_GE(std::chrono::steady_clock::now() - start, quiet - 50ms);  // the file's time is coarse
    EXPECT_EQ(NextName(source), "b-later.png");
}

TEST_F(FolderSourceTest, APictureThatKeepsGrowingWaitsUntilItStops) {
    const int writer = open(File("growing.png").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(writer, 0);
    const size_t third = kPicture.size() / 3;
    ASSERT_EQ(write(writer, kPicture.data(), third), static_cast<ssize_t>(third));
    FolderSource source(dir.string(), {}, 500ms);
    // The writer goes on in pauses shorter than the quiet time, the last one after the first
    // quiet time is over, and never closes the file before it is handed out.
    auto more = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(300ms);
        bool written = write(writer, kPicture.data() + third, third) == static_cast<ssize_t>(third);
        std::this_thread::sleep_for(400ms);
        const size_t rest = kPicture.size() - 2 * third;
        written = write(writer, kPicture.data() + 2 * third, rest) == static_cast<ssize_t>(rest) && written;
        return written;
    });
    EXPECT_EQ(NextName(source), "growing.png");
    EXPECT_EQ(fs::file_size(File("growing.png")), kPicture.size()) << "handed out while it was still growing";
    EXPECT_TRUE(more.get());
    close(writer);
}

}  // namespace
}  // namespace kensa::testing
