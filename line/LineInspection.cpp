/*
 * Turns each arrival into its record row in three steps that the runner may put on different
 * threads. LinePictures::Prepare reads a file with a reader from a shared pool, or passes a
 * camera's frame and its error on as they are. LineInspection::Inspect hands the picture to the
 * inspector and runs InspectAll, sets the verdict, and takes the NG picture and the view window
 * while the inspector still holds that picture. Finish then refines the poses, builds the JSON
 * line and copies the first pattern slot's values into the row. StepsReadingWith wires the three
 * into LineSteps.
 */
#include "line/LineInspection.h"

#include <vector>

#include <kensa/Errors.h>

#include "line/RecordTime.h"
#include "results/JsonLine.h"
#include "results/ResultFields.h"
#include "support/Parallel.h"

namespace kensa {

namespace {

// Returns a pointer into `results`, valid only while that vector is unchanged; null when no slot
// is a pattern slot.
const SlotResult* FirstPatternResult(const std::vector<SlotResult>& results) {
    for (const SlotResult& result : results)
        if (result.kind == SlotKind::Pattern) return &result;
    return nullptr;
}

// The first pattern slot's values, which the record keeps in columns of their own.
void TakeValues(const std::vector<SlotResult>& results, RecordRow& row) {
    const SlotResult* first = FirstPatternResult(results);
    if (!first) return;
    const InspectionReport& report = first->inspection;
    // Judgement, quality and tilt are kept only for an OK report or one with belowJudgement set;
    // otherwise they stay empty and become NULL columns.
    if (report.verdict == Verdict::Ok || report.belowJudgement) {
        row.judgement = report.judgement;
        row.quality = report.quality;
        row.tiltDeg = report.tiltDeg;
    }
    // A negative code leaves the takt empty; otherwise the takt's count is divided by 1e6, so a
    // count of 12500 gives 0.0125.
    if (report.code >= 0) row.taktS = static_cast<double>(report.takt.count()) / 1e6;
}

}  // namespace

const RecipeSlot* FirstPatternSlot(const Recipe& recipe) {
    for (const RecipeSlot& slot : recipe.slotList)
        if (slot.kind == SlotKind::Pattern) return &slot;
    return nullptr;
}

PreparedPicture LinePictures::Prepare(Arrival arrival) {
    PreparedPicture prepared{std::move(arrival), std::nullopt, {}};
    // A camera arrival comes decoded or with its error, so no reader is taken. A moved-from
    // optional is still engaged, hence the reset, which leaves the arrival without a picture.
    if (prepared.arrival.picture || !prepared.arrival.error.empty()) {
        prepared.picture = std::move(prepared.arrival.picture);
        prepared.error = prepared.arrival.error;
        prepared.arrival.picture.reset();
        return prepared;
    }
    std::unique_ptr<PictureReader> reader = TakeReader();
    try {
        Bitmap24 picture;
        // With required_, a picture of another size is refused from its header; a PictureError
        // becomes the prepared error and later an ERROR row.
        reader->ReadPicture(prepared.arrival.source, picture, required_);
        prepared.picture = std::move(picture);
    } catch (const PictureError& e) {
        prepared.error = e.reason();
    }
    PutBack(std::move(reader));
    return prepared;
}

size_t LinePictures::ReadingThreads() const { return ReadingThreadsFor(required_, ResolveThreadCount(0)); }

// The lock covers only the pool, so a new reader is made outside it and concurrent Prepare calls
// never wait on that. The pool grows to as many readers as calls that overlapped.
std::unique_ptr<PictureReader> LinePictures::TakeReader() {
    {
        std::lock_guard lock(freeMutex_);
        if (!free_.empty()) {
            std::unique_ptr<PictureReader> reader = std::move(free_.back());
            free_.pop_back();
            return reader;
        }
    }
    return makeReader_();
}

void LinePictures::PutBack(std::unique_ptr<PictureReader> reader) {
    std::lock_guard lock(freeMutex_);
    free_.push_back(std::move(reader));
}

InspectedPicture LineInspection::Inspect(PreparedPicture prepared) {
    InspectedPicture inspected;
    RecordRow& row = inspected.row;
    row.source = prepared.arrival.source;
    row.time = prepared.arrival.arrived;
    row.recipe = recipe_;
    // Only a picture without an error is inspected; Prepare leaves either an engaged picture or an
    // error. The picture is moved into the inspector.
    if (prepared.error.empty()) {
        try {
            inspector_.UsePicture(std::move(*prepared.picture), row.source);
            inspected.results = inspector_.InspectAll(inspected.refinement);
        } catch (const PictureError& e) {
            prepared.error = e.reason();
        } catch (const Error& e) {
            prepared.error = e.what();
        }
    }
    // Results stay empty when reading failed or UsePicture or InspectAll threw, and the row
    // becomes ERROR with that reason.
    if (!inspected.results) {
        row.verdict = kRowError;
        row.reason = prepared.error;
        return inspected;
    }
    row.verdict = AllSlotsOk(*inspected.results) ? kRowOk : kRowNg;
    // Taken here on the inspecting thread, because the inspector's picture belongs to this
    // inspection only until the next UsePicture.
    if (row.verdict == kRowNg) inspected.ngPicture = inspector_.CurrentPicture();
    if (viewWindow_) {
        InspectionView& view = inspected.view.emplace();
        // A fixed 320 x 240 crop starting at viewWindow_; Finish adds the first pattern slot's
        // report to the view.
        view.referenceWindow = Bitmap24(kReferenceWindowWidth, kReferenceWindowHeight);
        view.referenceWindow.CopyRect(0, 0, inspector_.CurrentPicture(), viewWindow_->X, viewWindow_->Y,
                                      kReferenceWindowWidth, kReferenceWindowHeight);
    }
    return inspected;
}

LineSteps LineInspection::StepsReadingWith(LinePictures& pictures) {
    LineSteps steps;
    steps.prepare = [&pictures](Arrival arrival) { return pictures.Prepare(std::move(arrival)); };
    steps.inspect = [this](PreparedPicture prepared) { return Inspect(std::move(prepared)); };
    // Setting finish moves pose refinement and the line's making onto the runner's recording
    // thread.
    steps.finish = [this](InspectedPicture& picture) { Finish(picture); };
    return steps;
}

void LineInspection::Finish(InspectedPicture& inspected) const {
    RecordRow& row = inspected.row;
    JsonLine line;
    line.File(row.source);
    if (inspected.results) {
        std::vector<SlotResult>& results = *inspected.results;
        // Refinement runs before the fields and values are taken, so the line and the row both
        // carry the refined poses.
        inspected.refinement.RefineInto(results);
        AddSlotResultFields(line, results);
        TakeValues(results, row);
        if (inspected.view)
            if (const SlotResult* first = FirstPatternResult(results)) inspected.view->pattern = first->inspection;
    } else {
        line.String("error", row.reason);
    }
    // Added for every row, ERROR rows included; row.line is the text the record stores as the
    // printed line.
    line.String("source", row.source).String("time", RecordTimeText(row.time));
    row.line = line.Text();
}

}  // namespace kensa
