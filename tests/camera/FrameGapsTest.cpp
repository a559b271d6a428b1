// Frames counted missing from the ids of those that arrived.
#include <gtest/gtest.h>

#include "camera/FrameGaps.h"

namespace kensa {
namespace {

TEST(FrameGaps, GapsAcrossTheGigEVisionWrap) {
    FrameGaps gaps;
    EXPECT_EQ(gaps.Arrived(65530), 0);
    EXPECT_EQ(gaps.Arrived(65531), 0);
    EXPECT_EQ(gaps.Arrived(65535), 3);  // 65532 ... 65534
    EXPECT_EQ(gaps.Arrived(1), 0);      // 0 is never used
    EXPECT_EQ(gaps.Arrived(4), 2);
    EXPECT_EQ(gaps.Arrived(65534), -1);  // late, from before the wrap
    EXPECT_EQ(gaps.Missing(), 4u);
    FrameGaps wrap;
    wrap.Arrived(65534);
    EXPECT_EQ(wrap.Arrived(2), 2);  // 65535 and 1
}

TEST(FrameGaps, LateFramesAreTakenOffOnce) {
    FrameGaps gaps;
    gaps.Arrived(100);
    EXPECT_EQ(gaps.Arrived(104), 3);  // 101 102 103
    EXPECT_EQ(gaps.Arrived(102), -1);
    EXPECT_EQ(gaps.Arrived(102), 0);  // a repeat is not taken off again
    EXPECT_EQ(gaps.Arrived(104), 0);
    EXPECT_EQ(gaps.Arrived(99), 0);   // never counted missing
    EXPECT_EQ(gaps.Missing(), 2u);
    EXPECT_EQ(gaps.Arrived(105), 0);
}

TEST(FrameGaps, CountingAgainIsNoLoss) {
    FrameGaps gaps;
    gaps.Arrived(30000);
    EXPECT_EQ(gaps.Arrived(1), 0);  // far behind: the camera counts from the start again
    EXPECT_EQ(gaps.Arrived(2), 0);
    EXPECT_EQ(gaps.Arrived(5), 2);
    EXPECT_EQ(gaps.Missing(), 2u);
}

TEST(FrameGaps, SixtyFourBitIds) {
    FrameGaps gaps;
    gaps.Arrived(0);  // USB3 Vision counts from 0
    EXPECT_EQ(gaps.Arrived(1), 0);
    EXPECT_EQ(gaps.Arrived(40), 38);
    FrameGaps beyond;
    beyond.Arrived(65534);
    EXPECT_EQ(beyond.Arrived(65535), 0);
    EXPECT_EQ(beyond.Arrived(65536), 0);  // no wrap beyond 16 bits
    EXPECT_EQ(beyond.Arrived(70000), 4463);
    EXPECT_EQ(beyond.Arrived(69999), -1);  // among the last kLateWindow missing
    EXPECT_EQ(beyond.Arrived(70001 + (uint64_t{1} << 21)), 0);  // a jump that is no loss
    EXPECT_EQ(beyond.Missing(), 4462u);
}

}  // namespace
}  // namespace kensa
