#pragma once
// Frames a camera numbered but never delivered, told from the ids of the frames that did
// arrive. A GigE Vision camera numbers its frames 1 ... 65535 and then 1 again (0 is never
// used); a USB3 Vision camera counts from 0 with 64 bits. Both are handled: ids that are both
// within 1 ... 65535 are compared around that cycle, any others as plain numbers.
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_set>

namespace kensa {

class FrameGaps {
public:
    // A frame that arrives more than this many frames after one numbered above it is not told
    // from a camera that started counting again.
    static constexpr uint64_t kLateWindow = 1024;

    // Notes the id of a frame that arrived; returns the change in the number of frames missing:
    //  k > 0  the k frames numbered between the highest id so far and this one never came;
    //  -1     it comes late (after a frame numbered above it) and had been counted missing;
    //  0      the next frame, a repeated id, or a camera that started counting again (a jump
    //         back by more than kLateWindow, or forward by more than 2^20 with 64-bit ids).
    int64_t Arrived(uint64_t id);
    // Frames counted missing so far (late arrivals taken off).
    uint64_t Missing() const { return missing_; }

private:
    void NoteMissing(uint64_t id);

    std::optional<uint64_t> highest_;
    uint64_t missing_ = 0;
    // The ids counted missing most recently, at most kLateWindow of them, oldest first.
    std::deque<uint64_t> recent_;
    std::unordered_set<uint64_t> outstanding_;
};

}  // namespace kensa
