// line: every picture a watched folder (or a camera) delivers, inspected with a recipe and
// recorded; export and stats: the record afterwards.
#include <atomic>
#include <iostream>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include <kensa/Errors.h>
#include <kensa/RecipeFile.h>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "cli/StopOnSignals.h"
#include "camera/CameraSource.h"
#include "line/FolderSource.h"
#include "line/InspectionRecord.h"
#include "line/LineInspection.h"
#include "line/LineRunner.h"
#include "platform/QtPictureReader.h"

namespace kensa::cli {

namespace {

// A folder does not hand out again what the record holds; a camera's frames are new each run
// (their ids start again).
std::unique_ptr<PictureSource> OpenSource(const LineOptions& options, const InspectionRecord& record) {
    if (!options.watch.empty()) return std::make_unique<FolderSource>(options.watch, record.RecordedSources());
    CameraSettings settings;
    try {
        settings = ParseCameraSettings(options.camera);
    } catch (const Error& e) {
        throw UsageError(std::string("--camera: ") + e.what());
    }
    return std::make_unique<CameraSource>(settings);
}

// What a camera delivered, said when the line stops: every frame is inspected or counted lost.
void ReportFrames(const PictureSource& source, const LineOptions& options, uint64_t recorded) {
    if (options.camera.empty()) return;
    ReportError("camera " + options.camera + ": " + std::to_string(source.ReceivedFrames()) + " frames received, " +
                std::to_string(recorded) + " recorded, " + std::to_string(source.LostFrames()) + " lost");
}

}  // namespace

int RunLine(const LineOptions& options, std::ostream& out) {
    // Signals are held off before any thread starts (the engine's helpers, a camera's own), so
    // that each one reaches the watcher; one that comes before the source is open stops it as
    // soon as it is.
    std::atomic<bool> stopRequested{false};
    std::unique_ptr<PictureSource> source;
    std::mutex sourceMutex;
    const StopOnSignals stopping([&] {
        std::lock_guard lock(sourceMutex);
        stopRequested = true;
        if (source) source->Stop();
    });
    RecipeRunOptions recipe;
    recipe.recipe = options.recipe;
    recipe.threads = options.threads;
    Session session(recipe);
    InspectionRecord record(options.database);
    {
        std::unique_ptr<PictureSource> opened = OpenSource(options, record);
        std::lock_guard lock(sourceMutex);
        source = std::move(opened);
        if (stopRequested) source->Stop();
    }
    LinePictures files([] { return std::make_unique<QtPictureReader>(); }, session.Station().RequiredPictureSize());
    LineInspection inspection(session.Station(), options.recipe);
    LineSteps steps = inspection.StepsReadingWith(files);
    steps.publish = [&](const InspectedPicture& picture, int64_t) { WriteLine(out, picture.row.line); };
    steps.warn = [](const std::string& message) { ReportError(message); };
    LineSettings settings;
    settings.ngFolder = options.saveNg;
    settings.maxPictures = options.maxPictures;
    settings.readingThreads = files.ReadingThreads();
    LineRunner runner(*source, record, std::move(steps), settings);
    runner.Run();
    ReportFrames(*source, options, runner.Recorded());
    if (const std::string failure = source->Failure(); !failure.empty()) {
        ReportError(failure);
        return kExitFileError;
    }
    return kExitDone;
}

int RunExport(const ExportOptions& options, std::ostream& out) {
    ExportRecord(options.database, options.since.empty() ? std::nullopt : std::optional(options.since), out);
    out.flush();
    if (!out) throw OutputError("standard output could not be written");
    return kExitDone;
}

int RunStats(const StatsOptions& options, std::ostream& out) {
    WriteLine(out, RecordStats(options.database));
    return kExitDone;
}

}  // namespace kensa::cli
