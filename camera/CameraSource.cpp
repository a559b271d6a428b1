/*
 * Opens one camera through Aravis, sets its pixel format, region, frame rate, trigger and
 * continuous acquisition, then streams its frames. A decoding thread pops Aravis's buffers, turns
 * each frame into a 24-bit picture or an error text, and queues it as an Arrival while fewer than
 * the queue depth are waiting; it also keeps the received, lost and incomplete counts. The station
 * takes arrivals with Next, which blocks until one is queued, the source is stopped or the camera
 * is lost. Stop discards what is queued and ends acquisition, and the destructor also closes the
 * stream and the camera. State sits behind a shared_ptr so that Aravis's heartbeat thread can
 * reach it through a weak pointer, and each of its fields is guarded by the mutex it is grouped
 * under.
 */
#include "camera/CameraSource.h"

#include <arpa/inet.h>
#include <arv.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "camera/FrameGaps.h"
#include "camera/RawPictures.h"

namespace kensa {

namespace {

// Aravis's list of devices and its interface switches are the process's own: one caller at a
// time.
std::mutex& AravisSystemMutex() {
    // A function-local static is built on first use, and that first use is itself thread-safe, so
    // ListCameras and any number of constructors may race to it.
    static std::mutex mutex;
    return mutex;
}

// Searched when the device name is neither a Fake_ name nor an IPv4 address, including an empty
// name, and by ListCameras when it is given no list.
const std::vector<std::string> kDefaultInterfaces{"GigEVision", "USB3Vision"};

std::vector<std::string> AravisInterfaces() {
    std::vector<std::string> ids;
    for (unsigned i = 0; i < arv_get_n_interfaces(); ++i) ids.emplace_back(arv_get_interface_id(i));
    return ids;
}

// Leaves exactly `wanted` of Aravis's interfaces enabled. Caller holds AravisSystemMutex().
void UseInterfaces(const std::vector<std::string>& wanted) {
    // Every wanted name is checked before any switch changes, so an unknown name throws with
    // Aravis's interfaces left as they were.
    const std::vector<std::string> all = AravisInterfaces();
    for (const std::string& id : wanted)
        if (std::find(all.begin(), all.end(), id) == all.end()) {
            std::string known;
            for (const std::string& name : all) known += (known.empty() ? "" : ", ") + name;
            throw Error("Aravis has no camera interface \"" + id + "\" (it has " + known + ")");
        }
    // Every interface not wanted is switched off, so the following arv_camera_new or device-list
    // update searches only the wanted ones.
    for (const std::string& id : all) {
        if (std::find(wanted.begin(), wanted.end(), id) != wanted.end())
            arv_enable_interface(id.c_str());
        else
            arv_disable_interface(id.c_str());
    }
}

bool IsIpv4Address(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// Where a camera of this name is looked for (see the header).
std::vector<std::string> InterfacesFor(const std::string& device) {
    // "Fake_1" is looked for on the Fake interface only; any other name starting otherwise falls
    // through to the two tests below.
    if (device.rfind("Fake_", 0) == 0) return {"Fake"};
    if (IsIpv4Address(device)) return {"GigEVision"};
    return kDefaultInterfaces;
}

// The message of `error`, which is cleared.
std::string Take(GError*& error) {
    // g_clear_error frees the error and sets it back to null, which the lambdas in Open rely on:
    // each Aravis call there expects `error` to be null when it starts.
    std::string message = error != nullptr && error->message != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// "A, B, C" from a list Aravis allocated (the list is freed, not its strings).
std::string JoinAndFree(const char** names, guint count) {
    std::string text;
    for (guint i = 0; i < count; ++i) text += (i > 0 ? ", " : "") + Text(names[i]);
    // A null list with a count of 0 gives "none", since g_free ignores null.
    g_free(names);
    return text.empty() ? "none" : text;
}

std::string StatusText(ArvBufferStatus status) {
    switch (status) {
    case ARV_BUFFER_STATUS_CLEARED: return "the buffer was cleared";
    case ARV_BUFFER_STATUS_TIMEOUT: return "timed out before all of its packets came";
    case ARV_BUFFER_STATUS_MISSING_PACKETS: return "packets are missing";
    case ARV_BUFFER_STATUS_WRONG_PACKET_ID: return "a packet had a wrong id";
    case ARV_BUFFER_STATUS_SIZE_MISMATCH: return "the frame did not fit its buffer";
    case ARV_BUFFER_STATUS_FILLING: return "the frame was still being filled";
    case ARV_BUFFER_STATUS_ABORTED: return "the acquisition was aborted";
    // Success never reaches this switch: Handle calls it only for a status other than
    // ARV_BUFFER_STATUS_SUCCESS.
    default: return "unknown buffer status " + std::to_string(static_cast<int>(status));
    }
}

std::string Hex(uint32_t value) {
    char text[16];
    // Lowercase with no leading zeros, e.g. 255 gives "0xff"; 16 characters hold any 32-bit value,
    // so the error code is not needed.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, 16);
    (void)ec;
    return "0x" + std::string(text, end);
}

// The shortest text that reads back as `value`.
std::string Number(double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    // to_chars fails only when the text does not fit; to_string then gives six decimals instead.
    return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

// Aravis's buffers: enough to ride out a short stall of the decoding thread at a few hundred
// frames per second; the decoded pictures are copies, so each buffer goes back at once.
constexpr int kStreamBuffers = 8;
// How long the decoding thread waits for a buffer before it looks whether it should stop.
constexpr guint64 kPollMicroseconds = 20000;

}  // namespace

class CameraSource::State {
public:
    // Close sets each pointer to null as it frees it, so this second call after the destructor's
    // finds nothing left to do.
    ~State() { Close(); }

    // Called on Aravis's heartbeat thread when the camera stops answering.
    void Lose(const std::string& why) {
        {
            std::lock_guard lock(mutex);
            // Only the first reason is kept. `ended` makes Next stop waiting, but Next still hands
            // out what is queued before it returns nothing.
            if (failure.empty()) failure = why;
            ended = true;
        }
        ready.notify_all();
    }

    void Run();
    void Handle(ArvBuffer* buffer);
    void PollUnderruns();
    // Ends the decoding thread and the camera's acquisition.
    void EndAcquisition();
    // And closes the stream and the camera, whose threads end.
    void Close();

    // Set up by the constructor, then read only.
    std::string name;
    int width = 0;
    int height = 0;
    std::string formatName;
    bool softwareTrigger = false;
    bool fakeInterface = false;
    // Replaced by Open with the settings' queue depth before the decoding thread starts.
    size_t depth = 4;

    // The control channel (Trigger and the shutdown), one thread at a time.
    std::mutex controlMutex;
    ArvCamera* camera = nullptr;
    ArvStream* stream = nullptr;
    gulong controlLostHandler = 0;
    // Makes the stop command run at most once, however many times EndAcquisition is called.
    bool acquisitionEnded = false;

    std::thread worker;
    // Read by the decoding thread without a lock; the release store in EndAcquisition pairs with
    // the acquire load in Run.
    std::atomic<bool> stopRequested{false};
    // Keeps EndAcquisition and Close, which Stop, the destructor and the constructor's failure
    // path all call, from joining the worker or freeing the stream twice at once.
    std::mutex teardownMutex;

    // The decoding thread's own.
    FrameGaps gaps;
    // The stream's underrun total at the last poll, so that only its increase is counted.
    uint64_t underrunsSeen = 0;

    // Shared between the decoding thread, Aravis's heartbeat thread and the station.
    mutable std::mutex mutex;
    std::condition_variable ready;
    std::deque<Arrival> queue;
    bool stopped = false;
    bool ended = false;
    std::string failure;
    // received counts each frame the camera numbered, whether delivered, dropped or missing. lost
    // counts the missing ones, those with no room, and those Stop discarded. incomplete counts
    // queued arrivals that carry an error.
    uint64_t received = 0;
    uint64_t handedOut = 0;
    uint64_t lost = 0;
    uint64_t incomplete = 0;
};

namespace {

// What the control-lost handler is given: the source's state, behind a mutex of its own, so that
// the handoff to Aravis's heartbeat thread does not rest on GLib's locks alone (which
// ThreadSanitizer does not see).
struct ControlLostRelay {
    std::mutex mutex;
    // A weak pointer, so the handler neither keeps the state alive nor reaches state that has been
    // destroyed.
    std::weak_ptr<CameraSource::State> state;
};

void OnControlLost(ArvDevice*, gpointer data) {
    auto* relay = static_cast<ControlLostRelay*>(data);
    std::shared_ptr<CameraSource::State> state;
    {
        std::lock_guard lock(relay->mutex);
        // Promoted under the relay's mutex, so the state lives until Lose returns even if the
        // source is destroyed meanwhile.
        state = relay->state.lock();
    }
    if (state) state->Lose("the connection to the camera was lost");
}

// GLib's destroy notify for the handler, run when it is disconnected in Close or when the device
// goes away.
void ForgetRelay(gpointer data, GClosure*) { delete static_cast<ControlLostRelay*>(data); }

std::chrono::system_clock::time_point ArrivalTime(ArvBuffer* buffer) {
    const auto now = std::chrono::system_clock::now();
    // Aravis notes the host's wall-clock time when the frame began; anything else (0, a clock
    // of another epoch) is not used.
    const guint64 ns = arv_buffer_get_system_timestamp(buffer);
    const auto noted = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(ns)));
    // The camera's time is used only when it is not zero, not in the future and under a minute
    // old: a stamp 90 s old, or one ahead of the clock, gives the time of the pop instead.
    if (ns != 0 && noted <= now && now - noted < std::chrono::seconds(60)) return noted;
    return now;
}

}  // namespace

void CameraSource::State::Run() {
    // Each pop waits at most kPollMicroseconds, so after stopRequested is set the join in
    // EndAcquisition waits about one poll plus one Handle.
    while (!stopRequested.load(std::memory_order_acquire)) {
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, kPollMicroseconds);
        // Polled even when no buffer came, since a frame with no buffer ever arrives only as an
        // underrun.
        if (fakeInterface) PollUnderruns();
        if (buffer == nullptr) continue;
        Handle(buffer);
        // Handed straight back to the stream: the arrival holds its own decoded copy.
        arv_stream_push_buffer(stream, buffer);
    }
}

// The Fake interface's camera does not number the frames it had no buffer for: its stream
// counts them as underruns instead.
void CameraSource::State::PollUnderruns() {
    guint64 completed = 0, failures = 0, underruns = 0;
    arv_stream_get_statistics(stream, &completed, &failures, &underruns);
    // Only a rise is counted; a total that stays the same or falls adds nothing.
    if (underruns <= underrunsSeen) return;
    const uint64_t missed = underruns - underrunsSeen;
    underrunsSeen = underruns;
    std::lock_guard lock(mutex);
    received += missed;
    lost += missed;
}

void CameraSource::State::Handle(ArvBuffer* buffer) {
    const ArvBufferStatus status = arv_buffer_get_status(buffer);
    const uint64_t id = arv_buffer_get_frame_id(buffer);
    // Whatever this returns is added both to received and to lost below. A negative value takes
    // back an earlier count: with 2, received rises by 3 and lost by 2.
    const int64_t missing = gaps.Arrived(id);

    bool room = false;
    {
        std::lock_guard lock(mutex);
        // Room is checked under the lock, but the decoding below runs outside it, so Next is not
        // held up while a frame is decoded.
        room = !stopped && queue.size() < depth;
    }
    // Only this thread adds to the queue: room found here is still there after the decoding.
    Arrival arrival;
    // With no room the frame is not decoded at all and is counted lost below.
    if (room) {
        arrival.source = "camera " + name + " frame " + std::to_string(id);
        arrival.arrived = ArrivalTime(buffer);
        const ArvBufferPayloadType payload = arv_buffer_get_payload_type(buffer);
        if (status != ARV_BUFFER_STATUS_SUCCESS) {
            arrival.error = "incomplete frame: " + StatusText(status);
        } else if (payload != ARV_BUFFER_PAYLOAD_TYPE_IMAGE && payload != ARV_BUFFER_PAYLOAD_TYPE_EXTENDED_CHUNK_DATA) {
            arrival.error = "the frame holds no picture (payload type " + std::to_string(static_cast<int>(payload)) + ")";
        } else {
            const uint32_t code = arv_buffer_get_image_pixel_format(buffer);
            const std::optional<RawFormat> format = RawFormatFromCode(code);
            if (!format) {
                arrival.error = "pixel format " + Hex(code) + " cannot be turned into a 24-bit picture (Kensa takes " + RawFormatNames() + ")";
            } else {
                size_t size = 0;
                const auto* data = static_cast<const uint8_t*>(arv_buffer_get_image_data(buffer, &size));
                gint xPadding = 0, yPadding = 0;
                arv_buffer_get_image_padding(buffer, &xPadding, &yPadding);
                const int frameWidth = arv_buffer_get_image_width(buffer);
                const int frameHeight = arv_buffer_get_image_height(buffer);
                // Row length in bytes is width times bytes per pixel plus the x padding, with
                // negatives taken as 0: 640 pixels at 1 byte with no padding give 640.
                const size_t stride = static_cast<size_t>(std::max(frameWidth, 0)) * RawBytesPerPixel(*format) +
                                      static_cast<size_t>(std::max(xPadding, 0));
                try {
                    // A frame that cannot be decoded still reaches the queue, with the decoder's
                    // message as its error.
                    arrival.picture = DecodeRaw(*format, data, size, frameWidth, frameHeight, stride);
                } catch (const Error& error) {
                    arrival.error = error.what();
                }
            }
        }
    }

    {
        std::lock_guard lock(mutex);
        // A frame counted missing that comes late after all was counted received already.
        received = received + 1 + missing;
        lost = lost + missing;
        // Stopped is checked again because Stop may have run during the decoding; the frame is
        // then counted lost rather than queued.
        if (room && !stopped) {
            if (!arrival.error.empty()) ++incomplete;
            queue.push_back(std::move(arrival));
        } else {
            ++lost;
        }
    }
    // Wakes one Next only when a frame may have been queued.
    if (room) ready.notify_one();
}

void CameraSource::State::EndAcquisition() {
    std::lock_guard teardown(teardownMutex);
    // The flag must be set before the join, or Run would never leave its loop.
    stopRequested.store(true, std::memory_order_release);
    // joinable is false if the worker never started or was already joined, so a repeat call passes
    // here.
    if (worker.joinable()) worker.join();
    // Taken only after the join, so Trigger cannot send a command while acquisition is being
    // stopped.
    std::lock_guard control(controlMutex);
    if (camera == nullptr || acquisitionEnded) return;
    acquisitionEnded = true;
    bool gone = false;
    {
        std::lock_guard lock(mutex);
        gone = ended;
    }
    // A camera that is gone cannot be told to stop (each command would only time out); its
    // stream ends all the same.
    if (!gone && stream != nullptr) {
        GError* error = nullptr;
        arv_camera_stop_acquisition(camera, &error);
        g_clear_error(&error);
    }
}

void CameraSource::State::Close() {
    // Acquisition ends and the worker is joined first, so no thread still pops from the stream
    // when it is freed.
    EndAcquisition();
    std::lock_guard teardown(teardownMutex);
    std::lock_guard control(controlMutex);
    if (stream != nullptr) {
        // Ends the stream's own thread (the Fake interface's sleeps until its next frame is
        // due) and frees its buffers.
        g_object_unref(stream);
        stream = nullptr;
    }
    if (camera == nullptr) return;
    if (controlLostHandler != 0) {
        // Disconnecting also runs ForgetRelay, which deletes the relay; it must happen while the
        // camera, and so its device, still exists.
        g_signal_handler_disconnect(arv_camera_get_device(camera), controlLostHandler);
        controlLostHandler = 0;
    }
    // Closes the device, which ends its heartbeat thread.
    g_object_unref(camera);
    camera = nullptr;
}

// state_ exists before Open runs, so Open can give the relay a weak pointer to it.
CameraSource::CameraSource(const CameraSettings& settings) : state_(std::make_shared<State>()) {
    try {
        Open(settings);
    } catch (...) {
        // Here, not in ~State: the camera's heartbeat thread may hold the state for a moment,
        // and must not be the one that closes the camera.
        state_->Close();
        // The original exception goes on to the caller once the camera is closed.
        throw;
    }
}

void CameraSource::Open(const CameraSettings& settings) {
    State& state = *state_;
    const std::string asked = settings.device.empty() ? "(the first camera)" : settings.device;
    // These checks run before anything is asked of Aravis, so bad settings fail without opening a
    // camera.
    if (settings.queueDepth < 1) throw CameraError(asked, "the queue must hold at least one picture");
    if (settings.frameRate && !(std::isfinite(*settings.frameRate) && *settings.frameRate > 0))
        throw CameraError(asked, "a frame rate must be a positive number of frames per second");
    if (settings.trigger == TriggerMode::Hardware && settings.line.empty())
        throw CameraError(asked, "a hardware trigger needs the camera's trigger line (e.g. Line1)");
    state.depth = settings.queueDepth;
    state.softwareTrigger = settings.trigger == TriggerMode::Software;

    GError* error = nullptr;
    {
        std::lock_guard lock(AravisSystemMutex());
        const std::vector<std::string> interfaces = InterfacesFor(settings.device);
        // Decided from the name alone here; with no name it is decided again from the device that
        // was opened.
        state.fakeInterface = interfaces == std::vector<std::string>{"Fake"};
        UseInterfaces(interfaces);
        // A null device id opens the first camera found on the enabled interfaces.
        state.camera = arv_camera_new(settings.device.empty() ? nullptr : settings.device.c_str(), &error);
    }
    if (state.camera == nullptr) throw CameraError(asked, "cannot be opened: " + Take(error));
    ArvCamera* camera = state.camera;
    if (settings.device.empty()) {
        const std::string vendor = Text(arv_camera_get_vendor_name(camera, nullptr));
        const std::string model = Text(arv_camera_get_model_name(camera, nullptr));
        const std::string serial = Text(arv_camera_get_device_serial_number(camera, nullptr));
        // With no name given, the source is named vendor-model-serial.
        state.name = vendor + "-" + model + "-" + serial;
        state.fakeInterface = ARV_IS_FAKE_DEVICE(arv_camera_get_device(camera));
    } else {
        state.name = settings.device;
    }
    const std::string& name = state.name;
    // Aravis opens a GigE Vision camera that another program controls all the same, and each
    // setting then times out.
    ArvDevice* device = arv_camera_get_device(camera);
    if (ARV_IS_GV_DEVICE(device) && !arv_gv_device_is_controller(ARV_GV_DEVICE(device)))
        throw CameraError(name, "is in use: another program (or another camera source) has control of it");
    const auto check = [&](const std::string& what) {
        // Each setting below is followed by a check, which throws with Aravis's message and clears
        // the error.
        if (error != nullptr) throw CameraError(name, what + ": " + Take(error));
    };
    const auto available = [&](const char* feature) {
        // A failed lookup is taken as the feature being absent, and its error is cleared so the
        // next call starts from null.
        const bool yes = arv_camera_is_feature_available(camera, feature, &error);
        g_clear_error(&error);
        return yes;
    };
    const auto hasEntry = [&](const char* feature, const std::string& entry) {
        const bool yes = arv_camera_is_enumeration_entry_available(camera, feature, entry.c_str(), &error);
        g_clear_error(&error);
        return yes;
    };

    // Pixel format.
    if (!settings.pixelFormat.empty()) {
        // Checked before setting, so the message can list what the camera offers.
        if (!hasEntry("PixelFormat", settings.pixelFormat)) {
            guint count = 0;
            const char** formats = arv_camera_dup_available_pixel_formats_as_strings(camera, &count, &error);
            g_clear_error(&error);
            throw CameraError(name, "has no pixel format " + settings.pixelFormat + " (it offers " +
                                        JoinAndFree(formats, count) + ")");
        }
        arv_camera_set_pixel_format_from_string(camera, settings.pixelFormat.c_str(), &error);
        check("cannot set pixel format " + settings.pixelFormat);
    }
    // Read back whether or not it was set, so a camera left at a format the decoder cannot take is
    // refused at open, not on each frame.
    const uint32_t code = arv_camera_get_pixel_format(camera, &error);
    check("cannot read the pixel format");
    state.formatName = Text(arv_camera_get_pixel_format_as_string(camera, &error));
    check("cannot read the pixel format");
    if (!RawFormatFromCode(code))
        throw CameraError(name, "pixel format " + state.formatName + " cannot be turned into a 24-bit picture (Kensa takes " +
                                    RawFormatNames() + ")");

    // Region.
    if (settings.region) {
        const CameraRegion& wanted = *settings.region;
        gint sensorWidth = 0, sensorHeight = 0;
        arv_camera_get_sensor_size(camera, &sensorWidth, &sensorHeight, &error);
        check("cannot read the sensor's size");
        const auto text = [](const CameraRegion& r) {
            return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                   std::to_string(r.y);
        };
        const std::string sensor = std::to_string(sensorWidth) + "x" + std::to_string(sensorHeight);
        // Sums are taken in 64 bits so they cannot overflow: x 100 with width 1900 on a 1920-wide
        // sensor gives 2000 and throws.
        if (int64_t{wanted.x} + wanted.width > sensorWidth || int64_t{wanted.y} + wanted.height > sensorHeight)
            throw CameraError(name, "region " + text(wanted) + " does not fit its sensor of " + sensor);
        arv_camera_set_region(camera, wanted.x, wanted.y, wanted.width, wanted.height, &error);
        check("cannot set the region");
        CameraRegion set;
        arv_camera_get_region(camera, &set.x, &set.y, &set.width, &set.height, &error);
        check("cannot read the region");
        // The camera may round a region to its own steps; reading it back turns such a change into
        // an error instead of a picture of another size.
        if (!(set == wanted))
            throw CameraError(name, "set region " + text(set) + " when asked for " + text(wanted) +
                                        " (its sensor is " + sensor + ")");
    }

    // Frame rate (Aravis turns the frame start trigger off while it sets it: the trigger
    // comes after).
    if (settings.frameRate) {
        if (!arv_camera_is_frame_rate_available(camera, &error)) {
            g_clear_error(&error);
            throw CameraError(name, "has no AcquisitionFrameRate feature: its frame rate cannot be set");
        }
        double low = 0, high = 0;
        arv_camera_get_frame_rate_bounds(camera, &low, &high, &error);
        check("cannot read the frame rate's bounds");
        // Checked here so the message gives the camera's bounds.
        if (*settings.frameRate < low || *settings.frameRate > high)
            throw CameraError(name, "takes frame rates from " + Number(low) + " to " + Number(high) +
                                        " per second, not " + Number(*settings.frameRate));
        arv_camera_set_frame_rate(camera, *settings.frameRate, &error);
        check("cannot set the frame rate");
    }

    // Trigger.
    const auto sources = [&] {
        guint count = 0;
        const char** names = arv_camera_dup_available_trigger_sources(camera, &count, &error);
        g_clear_error(&error);
        return JoinAndFree(names, count);
    };
    if (settings.trigger == TriggerMode::FreeRun) {
        // A camera with no TriggerMode feature is taken as running free already.
        if (available("TriggerMode")) {
            arv_camera_clear_triggers(camera, &error);
            check("cannot turn its triggers off");
        }
    } else {
        const std::string source = settings.trigger == TriggerMode::Software ? "Software" : settings.line;
        if (!available("TriggerMode") || !available("TriggerSource"))
            throw CameraError(name, "has no TriggerMode and TriggerSource features: it cannot be triggered");
        if (!hasEntry("TriggerSource", source))
            throw CameraError(name, "has no trigger source " + source + " (it offers " + sources() + ")");
        if (settings.trigger == TriggerMode::Software && !available("TriggerSoftware"))
            throw CameraError(name, "has no TriggerSoftware command: it cannot be triggered by software");
        // The Fake interface's camera is refused for either trigger mode, after its features were
        // checked.
        if (state.fakeInterface)
            throw CameraError(name, "runs free whatever its trigger is set to (Aravis's in-process fake camera); "
                                    "the fake GigE Vision camera (arv-fake-gv-camera-0.8 -i 127.0.0.1, device "
                                    "127.0.0.1) can be triggered");
        arv_camera_set_trigger(camera, source.c_str(), &error);
        check("cannot set its trigger to " + source);
    }

    if (available("AcquisitionMode")) {
        // Continuous mode is set only where the feature exists; cameras without it keep their own
        // mode.
        arv_camera_set_acquisition_mode(camera, ARV_ACQUISITION_MODE_CONTINUOUS, &error);
        check("cannot set continuous acquisition");
    }
    gint x = 0, y = 0;
    // Read after every setting, so Width and Height give the size the camera actually sends.
    arv_camera_get_region(camera, &x, &y, &state.width, &state.height, &error);
    check("cannot read the picture's size");
    // The payload size gives each stream buffer its size.
    const guint payload = arv_camera_get_payload(camera, &error);
    check("cannot read the frame's size (PayloadSize)");

    state.stream = arv_camera_create_stream(camera, nullptr, nullptr, &error);
    if (state.stream == nullptr) throw CameraError(name, "cannot open a stream: " + Take(error));
    // Packet resend is a GigE Vision stream property; on other streams the setting is ignored.
    if (settings.packetResend && ARV_IS_GV_STREAM(state.stream))
        g_object_set(state.stream, "packet-resend",
                     *settings.packetResend ? ARV_GV_STREAM_PACKET_RESEND_ALWAYS : ARV_GV_STREAM_PACKET_RESEND_NEVER,
                     nullptr);
    for (int i = 0; i < kStreamBuffers; ++i) arv_stream_push_buffer(state.stream, arv_buffer_new_allocate(payload));

    // Owned by the signal connection from here on: ForgetRelay deletes it.
    auto* relay = new ControlLostRelay;
    {
        std::lock_guard lock(relay->mutex);
        relay->state = state_;
    }
    state.controlLostHandler = g_signal_connect_data(arv_camera_get_device(camera), "control-lost",
                                                     G_CALLBACK(OnControlLost), relay, ForgetRelay, GConnectFlags(0));

    // Started before acquisition, so the first frames already have a reader. It holds `state` by
    // reference, which stays valid because every path that ends the source joins the worker first.
    state.worker = std::thread([&state] { state.Run(); });
    {
        std::lock_guard control(state.controlMutex);
        // Under controlMutex, so a Trigger from another thread cannot interleave with the start.
        arv_camera_start_acquisition(camera, &error);
    }
    // On failure the constructor's catch calls Close, which also joins the worker started above.
    check("cannot start acquisition");
}

CameraSource::~CameraSource() {
    // Stop first, so waiters in Next return and queued frames are counted lost before the camera
    // closes.
    Stop();
    state_->Close();
}

std::optional<Arrival> CameraSource::Next() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    state.ready.wait(lock, [&] { return state.stopped || state.ended || !state.queue.empty(); });
    // After Stop this returns nothing; after the camera is lost it still hands out what is queued,
    // then nothing.
    if (state.stopped || state.queue.empty()) return std::nullopt;
    Arrival arrival = std::move(state.queue.front());
    state.queue.pop_front();
    ++state.handedOut;
    return arrival;
}

