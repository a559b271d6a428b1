#include "line/LineRunner.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <thread>

#include "files/AtomicFile.h"
#include "line/BoundedQueue.h"
#include "line/SequencedQueue.h"
#include "pictures/PngMemory.h"

namespace kensa {

namespace {

std::string NgPictureName(int64_t id, const std::string& source) {
    const std::filesystem::path path(source);
    std::string stem = path.stem().string();
    if (stem.empty()) stem = "picture";
    // A camera's frame name holds blanks; a file name keeps them off.
    for (char& c : stem)
        if (c == ' ' || c == '/') c = '_';
    return std::to_string(id) + "-" + stem + ".png";
}

// A PNG file of this many pixels takes one thread about as long to decode as a search takes.
constexpr int64_t kPixelsPerReadingThread = 640 * 480 / 2;
// What the reading threads may hold at once: each its picture (3 bytes a pixel) and the file's
// bytes (up to as many again, for a bitmap).
constexpr int64_t kReadingMemoryBytes = int64_t{1} << 30;
constexpr int64_t kReadingBytesPerPixel = 6;

}  // namespace

size_t ReadingThreadsFor(PictureSize picture, int32_t cores) {
    const int64_t pixels = std::max<int64_t>(1, int64_t{std::max(picture.width, 0)} * std::max(picture.height, 0));
    const int64_t wanted = (pixels + kPixelsPerReadingThread - 1) / kPixelsPerReadingThread;
    const int64_t affordable = kReadingMemoryBytes / kReadingBytesPerPixel / pixels;
    const int64_t most = std::max<int64_t>(1, std::min<int64_t>(cores / 2, affordable));
    return static_cast<size_t>(std::clamp<int64_t>(wanted, 1, most));
}

LineRunner::LineRunner(PictureSource& source, InspectionRecord& record, LineSteps steps, LineSettings settings)
    : source_(source), record_(record), steps_(std::move(steps)), settings_(std::move(settings)) {}

void LineRunner::Fail(std::exception_ptr failure) {
    {
        std::lock_guard lock(failureMutex_);
        if (!failure_) failure_ = failure;
    }
    source_.Stop();
}

std::optional<LineRunner::Numbered> LineRunner::TakeArrival() {
    std::lock_guard lock(sourceMutex_);
    if (sourceEnded_ || (settings_.maxPictures != 0 && taken_ >= settings_.maxPictures)) return std::nullopt;
    std::optional<Arrival> arrival = source_.Next();
    if (!arrival) {
        sourceEnded_ = true;
        return std::nullopt;
    }
    return Numbered{taken_++, std::move(*arrival)};
}

void LineRunner::Run() {
    // Each reading thread may hold one picture beyond those in the queue.
    SequencedQueue<PreparedPicture> prepared(settings_.queueDepth);
    BoundedQueue<InspectedPicture> inspected(settings_.queueDepth);

    const size_t readers = std::max<size_t>(1, settings_.readingThreads);
    std::atomic<size_t> readersLeft{readers};
    std::vector<std::thread> reading;
    for (size_t i = 0; i < readers; ++i)
        reading.emplace_back([&] {
            try {
                while (std::optional<Numbered> next = TakeArrival()) {
                    std::optional<PreparedPicture> picture;
                    try {
                        picture = steps_.prepare(std::move(next->arrival));
                    } catch (...) {
                        // The pictures before it are still recorded; none after it.
                        prepared.EndAt(next->number);
                        throw;
                    }
                    if (!prepared.Push(next->number, std::move(*picture))) break;
                }
            } catch (...) {
                Fail(std::current_exception());
            }
            if (--readersLeft == 0) prepared.Close();
        });
    std::thread recording([&] {
        try {
            while (std::optional<InspectedPicture> picture = inspected.Pop()) {
                if (steps_.finish) steps_.finish(*picture);
                const int64_t id = record_.Insert(picture->row);
                ++recorded_;
                steps_.publish(*picture, id);
                SaveNgPicture(*picture, id);
            }
        } catch (...) {
            Fail(std::current_exception());
            // Nothing more can be recorded: the stages before stop taking pictures.
            inspected.Close();
            prepared.Close();
        }
    });

    try {
        while (std::optional<PreparedPicture> picture = prepared.Pop())
            if (!inspected.Push(steps_.inspect(std::move(*picture)))) break;
    } catch (...) {
        Fail(std::current_exception());
        prepared.Close();
    }
    inspected.Close();
    for (std::thread& reader : reading) reader.join();
    recording.join();
    if (failure_) std::rethrow_exception(failure_);
}

// An NG picture that cannot be saved (a full disk) is noted in its row and reported; the line
// goes on.
void LineRunner::SaveNgPicture(const InspectedPicture& picture, int64_t id) {
    if (settings_.ngFolder.empty() || !picture.ngPicture) return;
    const std::string path = (std::filesystem::path(settings_.ngFolder) / NgPictureName(id, picture.row.source)).string();
    try {
        const std::vector<uint8_t> png = EncodeRgbPng(*picture.ngPicture);
        WriteFileAtomically(path, std::as_bytes(std::span(png)));
        record_.NoteNgPicture(id, path, {});
    } catch (const WriteError& e) {
        record_.NoteNgPicture(id, {}, e.reason());
        if (steps_.warn) steps_.warn(e.what());
    } catch (const RecordError&) {
        throw;
    } catch (const Error& e) {
        record_.NoteNgPicture(id, {}, e.what());
        if (steps_.warn) steps_.warn(e.what());
    }
}

}  // namespace kensa
