#include "camera/FrameGaps.h"

namespace kensa {

namespace {

constexpr uint64_t kCycle = 65535;  // ids 1 ... 65535
constexpr uint64_t kLongJump = uint64_t{1} << 20;

bool InCycle(uint64_t id) { return id >= 1 && id <= kCycle; }

// The id `n` frames after `id`.
uint64_t Advance(uint64_t id, uint64_t n, bool cyclic) { return cyclic ? (id - 1 + n) % kCycle + 1 : id + n; }

}  // namespace

void FrameGaps::NoteMissing(uint64_t id) {
    if (outstanding_.insert(id).second) recent_.push_back(id);
    while (recent_.size() > kLateWindow) {
        outstanding_.erase(recent_.front());
        recent_.pop_front();
    }
}

int64_t FrameGaps::Arrived(uint64_t id) {
    if (!highest_) {
        highest_ = id;
        return 0;
    }
    const uint64_t highest = *highest_;
    const bool cyclic = InCycle(id) && InCycle(highest);
    // How far ahead of the highest id this one is, and how far behind it.
    uint64_t ahead = 0;
    uint64_t behind = 0;
    if (cyclic) {
        const uint64_t forward = (id + kCycle - highest) % kCycle;
        if (forward == 0) return 0;  // the same id again
        if (forward < kCycle / 2)
            ahead = forward;
        else
            behind = kCycle - forward;
    } else if (id > highest) {
        ahead = id - highest;
        if (ahead > kLongJump) {
            highest_ = id;
            return 0;
        }
    } else if (id < highest) {
        behind = highest - id;
    } else {
        return 0;
    }

    if (ahead > 0) {
        // Only the last kLateWindow of a long run of missing frames can still be recognised
        // when they come late; all of them are counted.
        const uint64_t skipped = ahead - 1;
        const uint64_t unnoted = skipped > kLateWindow ? skipped - kLateWindow : 0;
        for (uint64_t n = unnoted + 1; n <= skipped; ++n) NoteMissing(Advance(highest, n, cyclic));
        highest_ = id;
        missing_ += skipped;
        return static_cast<int64_t>(skipped);
    }
    if (behind > kLateWindow) {  // the camera counts from the start again
        highest_ = id;
        recent_.clear();
        outstanding_.clear();
        return 0;
    }
    if (outstanding_.erase(id) == 0) return 0;  // an id already seen
    for (auto it = recent_.begin(); it != recent_.end(); ++it)
        if (*it == id) {
            recent_.erase(it);
            break;
        }
    --missing_;
    return -1;
}

}  // namespace kensa
