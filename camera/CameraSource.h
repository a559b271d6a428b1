#pragma once
// Line mode's pictures from a GenICam camera (GigE Vision or USB3 Vision) through Aravis 0.8.
// Aravis is not seen here: only kensa_camera links it.
//
// Which of Aravis's interfaces a camera is looked for on follows from its name:
//   Fake_1, Fake_2 ...  Aravis's in-process fake camera (the "Fake" interface): no camera
//                       and no network needed, for trying line mode out;
//   1.2.3.4             a GigE Vision camera at that address, asked directly;
//   anything else       GigE Vision and USB3 Vision. A name that is not found there is also
//                       tried as a host name (Aravis asks the name server) and looked for with
//                       a discovery broadcast on every network interface.
//
// How the frames are counted (each frame is counted once, so that after Stop()
//   ReceivedFrames() == the arrivals Next() handed out + LostFrames()
// holds exactly; while the source runs, the frames waiting in its queue are the difference):
//  - a frame whose buffer Aravis delivers complete is decoded and queued;
//  - a frame that Aravis delivers incomplete (missing packets, a timeout: any buffer status but
//    success) is queued all the same, without a picture and with Arrival::error saying so, so
//    that the record has an ERROR row for it; IncompleteFrames() counts them;
//  - a frame that finds the queue full (the station fell behind) is dropped and counted lost;
//  - a frame the camera numbered but that never came (a gap in the frame ids: all of its
//    packets lost, or no free buffer on the host) is counted received and lost; so, on the
//    Fake interface, whose camera numbers only the frames it fills, is each of its stream's
//    underruns (n_underruns). Aravis's other statistics are not added: on GigE Vision its
//    n_underruns counts packets rather than frames, and n_missing_frames overlaps the gaps;
//  - the frames still queued when the source is stopped are counted lost.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kensa/Errors.h>

#include "line/PictureSource.h"

namespace kensa {

// A camera that cannot be found, opened or set up, or that refuses a command. what() names the
// camera and gives the reason, Aravis's own message where it has one.
class CameraError : public Error {
public:
    CameraError(const std::string& camera, const std::string& reason)
        : Error("camera " + camera + ": " + reason), camera_(camera), reason_(reason) {}
    const std::string& camera() const { return camera_; }
    const std::string& reason() const { return reason_; }

private:
    std::string camera_;
    std::string reason_;
};

enum class TriggerMode {
    FreeRun,   // the camera takes frames at its own rate (frameRate, when given)
    Software,  // a frame for each CameraSource::Trigger()
    Hardware,  // a frame for each edge on CameraSettings::line
};

// A part of the sensor: `width` x `height` pixels from (x, y).
struct CameraRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const CameraRegion&) const = default;
};

struct CameraSettings {
    std::string device;  // Aravis's device id or a GigE Vision address; empty: the first camera
    TriggerMode trigger = TriggerMode::FreeRun;
    std::string line;    // Hardware: the camera's trigger source, e.g. "Line1"
    std::optional<double> frameRate;  // frames per second; empty: as the camera is set
    size_t queueDepth = 4;            // decoded pictures waiting for the station, at least 1
    std::string pixelFormat;          // set on the camera, e.g. "BayerRG8"; empty: as it is set
    std::optional<CameraRegion> region;  // set on the camera; empty: as it is set
    // GigE Vision only: whether Aravis asks the camera to send lost packets again; empty:
    // Aravis's default (it does).
    std::optional<bool> packetResend;
};

// Reads a camera's settings from a text: the device, then optionally "?" and key=value pairs
// joined by "&" (no escapes; keys in any order, each at most once):
//   trigger=free | software | LINE   a LINE (any other text, e.g. Line1) is a hardware trigger
//   rate=F                           frames per second, F > 0
//   queue=N                          queue depth, N >= 1
//   format=NAME                      pixel format to set, e.g. Mono8, BayerRG8
//   region=WxH or WxH+X+Y            part of the sensor, e.g. 640x480+16+8
//   resend=always | never            GigE Vision packet resend
// Examples: "Fake_1", "192.168.3.10?trigger=software", "?rate=20&queue=8" (the first camera).
// Throws Error naming the part it cannot read.
CameraSettings ParseCameraSettings(std::string_view text);
// The text ParseCameraSettings reads back into the same settings (defaults left out).
std::string CameraSettingsText(const CameraSettings& settings);

