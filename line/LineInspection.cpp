#include "line/LineInspection.h"

#include <vector>

#include <kensa/Errors.h>

#include "line/RecordTime.h"
#include "results/JsonLine.h"
#include "results/ResultFields.h"

namespace kensa {

namespace {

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
    if (report.verdict == Verdict::Ok || report.belowJudgement) {
        row.judgement = report.judgement;
        row.quality = report.quality;
        row.tiltDeg = report.tiltDeg;
    }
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

InspectedPicture LineInspection::Inspect(PreparedPicture prepared) {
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
        row.verdict = AllSlotsOk(*results) ? kRowOk : kRowNg;
        TakeValues(*results, row);
        if (row.verdict == kRowNg) inspected.ngPicture = inspector_.CurrentPicture();
        if (viewWindow_) {
            InspectionView& view = inspected.view.emplace();
            view.referenceWindow = Bitmap24(kReferenceWindowWidth, kReferenceWindowHeight);
            view.referenceWindow.CopyRect(0, 0, inspector_.CurrentPicture(), viewWindow_->X, viewWindow_->Y,
                                          kReferenceWindowWidth, kReferenceWindowHeight);
            if (const SlotResult* first = FirstPatternResult(*results)) view.pattern = first->inspection;
        }
    } else {
        line.String("error", prepared.error);
        row.verdict = kRowError;
        row.reason = prepared.error;
    }
    line.String("source", row.source).String("time", RecordTimeText(row.time));
    row.line = line.Text();
    return inspected;
}

}  // namespace kensa
