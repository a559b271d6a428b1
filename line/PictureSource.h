#pragma once
// Where line mode's pictures come from: a watched folder or a camera. A source hands out each
// picture once, in the order it arrived, until it is stopped.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <kensa/Bitmap24.h>

namespace kensa {

struct Arrival {
    // The file's path, or the camera frame ("camera DEVICE frame N").
    std::string source;
    std::chrono::system_clock::time_point arrived;
    // A camera frame, already turned into the 24-bit picture the engine takes; empty for a
    // file, which the line reads itself.
    std::optional<Bitmap24> picture;
    // Why a frame that arrived cannot be inspected (incomplete, of a pixel format that cannot
    // be converted); empty when it can. Recorded as an ERROR row.
    std::string error;
};

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Waits for the next picture. Empty once Stop() was called (from any thread) or the source
    // has ended for good (a camera that is gone: Failure() says why).
    virtual std::optional<Arrival> Next() = 0;
    virtual void Stop() = 0;
    // Frames lost on the way (on the wire, or dropped because the line fell behind) so far:
    // counted, never silently skipped. 0 for a folder.
    virtual uint64_t LostFrames() const { return 0; }
    // Frames the source has received so far, inspected or lost. 0 for a folder.
    virtual uint64_t ReceivedFrames() const { return 0; }
    // Why the source ended by itself; empty when it was stopped or has not ended.
    virtual std::string Failure() const { return {}; }
};

}  // namespace kensa
