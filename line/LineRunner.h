#pragma once
// Line mode's three stages, on threads of their own so that they overlap: reading and
// converting the next pictures (on a few threads side by side: decoding a PNG file takes longer
// than a search), inspecting the current one, and recording the one before (its row committed,
// then its line published, then its NG picture saved). The record and the NG pictures stay off
// the inspection's path; the order of the rows is the order of arrival.
#include <cstdint>
#include <exception>
#include <functional>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>
#include <optional>
#include <string>

#include <kensa/Bitmap24.h>
#include <kensa/Geometry.h>
#include <kensa/Inspector.h>
#include <kensa/Reports.h>

#include "line/InspectionRecord.h"
#include "line/PictureSource.h"

namespace kensa {

// A picture ready to inspect, or why it cannot be.
struct PreparedPicture {
    Arrival arrival;
    std::optional<Bitmap24> picture;
    std::string error;
};

// What a live display of the line shows of an inspection besides its row: the first pattern
// slot's reference window (320 x 240) as the picture held it, and that slot's report.
struct InspectionView {
    Bitmap24 referenceWindow;
    std::optional<InspectionReport> pattern;  // empty when the recipe has no pattern slot
};

// What an inspection gives: the row to commit (its line as it is to be printed, once the
// picture is finished), the picture to keep when the part is NG, and what a display shows of it
// when one asked for that. The sub-pixel refinement of the poses, which the line holds, is left
// to the finishing step, so that the next picture's search need not wait for it.
struct InspectedPicture {
    RecordRow row;
    std::optional<Bitmap24> ngPicture;
    std::optional<InspectionView> view;
    std::optional<std::vector<SlotResult>> results;  // empty when the picture could not be inspected
    PoseRefinement refinement;                       // what the results' refined poses need
};

struct LineSteps {
    // On the reading threads, several at once: reads the file of a folder's arrival (a
    // camera's comes decoded).
    std::function<PreparedPicture(Arrival)> prepare;
    // On the thread that calls Run: inspects (or records the error of) one picture.
    std::function<InspectedPicture(PreparedPicture)> inspect;
    // On the recording thread, before the row is committed: completes what inspect left (the
    // refined poses, the row's line).
    std::function<void(InspectedPicture& picture)> finish;
    // On the recording thread, once the row `id` is committed: prints its line (or shows it).
    std::function<void(const InspectedPicture& picture, int64_t id)> publish;
    // On the recording thread: an NG picture that could not be saved (the row notes it too).
    std::function<void(const std::string& message)> warn;
};

struct LineSettings {
    std::string ngFolder;          // NG pictures saved here as ID-NAME.png; empty: none
    uint64_t maxPictures = 0;      // stop after this many; 0: until stopped
    size_t queueDepth = 2;         // pictures in hand between two stages
    size_t readingThreads = 2;     // pictures read side by side (ReadingThreadsFor)
};

// Enough reading threads that decoding keeps up with the search, whose work does not grow with
// the picture (it reads the 320 x 240 reference window) while a decoder's does: two for a
// 640 x 480 picture, more for larger ones, but at most half of `cores`, and no more than keep
// 1 GiB of pictures in hand (two of 8192 x 8192).
size_t ReadingThreadsFor(PictureSize picture, int32_t cores);

class LineRunner {
public:
    LineRunner(PictureSource& source, InspectionRecord& record, LineSteps steps, LineSettings settings);

    // Runs until the source ends (Stop, or maxPictures pictures taken); every picture taken is
    // inspected and recorded before it returns. Rethrows the first failure of a stage that
    // cannot go on (the record cannot be written), after stopping the others.
    void Run();

    uint64_t Recorded() const { return recorded_; }

private:
    // The arrivals in the order the source gives them, numbered from 0; empty when the source
    // has ended or maxPictures are taken.
    struct Numbered {
        uint64_t number;
        Arrival arrival;
    };
    std::optional<Numbered> TakeArrival();
    void SaveNgPicture(const InspectedPicture& inspected, int64_t id);
    void Fail(std::exception_ptr failure);

    PictureSource& source_;
    InspectionRecord& record_;
    LineSteps steps_;
    LineSettings settings_;
    std::atomic<uint64_t> recorded_{0};
    std::mutex sourceMutex_;  // guards the source's Next and the two below
    uint64_t taken_ = 0;
    bool sourceEnded_ = false;
    std::mutex failureMutex_;  // guards failure_: the first failure of the three stages
    std::exception_ptr failure_;
};

}  // namespace kensa
