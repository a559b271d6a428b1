/*
 * Supports the camera tests with reference data and child processes. A gtest global environment
 * enters a network namespace with only loopback when unshare allows it. FakeFrames makes a frame
 * again by its id on a private Aravis fake camera set to the same format and size, and
 * ExpectedPicture decodes those bytes independently so tests can compare them with what
 * CameraSource hands out; FrameId and FramesAfter read the ids in source strings and order them.
 * FakeGvCamera runs the fake GigE Vision camera as a child that OpenWhenReady waits for, and
 * ThreadCount lets tests check that no thread outlives a source.
 */
#include "CameraTesting.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <thread>

// The spawned camera inherits this process's environment through it.
extern char** environ;

namespace kensa::testing_camera {

namespace {

// The camera tests run in a network namespace of their own when they may (as root): only its
// loopback interface exists there, so nothing Aravis sends (a discovery broadcast, a name
// lookup) can leave the machine, and the fake GigE Vision camera's port is theirs alone. The
// tests themselves only ever address 127.0.0.1 and the in-process fake camera, so where the
// namespace cannot be had they run as they are.
class LoopbackOnly : public ::testing::Environment {
public:
    void SetUp() override {
        // unshare needs privileges; failing here is not an error, the tests simply stay in the
        // current namespace.
        if (unshare(CLONE_NEWNET) != 0) {
            std::printf("camera tests: no network namespace of their own (%s); they address 127.0.0.1 only\n",
                        strerror(errno));
            return;
        }
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq request{};
        std::snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
        // A new namespace's loopback starts down. The flags are read first, then the comma
        // expression adds UP and RUNNING and writes them back; short-circuiting skips the write
        // when the socket or the read failed.
        const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                        (request.ifr_flags |= IFF_UP | IFF_RUNNING, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
        if (fd >= 0) close(fd);
        // Inside the namespace the old interfaces are gone, so a loopback that stays down leaves
        // nothing to fall back to.
        if (!up) throw std::runtime_error(std::string("cannot bring the namespace's loopback up: ") + strerror(errno));
        std::printf("camera tests: in a network namespace of their own, loopback only\n");
    }
};

::testing::Environment* const kLoopbackOnly = ::testing::AddGlobalTestEnvironment(new LoopbackOnly);

enum Colour { kRed, kGreen, kBlue };

Colour ColourAt(RawFormat format, int x, int y) {
    // The top-left 2 x 2 cell as the format's name spells it, row by row.
    const char* cell = format == RawFormat::BayerRG8   ? "RGGB"
                       : format == RawFormat::BayerGR8 ? "GRBG"
                       : format == RawFormat::BayerBG8 ? "BGGR"
                                                       : "GBRG";
    // Index (y % 2) * 2 + x % 2 picks the cell letter: for BayerGR8, (1, 0) is index 1, 'R'. Any
    // format not named falls to GBRG.
    const char c = cell[(y % 2) * 2 + (x % 2)];
    return c == 'R' ? kRed : c == 'G' ? kGreen : kBlue;
}

// Reflects without repeating the edge pixel, and holds only one step outside: with size 4, -1
// becomes 1 and 4 becomes 2.
int Mirror(int i, int size) { return i < 0 ? -i : i >= size ? 2 * size - 2 - i : i; }

}  // namespace

FakeFrames::FakeFrames(uint32_t pixelFormat, int width, int height) {
    camera_ = arv_fake_camera_new("reference");
    arv_fake_camera_write_register(camera_, ARV_FAKE_CAMERA_REGISTER_PIXEL_FORMAT, pixelFormat);
    arv_fake_camera_write_register(camera_, ARV_FAKE_CAMERA_REGISTER_WIDTH, static_cast<guint32>(width));
    arv_fake_camera_write_register(camera_, ARV_FAKE_CAMERA_REGISTER_HEIGHT, static_cast<guint32>(height));
    // The buffer is sized from the payload after the format, width and height are set, so this
    // order is needed.
    buffer_ = arv_buffer_new_allocate(arv_fake_camera_get_payload(camera_));
}

FakeFrames::~FakeFrames() {
    g_object_unref(buffer_);
    g_object_unref(camera_);
}

std::vector<uint8_t> FakeFrames::Raw(uint64_t id) {
    // Each fill makes the next frame, so an id already passed comes round again only after the ids
    // wrap; after 70000 fills it gives up with an error.
    for (int tries = 0; tries < 70000; ++tries) {
        guint32 packetSize = 0;
        arv_fake_camera_fill_buffer(camera_, buffer_, &packetSize);
        if (arv_buffer_get_frame_id(buffer_) == id) {
            size_t size = 0;
            const auto* data = static_cast<const uint8_t*>(arv_buffer_get_image_data(buffer_, &size));
            // Copied out, because the next fill overwrites the one buffer.
            return std::vector<uint8_t>(data, data + size);
        }
    }
    throw std::runtime_error("the fake camera never made frame " + std::to_string(id));
}

uint32_t PixelFormatCode(const std::string& name) {
    if (name == "Mono8") return ARV_PIXEL_FORMAT_MONO_8;
    if (name == "RGB8") return ARV_PIXEL_FORMAT_RGB_8_PACKED;
    if (name == "BayerRG8") return ARV_PIXEL_FORMAT_BAYER_RG_8;
    if (name == "BayerGR8") return ARV_PIXEL_FORMAT_BAYER_GR_8;
    if (name == "BayerBG8") return ARV_PIXEL_FORMAT_BAYER_BG_8;
    if (name == "BayerGB8") return ARV_PIXEL_FORMAT_BAYER_GB_8;
    throw std::runtime_error("no code for pixel format " + name);
}

Bitmap24 ExpectedPicture(RawFormat format, const std::vector<uint8_t>& raw, int width, int height) {
    Bitmap24 picture(width, height);
    // Mono8 and Bayer frames are one byte a pixel, row after row with no padding.
    const auto at = [&](int x, int y) { return static_cast<int>(raw[static_cast<size_t>(y) * width + x]); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb pixel;
            if (format == RawFormat::Mono8) {
                const auto v = static_cast<uint8_t>(at(x, y));
                pixel = Rgb{v, v, v};
            } else if (format == RawFormat::Rgb8) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 3;
                // RGB8 stores red, green, blue; Rgb takes blue first.
                pixel = Rgb{raw[i + 2], raw[i + 1], raw[i]};
            } else {
                std::array<int, 3> sum{}, count{};
                const Colour own = ColourAt(format, x, y);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // The mirrored pixel stands in for the one outside, with its colour.
                        const int colour = ColourAt(format, x + dx + 2, y + dy + 2);
                        if (colour == own) continue;
                        sum[colour] += at(Mirror(x + dx, width), Mirror(y + dy, height));
                        ++count[colour];
                    }
                // The pixel's own colour comes from itself alone; its neighbours of that colour
                // were skipped above.
                sum[own] = at(x, y);
                count[own] = 1;
                std::array<uint8_t, 3> value{};
                for (int c = 0; c < 3; ++c)
                    value[c] = static_cast<uint8_t>((2 * sum[c] + count[c]) / (2 * count[c]));
                pixel = Rgb{value[kBlue], value[kGreen], value[kRed]};
            }
            picture.SetPixel(x, y, pixel);
        }
    return picture;
}

