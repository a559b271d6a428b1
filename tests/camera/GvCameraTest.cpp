// The camera source on the fake GigE Vision camera (arv-fake-gv-camera-0.8, a process on
// 127.0.0.1 that each test starts and ends): frames over UDP with and without lost packets,
// software trigger, and a camera that goes away.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
using testing_camera::FakeGvCamera;
using testing_camera::FrameId;
using testing_camera::FramesAfter;
using testing_camera::OpenWhenReady;

CameraSettings OnLoopback(double rate = 20) {
    CameraSettings settings;
    settings.device = "127.0.0.1";
    settings.frameRate = rate;
    return settings;
}

std::vector<Arrival> TakeFor(CameraSource& source, std::chrono::milliseconds duration) {
    std::vector<Arrival> arrivals;
    std::thread stopper([&] {
        std::this_thread::sleep_for(duration);
        source.Stop();
    });
    while (std::optional<Arrival> arrival = source.Next()) arrivals.push_back(std::move(*arrival));
    stopper.join();
    return arrivals;
}

struct Tally {
    size_t pictures = 0;
    size_t incomplete = 0;
};

// Every arrival is a picture or an error, never both; returns how many of each.
Tally Check(const std::vector<Arrival>& arrivals) {
    Tally tally;
    for (const Arrival& arrival : arrivals) {
        EXPECT_EQ(arrival.source.rfind("camera 127.0.0.1 frame ", 0), 0u) << arrival.source;
        EXPECT_NE(arrival.picture.has_value(), !arrival.error.empty()) << arrival.source << ": " << arrival.error;
        if (arrival.picture) {
            EXPECT_EQ(arrival.picture->Width(), 512);
            EXPECT_EQ(arrival.picture->Height(), 512);
            ++tally.pictures;
        } else {
            EXPECT_EQ(arrival.error.rfind("incomplete frame: ", 0), 0u) << arrival.error;
            ++tally.incomplete;
        }
    }
    return tally;
}

void Report(const char* what, const CameraSource& source) {
    const CameraCounts counts = source.Counts();
    std::printf("%s: received %llu, handed out %llu (%llu incomplete), lost %llu\n", what,
                static_cast<unsigned long long>(counts.received), static_cast<unsigned long long>(counts.handedOut),
                static_cast<unsigned long long>(counts.incomplete), static_cast<unsigned long long>(counts.lost));
}

TEST(GvCamera, FramesOverLoopbackAreTheCamerasFrames) {
    FakeGvCamera camera;
    std::unique_ptr<CameraSource> source = OpenWhenReady(OnLoopback(20));
    EXPECT_EQ(source->Name(), "127.0.0.1");
    const std::vector<Arrival> arrivals = TakeFor(*source, 3000ms);
    Report("20 frames/s for 3 s", *source);
    EXPECT_EQ(source->ReceivedFrames(), arrivals.size() + source->LostFrames());
    EXPECT_EQ(source->Counts().incomplete, Check(arrivals).incomplete);
    EXPECT_GE(arrivals.size(), 40u);
    // Nothing is dropped on the loopback interface, but a loaded machine may be late to read a
    // packet now and then.
    EXPECT_LE(source->LostFrames() + source->IncompleteFrames(), source->ReceivedFrames() / 10);

    FakeFrames frames(testing_camera::PixelFormatCode("Mono8"), 512, 512);
    int compared = 0;
    for (size_t i = 0; i < arrivals.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(FramesAfter(FrameId(arrivals[i - 1].source), FrameId(arrivals[i].source)), 1);
        }
        if (!arrivals[i].picture || compared >= 5) continue;
        const Bitmap24 expected = ExpectedPicture(RawFormat::Mono8, frames.Raw(FrameId(arrivals[i].source)), 512, 512);
        EXPECT_TRUE(*arrivals[i].picture == expected) << arrivals[i].source;
        ++compared;
    }
    EXPECT_EQ(compared, 5);
}

