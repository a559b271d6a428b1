#pragma once
// What the camera tests share: the raw frames Aravis's fake camera makes, a demosaicing of
// their own to compare with, and the fake GigE Vision camera as a process on 127.0.0.1.
#include <arv.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <kensa/Bitmap24.h>

#include "camera/CameraSource.h"
#include "camera/RawPictures.h"

namespace kensa::testing_camera {

// The raw frames Aravis's fake camera makes: a camera of its own, set like the one the source
// opened, fills a buffer for each frame id in turn. Its pattern depends on the frame id, the
// pixel format and the size only, so frame N here is frame N there.
class FakeFrames {
public:
    FakeFrames(uint32_t pixelFormat, int width, int height);
    ~FakeFrames();
    FakeFrames(const FakeFrames&) = delete;
    FakeFrames& operator=(const FakeFrames&) = delete;
    // The bytes of frame `id` (ids only go forward: 65401 ... 65535, 1, 2 ...).
    std::vector<uint8_t> Raw(uint64_t id);

private:
    ArvFakeCamera* camera_ = nullptr;
    ArvBuffer* buffer_ = nullptr;
};

// The pixel format code of a GenICam name the tests use.
uint32_t PixelFormatCode(const std::string& name);

// The 24-bit picture of a packed raw frame, computed directly from what the pixels mean rather
// than as the library does it: Mono8 grey, RGB8 swapped; a Bayer pixel's missing colours are
// the rounded mean of the pixels of that colour among its 3 x 3 neighbours, the mosaic
// mirrored at its border.
Bitmap24 ExpectedPicture(RawFormat format, const std::vector<uint8_t>& raw, int width, int height);

// How many frames after `from` frame `to` is, counting ids 1 ... 65535 round.
int64_t FramesAfter(uint64_t from, uint64_t to);

// Aravis's frame id in "camera DEVICE frame N".
uint64_t FrameId(const std::string& source);

// arv-fake-gv-camera-0.8 on 127.0.0.1, started by the constructor and ended (SIGTERM, then
// SIGKILL after 2 s) by Kill() or the destructor. `lossPerThousand` > 0: it drops that many
// of every thousand stream packets.
class FakeGvCamera {
public:
    explicit FakeGvCamera(int lossPerThousand = 0);
    ~FakeGvCamera();
    FakeGvCamera(const FakeGvCamera&) = delete;
    FakeGvCamera& operator=(const FakeGvCamera&) = delete;
    void Kill();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Opens `settings` again and again until the camera answers (the fake GigE Vision camera takes
// a moment to listen), for at most `patience`.
std::unique_ptr<CameraSource> OpenWhenReady(const CameraSettings& settings,
                                            std::chrono::milliseconds patience = std::chrono::seconds(5));

// Threads of this process.
int ThreadCount();

}  // namespace kensa::testing_camera