struct CameraInfo {
    std::string id;        // what CameraSettings::device takes
    std::string vendor;
    std::string model;
    std::string serial;
    std::string address;   // GigE Vision: the camera's IP address
    std::string protocol;  // "GigEVision", "USB3Vision" or "Fake"
};

// The cameras Aravis finds on `interfaces` ("GigEVision", "USB3Vision", "Fake"); empty:
// GigE Vision and USB3 Vision (the GigE Vision search broadcasts on every network interface).
// Throws Error for an interface Aravis does not have.
std::vector<CameraInfo> ListCameras(const std::vector<std::string>& interfaces = {});

// Counts taken together, consistent with one another at any moment:
// received == handedOut + queued + lost.
struct CameraCounts {
    uint64_t received = 0;    // ReceivedFrames()
    uint64_t handedOut = 0;   // arrivals Next() returned, incomplete ones included
    uint64_t queued = 0;      // waiting for Next()
    uint64_t lost = 0;        // LostFrames()
    uint64_t incomplete = 0;  // handed out or queued with Arrival::error for a bad buffer
};

class CameraSource final : public PictureSource {
public:
    // Opens the camera, applies the settings (pixel format, region, frame rate, trigger, in
    // that order) and starts acquisition. Throws CameraError when the camera is not found or
    // is controlled by another program, its pixel format cannot be turned into a 24-bit
    // picture, or a setting is not among the camera's own features (TriggerMode, TriggerSource
    // with the source asked for, TriggerSoftware, AcquisitionFrameRate) or is refused by it.
    // A trigger on the Fake interface is refused too: Aravis's in-process fake camera has the
    // features but runs free whatever they say (the fake GigE Vision camera heeds them).
    explicit CameraSource(const CameraSettings& settings);
    // Stops acquisition and closes the camera; no thread of this source or of Aravis's for it
    // is left running. Waits for Aravis to end its threads: on the Fake interface up to one
    // frame period, for a GigE Vision camera that is gone some 5 s (its goodbye times out).
    ~CameraSource() override;
    CameraSource(const CameraSource&) = delete;
    CameraSource& operator=(const CameraSource&) = delete;

    // The next frame, in the order they arrived: a picture, or an error for an incomplete frame
    // or one that cannot be converted. Source "camera DEVICE frame N" with Aravis's frame id;
    // arrived: the host's time when Aravis had the frame. Empty after Stop() or once the camera
    // is gone (Failure()).
    std::optional<Arrival> Next() override;
    // Ends acquisition; Next() returns empty at once in every thread. From any thread (not a
    // signal handler); calling it again does nothing. The camera stays open, and a GigE Vision
    // camera under this source's control, until the source is destroyed.
    void Stop() override;
    uint64_t LostFrames() const override;
    uint64_t ReceivedFrames() const override;
    // Set when the camera was lost (its connection dropped).
    std::string Failure() const override;

    // Software trigger: asks the camera for one frame (its TriggerSoftware command). Throws
    // CameraError when the source is not in software trigger mode, is stopped, or the camera
    // refuses.
    void Trigger();

    CameraCounts Counts() const;
    uint64_t IncompleteFrames() const { return Counts().incomplete; }
    // The camera's name in sources and messages: the device asked for, or vendor-model-serial.
    const std::string& Name() const;
    // The size and pixel format of the frames, as the camera was set up.
    int Width() const;
    int Height() const;
    std::string PixelFormat() const;

    class State;

private:
    void Open(const CameraSettings& settings);

    std::shared_ptr<State> state_;
};

}  // namespace kensa
