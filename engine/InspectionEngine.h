#pragma once
// The inspection engine: registration of a pattern, its search in later pictures, and the
// barcode read. Everything an operation changes belongs to the engine object: the slot table,
// the pictures, the work rasters and the search tables. Engines are independent of one
// another; only the lookup tables filled once at start-up (imaging/PolarTables.h) are shared.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <kensa/Bitmap24.h>
#include <kensa/Geometry.h>
#include <kensa/PictureReader.h>
#include "engine/records/PictureState.h"
#include "engine/search/RingSums.h"
#include "engine/records/SlotTable.h"
#include "engine/records/WorkBuffers.h"
#include "support/ZeroedAllocation.h"

namespace kensa {

class Code39Reader;

// Lets at most one pending window message through. Empty when running headless.
using MessagePump = std::function<void()>;


class InspectionEngine {
public:
    InspectionEngine();
    virtual ~InspectionEngine();
    InspectionEngine(const InspectionEngine&) = delete;
    InspectionEngine& operator=(const InspectionEngine&) = delete;

    void SetPictureReader(PictureReader* reader) { reader_ = reader; }
    PictureReader* Reader() const { return reader_; }
    void SetMessagePump(MessagePump pump) { pump_ = std::move(pump); }
    // Threads the search may use; 0 (the default) means one per processor core. Results do
    // not depend on it.
    void SetThreadCount(int32_t threads) { threadCount_ = threads < 0 ? 0 : threads; }
    int32_t ThreadCount() const { return threadCount_; }

    // ---- State -------------------------------------------------------------------------
    SlotTable& Slots() { return slots_; }
    const SlotTable& Slots() const { return slots_; }
    // Fresh slots (SlotTable::Reset); the current record is re-pointed to the new slot.
    void ResetSlots();
    PictureState& Picture() { return picture_; }
    const PictureState& Picture() const { return picture_; }
    WorkRasters& Rasters() { return *rasters_; }
    const WorkRasters& Rasters() const { return *rasters_; }
    const SearchState& Search() const { return *search_; }
    // Entries of the second-stage list (Search().bestCandidates) the last inspection filled.
    int32_t BestCount() const { return bestCount_; }
    const RingSums& Sums() const { return ringSums_; }
    // The slot the last operation worked on, its record and its size class.
    int32_t CurrentSlot() const { return currentSlot_; }
    SlotRecord* CurrentRecord() const { return currentRecord_; }
    int32_t CurrentSizeClass() const { return sizeClass_; }
    void SetCurrentSizeClass(int32_t sizeClass) { sizeClass_ = sizeClass; }

    // Clears the per-inspection state: the cache flags (and so both caches), the skip marks
    // and the memo. Run after every inspection, before the next.
    void ClearInspectionState();

    // Registration of slot `slot` from the picture file named in Picture().registrationFile.
    void RegisterTemplate(int32_t slot);
    // The rectangles of an overview slot in `record`.
    void PlaceOverviewRectangles(SlotRecord& record);

    // Inspection of slot `slot`: kNoSlot, kFound or kNotFound.
    int32_t Inspect(int32_t slot);

    // Barcode read of slot `slot`: kNothingRead, kConfirmed or kNotConfirmed.
    int32_t ReadBarcode(int32_t slot);
    // Writes the region ps1..ps2 of `raster` into the loaded picture as gray pixels, shifted
    // by the current slot's reference window.
    void PaintRegion(Point ps1, Point ps2, Raster* raster);
    // Binarises the region area1..area2 of `from` into `to` (255 light, 0 dark) with a
    // threshold chosen by Otsu's method, unless the separability stays below `separabilityPercent`.
    void Binarise(Point area1, Point area2, int32_t separabilityPercent, Raster* from, Raster* to);
    // Otsu's threshold of a histogram of `levels` counts and the separability of that split.
    static int32_t OtsuThreshold(const int32_t* hist, int32_t levels, double& separability);

    // The Code 39 decoder, made by the registration of the first barcode slot (MakeDecoder,
    // beside the barcode read); null before.
    Code39Reader* Decoder() const { return decoder_.get(); }
    void MakeDecoder();

protected:
    // Slot selection shared by registration, inspection and barcode read: false (and nothing
    // changed) when `slot` is not a slot in use; otherwise sets the current slot, record and
    // size class.
    bool SelectSlot(int32_t slot);

    // Pixel pre-processing.
    void GrayFromRed(Point ps1, Point ps2, Point pd);
    void GrayFromLuma(Point ps1, Point ps2, Point pd);
    void GrayFromMean(Point ps1, Point ps2, Point pd);
    void Smooth3x3(Point ps1, Point ps2, Raster* from, Raster* to);
    void Smooth5x5(Point ps1, Point ps2, int32_t divisor);
    void ComputeGradient(Point ps1, Point ps2, int32_t threshold);
    // The fixed sequence run by registration and inspection on the work picture with r's settings.
    void Preprocess(const SlotRecord& r);