int64_t FramesAfter(uint64_t from, uint64_t to) {
    // Ids run 1 to 65535 and skip 0, so the cycle is 65535 long. From 65535 to 1: (1 - 65535 +
    // 65535) % 65535 = 1. From 5 to 3: 65533, past half the cycle, so -2.
    if (from >= 1 && from <= 65535 && to >= 1 && to <= 65535) {
        const int64_t forward = (static_cast<int64_t>(to) - static_cast<int64_t>(from) + 65535) % 65535;
        return forward < 32768 ? forward : forward - 65535;
    }
    // Ids outside that range are compared as plain numbers.
    return static_cast<int64_t>(to) - static_cast<int64_t>(from);
}

uint64_t FrameId(const std::string& source) {
    const size_t at = source.rfind(" frame ");
    if (at == std::string::npos) throw std::runtime_error("no frame id in \"" + source + "\"");
    // Seven is the length of " frame ": "camera Fake_1 frame 42" gives 42. Text with no number
    // after it makes stoull throw.
    return std::stoull(source.substr(at + 7));
}

FakeGvCamera::FakeGvCamera(int lossPerThousand) {
    std::vector<std::string> args{KENSA_FAKE_GV_CAMERA, "-i", "127.0.0.1"};
    if (lossPerThousand > 0) {
        args.push_back("-r");
        args.push_back(std::to_string(lossPerThousand));
    }
    std::vector<char*> argv;
    // argv points into the strings of `args`, which must outlive the spawn call.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // posix_spawn takes the path as given and does not search PATH.
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        throw std::runtime_error(std::string("cannot start ") + KENSA_FAKE_GV_CAMERA);
    }
}

FakeGvCamera::~FakeGvCamera() { Kill(); }

void FakeGvCamera::Kill() {
    // A pid of 0 or less means nothing is running, so a second Kill, or the destructor after Kill,
    // does nothing.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Polls every 10 ms rather than blocking, so a child that ignores SIGTERM is killed after 2 s
    // and then reaped. A waitpid error also ends the loop.
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

std::unique_ptr<CameraSource> OpenWhenReady(const CameraSettings& settings, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        try {
            return std::make_unique<CameraSource>(settings);
        } catch (const CameraError&) {
            // Only CameraError is retried; once the deadline has passed the last one is rethrown,
            // and any other exception goes straight to the caller.
            if (std::chrono::steady_clock::now() > deadline) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

int ThreadCount() {
    int count = 0;
    // Each thread has one entry in /proc/self/task besides "." and ".."; if the folder cannot be
    // opened the count is 0.
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

}  // namespace kensa::testing_camera
