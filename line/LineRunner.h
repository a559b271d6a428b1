#pragma once
// Line mode's three stages, each on a thread of its own so that they overlap: reading and
// converting the next picture, inspecting the current one, and recording the one before
// (its row committed, then its line published, then its NG picture saved). The record and the
// NG pictures stay off the inspection's path; the order of the rows is the order of arrival.
#include <cstdint>
#include <exception>
#include <functional>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include <kensa/Bitmap24.h>

#include "line/InspectionRecord.h"
#include "line/PictureSource.h"

namespace kensa {

// A picture ready to inspect, or why it cannot be.
struct PreparedPicture {
    Arrival arrival;
    std::optional<Bitmap24> picture;
    std::string error;
};

// What an inspection gives: the row to commit (its line as it is to be printed), and the
// picture to keep when the part is NG.
struct InspectedPicture {
    RecordRow row;
    std::optional<Bitmap24> ngPicture;
};

struct LineSteps {
    // On the reading thread: reads the file of a folder's arrival (a camera's comes decoded).
    std::function<PreparedPicture(Arrival)> prepare;
    // On the thread that calls Run: inspects (or records the error of) one picture.
    std::function<InspectedPicture(PreparedPicture)> inspect;
    // On the recording thread, once the row `id` is committed: prints its line.
    std::function<void(const RecordRow& row, int64_t id)> publish;
    // On the recording thread: an NG picture that could not be saved (the row notes it too).
    std::function<void(const std::string& message)> warn;
};

struct LineSettings {
    std::string ngFolder;          // NG pictures saved here as ID-NAME.png; empty: none
    uint64_t maxPictures = 0;      // stop after this many; 0: until stopped
    size_t queueDepth = 2;         // pictures in hand between two stages
};

class LineRunner {
public:
    LineRunner(PictureSource& source, InspectionRecord& record, LineSteps steps, LineSettings settings);

    // Runs until the source ends (Stop, or maxPictures pictures taken); every picture taken is
    // inspected and recorded before it returns. Rethrows the first failure of a stage that
    // cannot go on (the record cannot be written), after stopping the others.
    void Run();

    uint64_t Recorded() const { return recorded_; }

private:
    void ReadPictures();
    void RecordPictures();
    void SaveNgPicture(const InspectedPicture& inspected, int64_t id);
    void Fail(std::exception_ptr failure);

    PictureSource& source_;
    InspectionRecord& record_;
    LineSteps steps_;
    LineSettings settings_;
    std::atomic<uint64_t> recorded_{0};
    std::mutex failureMutex_;  // guards failure_: the first failure of the three stages
    std::exception_ptr failure_;
};

}  // namespace kensa