    // Ring descriptors and matching. CastRingVotes adds the votes of ring set k of the window
    // with top-left (x, y) to `hist` and returns the energy of set k alone.
    int64_t CastRingVotes(int32_t x, int32_t y, int32_t k, VoteHistogram& hist);
    // The best second-stage similarity on the annulus around candidate column c, with the memo
    // read and written as it goes.
    double MatchAnnulus(int32_t a, int32_t b, int32_t c);
    // The same for the candidate at place listIndex of the first-stage list, as the walk over
    // the annuli in list order would find it, once the memo holds what that walk leaves: the
    // positions it meets with an empty memo were evaluated ahead and marked with their first
    // visitor (annulusFirstVisit), which takes the similarity itself; every later visit finds
    // the memo the first one left. It writes only column c, so candidates can be matched on
    // all threads.
    double MatchAnnulusInListOrder(int32_t a, int32_t b, int32_t c, int32_t listIndex);
    // The memo a position's first visit leaves: its score when it is accepted, else rejected.
    int32_t MemoAfterFirstVisit(double w) const;
    // Annulus point f at q, with similarity w, becomes candidate c's second square when it is
    // accepted and beats `best`, which it then replaces.
    void TakeIfBetter(double w, Point q, int32_t f, int32_t c, double& best);

    // Verification correlation of the template with the picture turned by theta about (cx, cy).
    double Correlation(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t cx, int32_t cy,
                       double theta);

    // Search internals. The progressive ring similarity serves both stages: the first compares
    // with the first template square and sums its dot products afresh, the second compares
    // with the second square and caches them.
    enum class RingStage { First, Second };
    // Evaluation and caching are apart, so that positions can be evaluated on several threads
    // and the caches then filled in the order of the walk. EvaluateProgressive touches only the
    // set sums of its own position; CommitCaches records in energyCache (and, for the second
    // stage, dotCache) what an evaluation that reached lastSet computed.
    RingSimilarity EvaluateProgressive(int32_t x, int32_t y, RingStage stage) const;
    void CommitCaches(int32_t x, int32_t y, int32_t lastSet, RingStage stage);
    // The part of CommitCaches for ring set k of position p, whose sums are `sums`.
    void CommitSetCaches(int32_t p, int k, const RingSetSums& sums, RingStage stage);
    RingSimilarity ProgressiveSimilarity(int32_t x, int32_t y, RingStage stage);
    // EvaluateProgressive for every position of `positions` (increasing), ring set by ring set
    // on all threads, into outcomes[p]: from ring set firstSet, where the positions stand after
    // set firstSet - 1, up to set lastSet at most (a position that would go on past it stops
    // there for now). With `commit`, each set evaluated is also recorded in the caches, as
    // CommitCaches would record it.
    void EvaluateProgressiveAll(const std::vector<int32_t>& positions, RingStage stage, RingSimilarity* outcomes,
                                int32_t firstSet, int32_t lastSet, bool commit);
    // The second-stage similarity at (qx, qy) with its caches recorded: worked out ahead when
    // annulusFirstVisit says so, otherwise now.
    RingSimilarity SecondStageAt(int32_t qx, int32_t qy);
    // Registration of template square k (0 first, 1 second) with top-left (x, y): energies
    // into descriptorEnergy, votes into descriptors[k].
    void RegisterSquare(int32_t k, int32_t x, int32_t y);
    void PlaceReferenceWindow(int32_t slot);  // referenceWindow from the saved one and the link
    void FillWorkPicture();                   // the work picture for the current slot
    void RunFirstStage();
    void RunSecondStage();
    // The search data of one inspection from the current slot's template and the gradient
    // rasters; the first stage starts with it.
    void PrepareSearch();
    // The second-stage similarity of every position the annuli of the listed candidates
    // reach, worked out on all threads ahead of the walk over the annuli.
    void EvaluateAnnulusPositions();
    int32_t Threads() const;
    bool VerifyCandidates();                  // true when a candidate is verified
    int32_t topCount_ = 0;                    // entries used in topScores / topCandidates
    int32_t bestCount_ = 0;                   // entries used in bestScores / bestCandidates
    int32_t winnerColumn_ = 0;                // candidate column of the verified winner

    void LetMessagesThrough();

    // Barcode read: each preparation leaves the region's gray levels in the smoothed raster
    // and its corners, in window coordinates, in area1 (top-left) and area2 (bottom-right).
    void PrepareFixedBarcode(SlotRecord& r, Point& area1, Point& area2);
    void PrepareLinkedBarcode(int32_t slot, SlotRecord& r, Point& area1, Point& area2);

    // Helpers of the search and the barcode read.
    bool RejectedAt(int32_t x, int32_t y) const;
    double RotationOf(int32_t column) const;

    SlotTable slots_;
    int32_t currentSlot_ = 0;
    SlotRecord* currentRecord_ = nullptr;
    int32_t sizeClass_ = 0;
    PictureState picture_;
    ZeroedBuffer<WorkRasters> rasters_;
    ZeroedBuffer<SearchState> search_;

    PictureReader* reader_ = nullptr;
    MessagePump pump_;
    // Shared, so that the engine needs no more than the decoder's name: the barcode read is
    // built on the engine, not the other way round.
    std::shared_ptr<Code39Reader> decoder_;
    int32_t threadCount_ = 0;
    RingSums ringSums_;
    std::vector<int32_t> scanPositions_;
    // The first stage's walk: the positions it takes that pass ring set 0, in its order.
    std::vector<int32_t> passedSetZero_;
    // The second stage: the positions the annuli meet first with an empty memo, in increasing
    // order, gathered band of rows by band of rows.
    std::vector<int32_t> annulusPositions_;
    std::vector<std::vector<int32_t>> bandPositions_;
    // Work of EvaluateProgressiveAll: the positions still compared, and per position the
    // running energy and dot product.
    std::vector<int32_t> comparing_;
    std::vector<uint8_t> goesOn_;
    std::vector<double> runningEnergy_;
    std::vector<int64_t> runningDot_;
    int32_t candidateCount_ = 0;
};

}  // namespace kensa
