// The camera source on Aravis's in-process fake camera (the "Fake" interface, device Fake_1):
// frames in order and counted, a station that falls behind, a host that cannot keep up, the
// pictures against the raw frames, stopping, and what it refuses. (This fake camera runs free
// whatever its trigger is set to: software trigger is tried on the fake GigE Vision camera.)
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "CameraTesting.h"
#include "camera/CameraSource.h"

namespace kensa {
namespace {

using namespace std::chrono_literals;
using testing_camera::ExpectedPicture;
using testing_camera::FakeFrames;
using testing_camera::FrameId;
using testing_camera::FramesAfter;

CameraSettings Fake(double rate = 20) {
    CameraSettings settings;
    settings.device = "Fake_1";
    settings.frameRate = rate;
    return settings;
}

// Takes what the source hands out for `duration`, sleeping `pause` after each one.
std::vector<Arrival> Take(CameraSource& source, std::chrono::milliseconds duration,
                          std::chrono::milliseconds pause = 0ms) {
    std::vector<Arrival> arrivals;
    std::thread stopper([&] {
        std::this_thread::sleep_for(duration);
        source.Stop();
    });
    while (std::optional<Arrival> arrival = source.Next()) {
        arrivals.push_back(std::move(*arrival));
        if (pause > 0ms) std::this_thread::sleep_for(pause);
    }
    stopper.join();
    return arrivals;
}

void ExpectCountsAddUp(const CameraSource& source, const std::vector<Arrival>& arrivals) {
    const CameraCounts counts = source.Counts();
    EXPECT_EQ(counts.queued, 0u);
    EXPECT_EQ(counts.handedOut, arrivals.size());
    EXPECT_EQ(source.ReceivedFrames(), arrivals.size() + source.LostFrames())
        << "received " << counts.received << ", handed out " << arrivals.size() << ", lost " << counts.lost;
}

TEST(FakeCamera, FreeRunHandsOutEveryFrameInOrder) {
    CameraSource source(Fake(20));
    EXPECT_EQ(source.Name(), "Fake_1");
    EXPECT_EQ(source.PixelFormat(), "Mono8");
    const auto started = std::chrono::system_clock::now();
    const std::vector<Arrival> arrivals = Take(source, 2000ms);
    // 20 frames a second for 2 s, give or take a loaded machine's scheduling.
    EXPECT_GE(arrivals.size(), 25u);
    EXPECT_LE(arrivals.size(), 45u);
    ExpectCountsAddUp(source, arrivals);
    // A station that keeps up loses nothing; on a machine whose cores are all taken a frame may
    // still miss its buffer, and is counted.
    EXPECT_LE(source.LostFrames(), source.ReceivedFrames() / 10);
    EXPECT_EQ(source.IncompleteFrames(), 0u);
    EXPECT_EQ(source.Failure(), "");
    for (size_t i = 0; i < arrivals.size(); ++i) {
        const Arrival& arrival = arrivals[i];
        ASSERT_TRUE(arrival.picture) << arrival.source << ": " << arrival.error;
        EXPECT_EQ(arrival.error, "");
        EXPECT_EQ(arrival.picture->Width(), 512);
        EXPECT_EQ(arrival.picture->Height(), 512);
        EXPECT_EQ(arrival.source.rfind("camera Fake_1 frame ", 0), 0u) << arrival.source;
        EXPECT_GE(arrival.arrived, started - 1s);
        EXPECT_LE(arrival.arrived, std::chrono::system_clock::now());
        if (i > 0) {
            EXPECT_EQ(FramesAfter(FrameId(arrivals[i - 1].source), FrameId(arrival.source)), 1)
                << arrivals[i - 1].source << " then " << arrival.source;
            EXPECT_GE(arrival.arrived, arrivals[i - 1].arrived);
        }
    }
}

TEST(FakeCamera, AStationThatFallsBehindLosesCountedFrames) {
    CameraSettings settings = Fake(20);
    settings.queueDepth = 2;
    CameraSource source(settings);
    // Takes a picture every 250 ms of the 50 ms between frames.
    const std::vector<Arrival> arrivals = Take(source, 2000ms, 250ms);
    ExpectCountsAddUp(source, arrivals);
    EXPECT_GE(source.ReceivedFrames(), 25u);
    EXPECT_LE(arrivals.size(), 12u);
    EXPECT_GE(source.LostFrames(), source.ReceivedFrames() / 2);
    // Still in order, and the frames skipped between two pictures are among those counted lost.
    int64_t skipped = 0;
    for (size_t i = 1; i < arrivals.size(); ++i) {
        const int64_t after = FramesAfter(FrameId(arrivals[i - 1].source), FrameId(arrivals[i].source));
        EXPECT_GE(after, 1);
        skipped += after - 1;
    }
    EXPECT_GT(skipped, 0);
    EXPECT_LE(static_cast<uint64_t>(skipped), source.LostFrames());
}

TEST(FakeCamera, AHostThatCannotKeepUpCountsTheFramesItMissed) {
    // 1000 colour frames of 2048 x 2048 a second: many more than the source decodes, so the
    // fake camera finds no free buffer for most frames. Those never get an id; its stream
    // counts them.
    CameraSettings settings = Fake(1000);
    settings.pixelFormat = "BayerRG8";
    settings.region = CameraRegion{0, 0, 2048, 2048};
    CameraSource source(settings);
    EXPECT_EQ(source.Width(), 2048);
    const std::vector<Arrival> arrivals = Take(source, 1500ms);
    ExpectCountsAddUp(source, arrivals);
    // (A thread-sanitised build decodes a frame in a large part of a second.)
    ASSERT_GE(arrivals.size(), 1u);
    // How many the camera makes meanwhile depends on the machine's load; some are always lost.
    EXPECT_GT(source.LostFrames(), 0u);
    EXPECT_EQ(arrivals[0].picture->Width(), 2048);
    for (size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(FramesAfter(FrameId(arrivals[i - 1].source), FrameId(arrivals[i].source)), 1);
    std::printf("2048 x 2048 at 1000 frames/s for 1.5 s: received %llu, handed out %zu, lost %llu\n",
                static_cast<unsigned long long>(source.ReceivedFrames()), arrivals.size(),
                static_cast<unsigned long long>(source.LostFrames()));
}

class FakeCameraFormat : public ::testing::TestWithParam<const char*> {};

TEST_P(FakeCameraFormat, PicturesAreTheRawFramesDecoded) {
    const std::string format = GetParam();
    CameraSettings settings = Fake(20);
    settings.pixelFormat = format;
    CameraSource source(settings);
    EXPECT_EQ(source.PixelFormat(), format);
    std::vector<Arrival> arrivals;
    while (arrivals.size() < 4)
        if (std::optional<Arrival> arrival = source.Next()) arrivals.push_back(std::move(*arrival));
    source.Stop();

    const RawFormat raw = format == "Mono8"   ? RawFormat::Mono8
                          : format == "RGB8"  ? RawFormat::Rgb8
                          : format == "BayerRG8" ? RawFormat::BayerRG8
                                              : RawFormat::BayerGB8;
    FakeFrames frames(testing_camera::PixelFormatCode(format), source.Width(), source.Height());
    for (const Arrival& arrival : arrivals) {
        ASSERT_TRUE(arrival.picture) << arrival.error;
        const std::vector<uint8_t> bytes = frames.Raw(FrameId(arrival.source));
        const Bitmap24 expected = ExpectedPicture(raw, bytes, source.Width(), source.Height());
        ASSERT_EQ(arrival.picture->Width(), expected.Width());
        ASSERT_EQ(arrival.picture->Height(), expected.Height());
        int differing = 0;
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x)
                if (arrival.picture->Pixel(x, y) != expected.Pixel(x, y) && ++differing <= 3)
                    ADD_FAILURE() << arrival.source << " (" << x << ", " << y << ")";
        EXPECT_EQ(differing, 0) << arrival.source;
    }
    // The frames differ from one another, so a stale buffer would show.
    EXPECT_FALSE(*arrivals[0].picture == *arrivals[1].picture);
}

INSTANTIATE_TEST_SUITE_P(Formats, FakeCameraFormat, ::testing::Values("Mono8", "BayerRG8", "BayerGB8", "RGB8"));

TEST(FakeCamera, StopFromAnotherThreadEndsAWaitingNextAtOnce) {
    const int threadsBefore = testing_camera::ThreadCount();
    {
        // A frame a second: after the first, Next() waits.
        CameraSource source(Fake(1));
        ASSERT_TRUE(source.Next());
        auto waiting = std::async(std::launch::async, [&] { return source.Next(); });
        EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
        const auto stopped = std::chrono::steady_clock::now();
        std::thread([&] { source.Stop(); }).join();
        ASSERT_EQ(waiting.wait_for(1s), std::future_status::ready);
        EXPECT_FALSE(waiting.get());
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1s);
        EXPECT_FALSE(source.Next());
        source.Stop();  // again: nothing
        EXPECT_EQ(source.Failure(), "");
    }
    {
        // Destroyed while frames come, without a Stop().
        CameraSource source(Fake(50));
        ASSERT_TRUE(source.Next());
    }
    EXPECT_EQ(testing_camera::ThreadCount(), threadsBefore) << "a thread outlived its camera source";
}

TEST(FakeCamera, RefusesWhatItCannotDo) {
    const auto refusal = [](const CameraSettings& settings) {
        try {
            CameraSource source(settings);
        } catch (const CameraError& error) {
            return std::string(error.what());
        }
        return std::string("(opened)");
    };
    const auto contains = [](const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    };

    CameraSettings missing;
    missing.device = "Fake_9";
    std::string why = refusal(missing);
    EXPECT_TRUE(contains(why, "camera Fake_9: cannot be opened: ") && contains(why, "not found")) << why;

    CameraSettings mono16 = Fake();
    mono16.pixelFormat = "Mono16";
    why = refusal(mono16);
    EXPECT_TRUE(contains(why, "pixel format Mono16 cannot be turned into a 24-bit picture")) << why;

    CameraSettings noSuchFormat = Fake();
    noSuchFormat.pixelFormat = "YUV422_8";
    why = refusal(noSuchFormat);
    EXPECT_TRUE(contains(why, "has no pixel format YUV422_8") && contains(why, "BayerRG8")) << why;

    CameraSettings line1 = Fake();
    line1.trigger = TriggerMode::Hardware;
    line1.line = "Line1";
    why = refusal(line1);
    EXPECT_TRUE(contains(why, "has no trigger source Line1 (it offers Line0, Software)")) << why;

    CameraSettings tooFast = Fake(5000);
    why = refusal(tooFast);
    EXPECT_TRUE(contains(why, "not 5000")) << why;

    CameraSettings tooLarge = Fake();
    tooLarge.region = CameraRegion{100, 0, 2000, 64};
    why = refusal(tooLarge);
    EXPECT_TRUE(contains(why, "region 2000x64+100+0 does not fit its sensor of 2048x2048")) << why;

    CameraSettings noQueue = Fake();
    noQueue.queueDepth = 0;
    EXPECT_TRUE(contains(refusal(noQueue), "at least one picture"));

    // Its trigger features are there, but this fake camera does not heed them.
    CameraSettings line0 = Fake();
    line0.trigger = TriggerMode::Hardware;
    line0.line = "Line0";
    EXPECT_TRUE(contains(refusal(line0), "runs free whatever its trigger is set to")) << refusal(line0);
    CameraSettings software = Fake();
    software.trigger = TriggerMode::Software;
    EXPECT_TRUE(contains(refusal(software), "runs free whatever its trigger is set to")) << refusal(software);
}

TEST(FakeCamera, ListedOnTheFakeInterface) {
    const std::vector<CameraInfo> cameras = ListCameras({"Fake"});
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].id, "Fake_1");
    EXPECT_EQ(cameras[0].protocol, "Fake");
    EXPECT_THROW(ListCameras({"FireWire"}), Error);
}

}  // namespace
}  // namespace kensa
