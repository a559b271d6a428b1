#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/Parallel.h"

namespace kensa {
namespace {

struct LoopCase {
    int32_t count;
    int32_t threads;
    int32_t chunk;
};

class ParallelForTest : public ::testing::TestWithParam<LoopCase> {};

// Each index exactly once, whatever the split: the search relies on it for every loop.
TEST_P(ParallelForTest, VisitsEveryIndexOnce) {
    const LoopCase c = GetParam();
    std::vector<std::atomic<int32_t>> visits(static_cast<size_t>(c.count));
    ParallelFor(c.count, c.threads, c.chunk, [&](int32_t i) { visits[static_cast<size_t>(i)].fetch_add(1); });
    for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(visits[static_cast<size_t>(i)].load(), 1) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(Splits, ParallelForTest,
                         ::testing::Values(LoopCase{0, 2, 1}, LoopCase{1, 4, 1}, LoopCase{7, 2, 7},
                                           LoopCase{8, 2, 7}, LoopCase{1000, 2, 1}, LoopCase{1000, 4, 3},
                                           LoopCase{999, 3, 64}, LoopCase{50, 16, 1}));

TEST(ParallelFor, RunsOnAtMostTheThreadsAskedFor) {
    constexpr int32_t kThreads = 3;
    for (int round = 0; round < 50; ++round) {
        std::mutex mutex;
        std::set<std::thread::id> seen;
        ParallelFor(400, kThreads, 1, [&](int32_t) {
            const std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
        });
        ASSERT_LE(seen.size(), static_cast<size_t>(kThreads));
    }
}

// Loops follow one another as the search's do, most of them short: every one is complete when
// the call returns, and what the helpers wrote is there for the caller.
TEST(ParallelFor, BackToBackLoopsAreCompleteOnReturn) {
    constexpr int32_t kCount = 64;
    std::vector<int32_t> values(kCount);
    for (int32_t round = 1; round <= 3000; ++round) {
        ParallelFor(kCount, 2 + round % 3, 1 + round % 5, [&](int32_t i) { values[static_cast<size_t>(i)] = round + i; });
        for (int32_t i = 0; i < kCount; ++i) ASSERT_EQ(values[static_cast<size_t>(i)], round + i) << "round " << round;
    }
}

TEST(ParallelFor, LoopInsideALoopRunsWhole) {
    constexpr int32_t kOuter = 40;
    constexpr int32_t kInner = 30;
    std::vector<std::atomic<int32_t>> visits(kOuter * kInner);
    ParallelFor(kOuter, 2, 1, [&](int32_t i) {
        ParallelFor(kInner, 2, 1, [&](int32_t j) { visits[static_cast<size_t>(i * kInner + j)].fetch_add(1); });
    });
    for (const std::atomic<int32_t>& v : visits) EXPECT_EQ(v.load(), 1);
}

// Engines on different threads share their loops at the same time without waiting for each
// other's helpers; each thread's loops stay its own.
TEST(ParallelFor, LoopsFromSeveralThreadsAtOnce) {
    constexpr int32_t kCount = 500;
    constexpr int kCallers = 3;
    std::vector<std::vector<int32_t>> sums(kCallers, std::vector<int32_t>(kCount));
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t)
        callers.emplace_back([&sums, t] {
            for (int round = 0; round < 200; ++round)
                ParallelFor(kCount, 2, 4, [&](int32_t i) { sums[static_cast<size_t>(t)][static_cast<size_t>(i)] += i + t; });
        });
    for (std::thread& caller : callers) caller.join();
    for (int t = 0; t < kCallers; ++t)
        for (int32_t i = 0; i < kCount; ++i) ASSERT_EQ(sums[static_cast<size_t>(t)][static_cast<size_t>(i)], 200 * (i + t));
}

}  // namespace
}  // namespace kensa
