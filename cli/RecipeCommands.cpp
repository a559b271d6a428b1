// register, inspect --recipe / barcode --recipe and recipe show.
#include <kensa/Errors.h>
#include <kensa/RecipeFile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/AnnotationFolder.h"
#include "cli/Batch.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/ResultAnnotation.h"
#include "results/ResultFields.h"
#include "cli/Session.h"

namespace kensa::cli {

namespace {

// The slot a barcode slot follows when --link is given: the pattern, slot 1.
constexpr int32_t kPatternSlot = 1;

// Registration needs only the reference file and the window placement.
SessionOptions RegistrationSession(const RegisterOptions& options) {
    SessionOptions session;
    session.reference = options.reference;
    session.window = options.window;
    return session;
}

Annotation SlotAnnotation(const Inspector& inspector, const SlotResult& result) {
    if (result.kind == SlotKind::Pattern) return InspectionAnnotation(result.inspection);
    // A barcode slot is annotated with the inspector's inspection frame as the region read.
    return BarcodeAnnotation(inspector.InspectionFrame(), result.barcode.text, result.barcode.verdict == Verdict::Ok);
}

PictureResult InspectWithRecipe(Session& session, const std::string& file, bool annotate) {
    PictureResult result = session.BeginResult(file);
    if (result.unread) return result;
    JsonLine& line = result.line;
    const std::vector<SlotResult> results = session.Station().InspectAll();
    AddSlotResultFields(line, results);
    // The picture is rejected unless AllSlotsOk accepts every slot's result.
    result.rejected = !AllSlotsOk(results);
    if (annotate)
        result.annotation =
            DrawAnnotation(session.Station().ReferenceWindowPicture(), SlotAnnotation(session.Station(), results.front()));
    return result;
}

// These are the fields RunBatch and OpenAnnotationFolder read, taken from the recipe options.
SessionOptions BatchOf(const RecipeRunOptions& options) {
    SessionOptions batch;
    batch.pictures = options.pictures;
    batch.threads = options.threads;
    batch.annotate = options.annotate;
    return batch;
}

}  // namespace

int RunRegister(const RegisterOptions& options, std::ostream& out) {
    Session session(RegistrationSession(options));
    Inspector& inspector = session.Station();
    // The pattern goes first so that it fills slot 1, the slot a linked barcode follows.
    if (options.pattern) {
        RegisterPattern(inspector, options.frame);
        inspector.SetStrictness(options.frame.quality, options.frame.judgement);
    }
    if (options.barcode) {
        // With both a pattern and a barcode, the barcode gets a new slot rather than replacing the
        // pattern.
        if (options.pattern) inspector.AddSlot();
        inspector.RegisterBarcode(SettingsOf(options.label));
        if (options.link) inspector.FollowSlot(kPatternSlot);
    }
    // Without --force, an existing recipe file is kept.
    SaveRecipe(inspector, options.output, options.force ? ExistingRecipe::Replace : ExistingRecipe::Keep);
    JsonLine line;
    // One JSON line is written, giving the recipe file and how many slots it holds.
    line.File(options.output).Integer("slots", inspector.SlotCount());
    WriteLine(out, line.Text());
    return kExitDone;
}

int RunRecipe(const RecipeRunOptions& options, std::ostream& out) {
    const SessionOptions batch = BatchOf(options);
    Session session(options);
    // This check runs before the annotation folder is opened, so a refused run stops before the
    // folder is opened.
    if (!options.annotate.empty() && session.Station().SlotCount() > 1)
        throw UsageError("--annotate draws the result of a recipe with one slot; " + options.recipe + " has " +
                         std::to_string(session.Station().SlotCount()));
    const auto annotations = OpenAnnotationFolder(batch);
    return RunBatch(batch, annotations.get(), out, [&](const std::string& file) {
        return InspectWithRecipe(session, file, annotations != nullptr);
    });
}

int RunRecipeShow(const RecipeShowOptions& options, std::ostream& out) {
    WriteLine(out, RecipeSettingsText(ReadRecipe(options.recipe)));
    return kExitDone;
}

}  // namespace kensa::cli
