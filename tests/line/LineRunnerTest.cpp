// The line's stages on threads: pictures read side by side but recorded and published in the
// order they arrived, each once; a stage that fails stops the line with the rows before it kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RecordFiles.h"
#include "line/LineRunner.h"
#include "line/SequencedQueue.h"

namespace kensa::testing {
namespace {

// Hands out `count` arrivals named 0, 1, 2, ..., then ends.
class CountingSource : public PictureSource {
public:
    explicit CountingSource(int count) : count_(count) {}
    std::optional<Arrival> Next() override {
        if (stopped_ || next_ >= count_) return std::nullopt;
        Arrival arrival;
        arrival.source = std::to_string(next_++);
        return arrival;
    }
    void Stop() override { stopped_ = true; }

private:
    const int count_;
    int next_ = 0;
    std::atomic<bool> stopped_{false};
};

// Reads take longer or shorter by the picture, so that the reading threads finish out of order.
std::chrono::microseconds ReadingTime(const std::string& source) {
    return std::chrono::microseconds((std::stoi(source) * 7919) % 5 * 400);
}

struct Published {
    std::mutex mutex;
    std::vector<std::string> sources;
};

LineSteps StepsInto(Published& published, int failingRead = -1) {
    LineSteps steps;
    steps.prepare = [failingRead](Arrival arrival) {
        if (std::stoi(arrival.source) == failingRead) {
            // Long enough for the other reading threads to get ahead and wait for room.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            throw std::runtime_error("the reader broke");
        }
        std::this_thread::sleep_for(ReadingTime(arrival.source));
        return PreparedPicture{std::move(arrival), std::nullopt, "no picture in this test"};
    };
    steps.inspect = [](PreparedPicture prepared) {
        InspectedPicture inspected;
        inspected.row = Row(prepared.arrival.source, "ERROR");
        return inspected;
    };
    steps.finish = [](InspectedPicture& picture) { picture.row.line = "line of " + picture.row.source; };
    steps.publish = [&published](const InspectedPicture& picture, int64_t) {
        std::lock_guard lock(published.mutex);
        published.sources.push_back(picture.row.source);
    };
    return steps;
}

std::vector<std::string> Numbers(int count) {
    std::vector<std::string> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(std::to_string(i));
    return numbers;
}

// Runs a line of `pictures` arrivals into the record `database`; what it published.
std::vector<std::string> RunLine(const std::string& database, int pictures, LineSettings settings) {
    CountingSource source(pictures);
    InspectionRecord record(database);
    Published published;
    LineRunner runner(source, record, StepsInto(published), settings);
    runner.Run();
    EXPECT_EQ(runner.Recorded(), published.sources.size());
    return published.sources;
}

LineSettings ReadingOn(size_t threads) {
    LineSettings settings;
    settings.readingThreads = threads;
    return settings;
}

using LineRunnerTest = ScratchFolder;

TEST_F(LineRunnerTest, RecordsAndPublishesEveryPictureOnceInTheOrderItArrived) {
    for (const size_t readers : {size_t{1}, size_t{3}, size_t{8}}) {
        SCOPED_TRACE(readers);
        const std::string database = File("record-" + std::to_string(readers) + ".sqlite");
        constexpr int kPictures = 60;
        EXPECT_EQ(RunLine(database, kPictures, ReadingOn(readers)), Numbers(kPictures));
        const Table rows = Query(database, "SELECT source, line FROM inspections ORDER BY id");
        ASSERT_EQ(rows.size(), size_t{kPictures});
        for (int i = 0; i < kPictures; ++i) {
            EXPECT_EQ(rows[i][0], std::to_string(i));
            EXPECT_EQ(rows[i][1], "line of " + std::to_string(i));
        }
    }
}

TEST_F(LineRunnerTest, StopsAfterMaxPicturesWithEveryReadingThread) {
    LineSettings settings = ReadingOn(4);
    settings.maxPictures = 17;
    EXPECT_EQ(RunLine(File("record.sqlite"), 100, settings), Numbers(17));
}

// Every picture before the broken read is recorded, in order, and none after it, although the
// other reading threads had read further and were waiting for room.
TEST_F(LineRunnerTest, AFailingReadStopsTheLineWithThePicturesBeforeItRecorded) {
    CountingSource source(50);
    InspectionRecord record(File("record.sqlite"));
    Published published;
    LineRunner runner(source, record, StepsInto(published, 20), ReadingOn(3));
    EXPECT_THROW(runner.Run(), std::runtime_error);
    EXPECT_EQ(published.sources, Numbers(20));
    EXPECT_EQ(Query(File("record.sqlite"), "SELECT count(*) FROM inspections")[0][0], "20");
}

TEST(ReadingThreads, GrowWithThePictureUpToHalfTheCores) {
    EXPECT_EQ(ReadingThreadsFor({640, 480}, 16), 2u);
    EXPECT_EQ(ReadingThreadsFor({320, 240}, 16), 1u);
    EXPECT_EQ(ReadingThreadsFor({1280, 960}, 16), 8u);
    EXPECT_EQ(ReadingThreadsFor({4000, 3000}, 16), 8u);
    EXPECT_EQ(ReadingThreadsFor({640, 480}, 2), 1u);
    EXPECT_EQ(ReadingThreadsFor({640, 480}, 1), 1u);
    EXPECT_EQ(ReadingThreadsFor({0, 0}, 16), 1u);
    EXPECT_EQ(ReadingThreadsFor({8192, 8192}, 64), 2u);  // 1 GiB of pictures in hand at most
    EXPECT_EQ(ReadingThreadsFor({4000, 3000}, 64), 14u);
}

TEST(SequencedQueue, HandsOutInOrderAndHoldsAProducerThatIsTooFarAhead) {
    SequencedQueue<int> queue(2);
    std::atomic<bool> thirdPushed{false};
    std::thread ahead([&] {
        EXPECT_TRUE(queue.Push(3, 30));  // waits until items 0 and 1 are taken
        thirdPushed = true;
    });
    EXPECT_TRUE(queue.Push(1, 10));
    EXPECT_TRUE(queue.Push(0, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(thirdPushed);
    EXPECT_EQ(queue.Pop(), 0);
    EXPECT_EQ(queue.Pop(), 10);
    EXPECT_TRUE(queue.Push(2, 20));
    ahead.join();
    EXPECT_TRUE(thirdPushed);
    EXPECT_EQ(queue.Pop(), 20);
    queue.Close();
    EXPECT_EQ(queue.Pop(), 30);  // what follows in order is still handed out
    EXPECT_EQ(queue.Pop(), std::nullopt);
    EXPECT_FALSE(queue.Push(4, 40));
}

// A producer that fails on item 1: item 0 is still handed out, item 2 (already in) is not, a
// producer of a later item that waits for room is refused at once, and the consumer stops at
// the gap.
TEST(SequencedQueue, EndingAtAFailedItemHandsOutThoseBeforeAndRefusesThoseAfter) {
    SequencedQueue<int> queue(3);
    std::thread later([&] { EXPECT_FALSE(queue.Push(4, 40)); });
    EXPECT_TRUE(queue.Push(0, 0));
    EXPECT_TRUE(queue.Push(2, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.EndAt(1);
    later.join();
    EXPECT_FALSE(queue.Push(1, 10));
    EXPECT_EQ(queue.Pop(), 0);
    EXPECT_EQ(queue.Pop(), std::nullopt);
}

TEST(SequencedQueue, ClosingWakesAWaitingProducerAndConsumer) {
    SequencedQueue<int> queue(1);
    std::thread producer([&] { EXPECT_FALSE(queue.Push(5, 50)); });
    std::thread consumer([&] { EXPECT_EQ(queue.Pop(), std::nullopt); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Close();
    producer.join();
    consumer.join();
}

}  // namespace
}  // namespace kensa::testing