TEST(GvCamera, LostPacketsMakeIncompleteFramesThatAreCounted) {
    // One stream packet in a thousand dropped; a 512 x 512 frame takes about 190 of them, so
    // about one frame in six misses a packet. Aravis is told not to ask for them again.
    FakeGvCamera camera(1);
    CameraSettings settings = OnLoopback(20);
    settings.packetResend = false;
    std::unique_ptr<CameraSource> source = OpenWhenReady(settings);
    const std::vector<Arrival> arrivals = TakeFor(*source, 3000ms);
    Report("20 frames/s for 3 s, 1 packet in 1000 dropped", *source);
    EXPECT_EQ(source->ReceivedFrames(), arrivals.size() + source->LostFrames());
    const Tally tally = Check(arrivals);
    EXPECT_EQ(source->IncompleteFrames(), tally.incomplete);
    EXPECT_GT(tally.incomplete, 0u);
    EXPECT_GT(tally.pictures, tally.incomplete);
}

TEST(GvCamera, SoftwareTriggerGivesExactlyTheTriggeredFrames) {
    FakeGvCamera camera;
    CameraSettings settings;
    settings.device = "127.0.0.1";
    settings.trigger = TriggerMode::Software;
    std::unique_ptr<CameraSource> source = OpenWhenReady(settings);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(source->ReceivedFrames(), 0u) << "frames without a trigger";

    std::vector<Arrival> arrivals;
    for (int i = 0; i < 5; ++i) {
        source->Trigger();
        std::optional<Arrival> arrival = source->Next();
        ASSERT_TRUE(arrival);
        arrivals.push_back(std::move(*arrival));
    }
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(source->ReceivedFrames(), 5u);
    EXPECT_EQ(source->Counts().queued, 0u);
    EXPECT_EQ(Check(arrivals).pictures, 5u);
    for (size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_EQ(FramesAfter(FrameId(arrivals[i - 1].source), FrameId(arrivals[i].source)), 1);
    source->Stop();
    EXPECT_EQ(source->LostFrames(), 0u);
    EXPECT_THROW(source->Trigger(), CameraError);

    // The camera stays under the source's control until the source is gone.
    try {
        CameraSource second(OnLoopback(20));
        ADD_FAILURE() << "a camera under control was opened again";
    } catch (const CameraError& error) {
        EXPECT_NE(std::string(error.what()).find("is in use"), std::string::npos) << error.what();
    }
    source.reset();
    // On a hardware line, no frame comes until the line says so, and software cannot trigger.
    settings.trigger = TriggerMode::Hardware;
    settings.line = "Line0";
    std::unique_ptr<CameraSource> onLine = OpenWhenReady(settings);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(onLine->ReceivedFrames(), 0u);
    EXPECT_THROW(onLine->Trigger(), CameraError);
}

TEST(GvCamera, ACameraThatGoesAwayEndsTheSource) {
    FakeGvCamera camera;
    std::unique_ptr<CameraSource> source = OpenWhenReady(OnLoopback(20));
    ASSERT_TRUE(source->Next());
    camera.Kill();
    const auto killed = std::chrono::steady_clock::now();
    while (source->Next()) {
    }
    const auto noticed = std::chrono::steady_clock::now() - killed;
    std::printf("the camera's loss noticed after %.1f s\n", std::chrono::duration<double>(noticed).count());
    EXPECT_LT(noticed, 10s);
    EXPECT_NE(source->Failure().find("lost"), std::string::npos) << source->Failure();
    EXPECT_EQ(source->ReceivedFrames(), source->Counts().handedOut + source->LostFrames());
    // Closing it waits for Aravis's goodbye to the camera, which no one answers.
    const auto closing = std::chrono::steady_clock::now();
    source.reset();
    std::printf("closed after %.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count());
}

}  // namespace
}  // namespace kensa
