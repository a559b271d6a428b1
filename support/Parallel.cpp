#include "support/Parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kensa::detail {

namespace {

// How long a waiting thread keeps looking before it sleeps: long enough to bridge the short
// serial steps between the search's loops on an idle machine (a wake-up from sleep costs more
// than that), short enough that on a busy machine it gives its core back long before the
// scheduler would take it.
constexpr auto kSpinTime = std::chrono::microseconds(50);
constexpr int kChecksPerClockRead = 64;

void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Whether ready() came true within the spin time.
template <typename Ready>
bool SpinUntil(const Ready& ready) {
    const auto deadline = std::chrono::steady_clock::now() + kSpinTime;
    for (;;) {
        for (int i = 0; i < kChecksPerClockRead; ++i) {
            if (ready()) return true;
            PauseBriefly();
        }
        if (std::chrono::steady_clock::now() >= deadline) return ready();
    }
}

// Set on a thread while it works on a shared loop: a loop started from there runs alone.
thread_local bool insideSharedLoop = false;

// The helpers of one calling thread. The calling thread publishes a loop and works on it; a
// helper that wakes in time takes a seat and works on it too. When the chunks run out the
// caller closes the seats and waits only for the helpers that took one.
class HelperTeam {
public:
    HelperTeam() = default;
    HelperTeam(const HelperTeam&) = delete;
    HelperTeam& operator=(const HelperTeam&) = delete;
    ~HelperTeam();

    void Run(int32_t count, int32_t threads, int32_t chunk, const void* body, ChunkRunner run);

private:
    int32_t EnsureHelpers(int32_t wanted);
    void HelperLoop(uint32_t seen);
    bool WaitForLoop(uint32_t seen);
    void JoinLoop();
    void RunChunks();
    void WakeSleepingHelpers();
    void WaitForSeatedHelpers();

    // The loop being shared; written by the caller only while no helper holds a seat.
    const void* body_ = nullptr;
    ChunkRunner run_ = nullptr;
    int32_t count_ = 0;
    int32_t chunk_ = 1;
    std::atomic<int32_t> next_{0};

    std::atomic<uint32_t> generation_{0};  // loops published so far
    std::atomic<int32_t> seats_{0};        // helpers that may still join the current loop
    std::atomic<int32_t> working_{0};      // helpers between trying for a seat and leaving
    std::atomic<int32_t> sleepers_{0};
    std::atomic<bool> callerAsleep_{false};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable helperWake_;
    std::condition_variable callerWake_;
    std::vector<std::thread> helpers_;
};

HelperTeam::~HelperTeam() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        generation_.fetch_add(1);
    }
    helperWake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

// Starts helpers up to `wanted`; returns how many there are (fewer if the system has no more
// threads to give, in which case the loop runs on fewer threads, with the same results).
int32_t HelperTeam::EnsureHelpers(int32_t wanted) {
    try {
        while (static_cast<int32_t>(helpers_.size()) < wanted)
            helpers_.emplace_back(&HelperTeam::HelperLoop, this, generation_.load());
    } catch (const std::system_error&) {
    }
    return static_cast<int32_t>(helpers_.size());
}

void HelperTeam::Run(int32_t count, int32_t threads, int32_t chunk, const void* body, ChunkRunner run) {
    const int32_t helpers = std::min(threads - 1, EnsureHelpers(threads - 1));
    body_ = body;
    run_ = run;
    count_ = count;
    chunk_ = chunk;
    next_.store(0, std::memory_order_relaxed);
    seats_.store(helpers, std::memory_order_release);
    generation_.fetch_add(1);
    WakeSleepingHelpers();

    insideSharedLoop = true;
    RunChunks();
    insideSharedLoop = false;

    seats_.store(0);
    WaitForSeatedHelpers();
}

void HelperTeam::RunChunks() {
    for (;;) {
        const int32_t first = next_.fetch_add(chunk_, std::memory_order_relaxed);
        if (first >= count_) return;
        run_(body_, first, std::min(count_, first + chunk_));
    }
}

void HelperTeam::WakeSleepingHelpers() {
    // A helper counts itself as a sleeper under the mutex before it looks at the generation one
    // last time; taking the mutex here means it is either waiting or sees the new loop.
    if (sleepers_.load() == 0) return;
    { const std::lock_guard lock(mutex_); }
    helperWake_.notify_all();
}

void HelperTeam::WaitForSeatedHelpers() {
    // Sequentially consistent with the closing of the seats: a helper that took a seat before
    // they closed is seen working.
    if (SpinUntil([this] { return working_.load() == 0; })) return;
    std::unique_lock lock(mutex_);
    callerAsleep_.store(true);
    callerWake_.wait(lock, [this] { return working_.load() == 0; });
    callerAsleep_.store(false);
}

// Whether a loop newer than `seen` was published (false: the team is stopping). A helper may
// read the generation for `seen` only after the team began to stop (it woke for the last loop
// late, after the caller had left it), so stopping ends the wait as well as a new generation.
bool HelperTeam::WaitForLoop(uint32_t seen) {
    const auto published = [&] {
        return generation_.load(std::memory_order_acquire) != seen || stopping_.load();
    };
    if (!SpinUntil(published)) {
        std::unique_lock lock(mutex_);
        sleepers_.fetch_add(1);
        helperWake_.wait(lock, published);
        sleepers_.fetch_sub(1);
    }
    return !stopping_.load();
}

void HelperTeam::JoinLoop() {
    if (seats_.load(std::memory_order_relaxed) <= 0) return;
    // Counted as working before taking a seat, so that a caller that closes the seats after
    // this one was taken waits for it.
    working_.fetch_add(1);
    int32_t seats = seats_.load();
    bool seated = false;
    while (seats > 0 && !(seated = seats_.compare_exchange_weak(seats, seats - 1))) {
    }
    if (seated) RunChunks();
    if (working_.fetch_sub(1) == 1 && callerAsleep_.load()) {
        { const std::lock_guard lock(mutex_); }
        callerWake_.notify_one();
    }
}

void HelperTeam::HelperLoop(uint32_t seen) {
    insideSharedLoop = true;
    while (WaitForLoop(seen)) {
        seen = generation_.load(std::memory_order_acquire);
        JoinLoop();
    }
}

}  // namespace

void ShareLoop(int32_t count, int32_t threads, int32_t chunk, const void* body, ChunkRunner run) {
    if (insideSharedLoop) {
        for (int32_t first = 0; first < count; first += chunk) run(body, first, std::min(count, first + chunk));
        return;
    }
    // Each calling thread has helpers of its own, so engines on different threads never wait
    // for one another.
    thread_local HelperTeam team;
    team.Run(count, threads, chunk, body, run);
}

}  // namespace kensa::detail
