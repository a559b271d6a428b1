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
#include "line/LineRunner.h"
#include "line/RecordTime.h"
#include "platform/QtPictureReader.h"
#include "results/JsonLine.h"
#include "results/ResultFields.h"

namespace kensa::cli {

namespace {

constexpr const char* kOk = "OK";
constexpr const char* kNg = "NG";
constexpr const char* kError = "ERROR";

// Reads each file as inspect --recipe does: with the recipe's picture size required, so that a
// picture of another size is refused from its header.
class PictureFiles {
public:
    explicit PictureFiles(PictureSize required) : required_(required) {}

    PreparedPicture Prepare(Arrival arrival) {
        PreparedPicture prepared{std::move(arrival), std::nullopt, {}};
        if (prepared.arrival.picture || !prepared.arrival.error.empty()) {
            prepared.picture = std::move(prepared.arrival.picture);
            prepared.error = prepared.arrival.error;
            prepared.arrival.picture.reset();
            return prepared;
        }
        try {
            Bitmap24 picture;
            reader_.ReadPicture(prepared.arrival.source, picture, required_);
            prepared.picture = std::move(picture);
        } catch (const PictureError& e) {
            prepared.error = e.reason();
        }
        return prepared;
    }

private:
    QtPictureReader reader_;
    PictureSize required_;
};

// The first pattern slot's values, which the record keeps in columns of their own.
void TakeValues(const std::vector<SlotResult>& results, RecordRow& row) {
    for (const SlotResult& result : results) {
        if (result.kind != SlotKind::Pattern) continue;
        const InspectionReport& report = result.inspection;
        if (report.verdict == Verdict::Ok || report.belowJudgement) {
            row.judgement = report.judgement;
            row.quality = report.quality;
            row.tiltDeg = report.tiltDeg;
        }
        if (report.code >= 0) row.taktS = static_cast<double>(report.takt.count()) / 1e6;
        return;
    }
}

class LineInspection {
public:
    LineInspection(Inspector& inspector, std::string recipe) : inspector_(inspector), recipe_(std::move(recipe)) {}

    InspectedPicture Inspect(PreparedPicture prepared) {
        InspectedPicture inspected;
        RecordRow& row = inspected.row;
        row.source = prepared.arrival.source;
        row.time = prepared.arrival.arrived;
        row.recipe = recipe_;
        JsonLine line;
        line.File(row.source);
        std::optional<std::vector<SlotResult>> results;
        if (prepared.error.empty()) {
            try {
                inspector_.UsePicture(std::move(*prepared.picture), row.source);
                results = inspector_.InspectAll();
            } catch (const PictureError& e) {
                prepared.error = e.reason();
            } catch (const Error& e) {
                prepared.error = e.what();
            }
        }
        if (results) {
            AddSlotResultFields(line, *results);
            row.verdict = AllSlotsOk(*results) ? kOk : kNg;
            TakeValues(*results, row);
            if (row.verdict == kNg) inspected.ngPicture = inspector_.CurrentPicture();
        } else {
            line.String("error", prepared.error);
            row.verdict = kError;
            row.reason = prepared.error;
        }
        line.String("source", row.source).String("time", RecordTimeText(row.time));
        row.line = line.Text();
        return inspected;
    }

private:
    Inspector& inspector_;
    std::string recipe_;
};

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
    PictureFiles files(session.Station().RequiredPictureSize());
    LineInspection inspection(session.Station(), options.recipe);
    LineSteps steps;
    steps.prepare = [&](Arrival arrival) { return files.Prepare(std::move(arrival)); };
    steps.inspect = [&](PreparedPicture prepared) { return inspection.Inspect(std::move(prepared)); };
    steps.publish = [&](const RecordRow& row, int64_t) { WriteLine(out, row.line); };
    steps.warn = [](const std::string& message) { ReportError(message); };
    LineSettings settings;
    settings.ngFolder = options.saveNg;
    settings.maxPictures = options.maxPictures;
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