void CameraSource::Stop() {
    State& state = *state_;
    {
        std::lock_guard lock(state.mutex);
        if (!state.stopped) {
            state.stopped = true;
            // Discarded arrivals count as lost.
            state.lost += state.queue.size();
            state.queue.clear();
        }
    }
    // Wakes every waiting Next so that it returns nothing.
    state.ready.notify_all();
    state.EndAcquisition();
}

// Both take all the counts under one lock and return one of them.
uint64_t CameraSource::LostFrames() const { return Counts().lost; }
uint64_t CameraSource::ReceivedFrames() const { return Counts().received; }

std::string CameraSource::Failure() const {
    std::lock_guard lock(state_->mutex);
    return state_->failure;
}

CameraCounts CameraSource::Counts() const {
    std::lock_guard lock(state_->mutex);
    CameraCounts counts;
    counts.received = state_->received;
    counts.handedOut = state_->handedOut;
    counts.queued = state_->queue.size();
    counts.lost = state_->lost;
    counts.incomplete = state_->incomplete;
    return counts;
}

void CameraSource::Trigger() {
    State& state = *state_;
    if (!state.softwareTrigger) throw CameraError(state.name, "is not in software trigger mode");
    std::lock_guard control(state.controlMutex);
    // Checked under controlMutex: once EndAcquisition has set stopRequested, every later trigger
    // is refused.
    if (state.camera == nullptr || state.stopRequested.load()) throw CameraError(state.name, "is stopped");
    GError* error = nullptr;
    arv_camera_software_trigger(state.camera, &error);
    if (error != nullptr) throw CameraError(state.name, "refused the software trigger: " + Take(error));
}

// These fields are set only during construction, so they are read without a lock.
const std::string& CameraSource::Name() const { return state_->name; }
int CameraSource::Width() const { return state_->width; }
int CameraSource::Height() const { return state_->height; }
std::string CameraSource::PixelFormat() const { return state_->formatName; }

std::vector<CameraInfo> ListCameras(const std::vector<std::string>& interfaces) {
    std::lock_guard lock(AravisSystemMutex());
    // An empty list searches the default interfaces. The switches stay as set here; each later
    // open sets them again for its own device.
    UseInterfaces(interfaces.empty() ? kDefaultInterfaces : interfaces);
    arv_update_device_list();
    std::vector<CameraInfo> cameras;
    for (unsigned i = 0; i < arv_get_n_devices(); ++i) {
        CameraInfo info;
        info.id = Text(arv_get_device_id(i));
        info.vendor = Text(arv_get_device_vendor(i));
        info.model = Text(arv_get_device_model(i));
        info.serial = Text(arv_get_device_serial_nbr(i));
        info.address = Text(arv_get_device_address(i));
        info.protocol = Text(arv_get_device_protocol(i));
        cameras.push_back(std::move(info));
    }
    return cameras;
}

}  // namespace kensa
