#pragma once
// The inspection engine. Its state is the module-level data of imaging/ImageData.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bitmap/Bitmap24.h"
#include "bitmap/Geometry.h"
#include "imaging/ImageData.h"
#include "imaging/RingSums.h"

namespace kensa {

class TDeCode39;

// Reads a picture file into a 24-bit bitmap. Implemented outside the engine (the toolkit
// layer); throws PictureError and leaves `into` unchanged when the file cannot be read.
class PictureReader {
public:
    virtual ~PictureReader() = default;
    virtual void ReadPicture(const std::string& fileName, Bitmap24& into) = 0;
};

// Lets at most one pending window message through. Empty when running headless.
using MessagePump = std::function<void()>;

class TImageProcess {
public:
    TImageProcess();
    virtual ~TImageProcess();
    TImageProcess(const TImageProcess&) = delete;
    TImageProcess& operator=(const TImageProcess&) = delete;

    void SetPictureReader(PictureReader* reader) { reader_ = reader; }
    void SetMessagePump(MessagePump pump) { pump_ = std::move(pump); }
    // Threads the search may use; 0 (the default) means one per processor core. Results do
    // not depend on it.
    void SetThreadCount(int32_t threads) { threadCount_ = threads < 0 ? 0 : threads; }
    int32_t ThreadCount() const { return threadCount_; }

    // Clears the per-inspection state: CacheFlags (and so both caches), imgSkip, imgMatch.
    void DataInit();

    // Registration.
    void TemplateCreate(int32_t intNum);
    void prcTempStd(pImageData pid);

    // Inspection: 0 invalid slot, 1 found, 2 not found.
    int32_t ImagingProcessing(int32_t intNum);

    // Barcode read: 0 nothing done, 1 confirmed, 2 not confirmed.
    int32_t BarCodeDecode(int32_t intNum);
    void prcImageSet(TPoint ps1, TPoint ps2, pImgAry pis);
    void fncEffect2(TPoint area1, TPoint area2, int32_t kpi, pImgAry pis, pImgAry pid);
    static int32_t fncThreshold(const int32_t* hist, int32_t levels, double& sep);

    TDeCode39* DeCode39() const { return deCode39_.get(); }

protected:
    // Slot selection shared by registration, inspection and barcode read: false (and nothing
    // changed) when intNum is not a slot in use; otherwise sets CurNum, pCurIdat, SizeClass.
    bool SelectSlot(int32_t intNum);

    // Pixel pre-processing.
    void prcGrayRed(TPoint ps1, TPoint ps2, TPoint pd);
    void prcGrayLuma(TPoint ps1, TPoint ps2, TPoint pd);
    void prcGrayAverage(TPoint ps1, TPoint ps2, TPoint pd);
    void prcSmooth3(TPoint ps1, TPoint ps2, pImgAry pis, pImgAry pid);
    void prcSmooth5(TPoint ps1, TPoint ps2, int32_t divisor);
    void prcGradient(TPoint ps1, TPoint ps2, int32_t threshold);
    // The fixed sequence run by registration and inspection on bmpWork with r's settings.
    void prcPreprocess(const TImageData& r);

    // Ring descriptors and matching. fncRingVote adds the votes of ring set k of the window
    // with top-left (x, y) to `hist` and returns the energy of set k alone.
    int64_t fncRingVote(int32_t x, int32_t y, int32_t k, VoteHistogram& hist);
    double fncRingMatch(int32_t a, int32_t b, int32_t c);

    // Verification correlation.
    double fncCorrelation(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t cx, int32_t cy,
                          double theta);

    // Search internals. The progressive ring similarity serves both stages: the first compares
    // with the first template square and sums its dot products afresh, the second compares
    // with the second square and caches them.
    enum class TRingStage { First, Second };
    using TRingSimilarity = RingSimilarity;
    // Evaluation and caching are apart, so that positions can be evaluated on several threads
    // and the caches then filled in the order of the walk. EvaluateProgressive touches only the
    // set sums of its own position; CommitCaches records in EnergyCache (and, for the second
    // stage, DotCache) what an evaluation that reached lastSet computed.
    TRingSimilarity EvaluateProgressive(int32_t x, int32_t y, TRingStage stage) const;
    void CommitCaches(int32_t x, int32_t y, int32_t lastSet, TRingStage stage);
    TRingSimilarity fncProgressive(int32_t x, int32_t y, TRingStage stage);
    // EvaluateProgressive for every position of `positions` (increasing), ring set by ring set
    // on all threads, into outcomes[p].
    void EvaluateProgressiveAll(const std::vector<int32_t>& positions, TRingStage stage, RingSimilarity* outcomes);
    // The second-stage similarity at (qx, qy) with its caches recorded: worked out ahead when
    // SecondStageReady says so, otherwise now.
    TRingSimilarity SecondStageAt(int32_t qx, int32_t qy);
    // Registration of template square k (0 first, 1 second) with top-left (x, y): energies
    // into tmSum, descriptor into tmHst[k].
    void prcRegisterSquare(int32_t k, int32_t x, int32_t y);
    void prcPlaceReferenceWindow(int32_t intNum);  // rctSize from RefRects and the link
    void prcFillWorkBitmap();                      // bmpWork for the current slot
    void prcFirstStage();
    void prcSecondStage();
    // The search data of one inspection from the current slot's template and the gradient
    // rasters; the first stage starts with it.
    void PrepareSearch();
    // The second-stage similarity of every position the annuli of the listed candidates
    // reach, worked out on all threads ahead of the walk over the annuli.
    void EvaluateAnnulusPositions();
    int32_t Threads() const;
    bool prcVerify();                              // true when a candidate is verified
    int32_t TopN = 0;                              // entries used in TopScore / TopCand
    int32_t BestN = 0;                             // entries used in BestScore / BestCand
    int32_t BestC = 0;                             // CandTbl column of the verified winner

    void prcMessages();

    // Barcode read: each preparation leaves the region's gray levels in imgSmooth and its
    // corners, in window coordinates, in area1 (top-left) and area2 (bottom-right).
    void prcBarcodeFixed(TImageData& r, TPoint& area1, TPoint& area2);
    void prcBarcodeLinked(int32_t intNum, TImageData& r, TPoint& area1, TPoint& area2);

    PictureReader* reader_ = nullptr;
    MessagePump pump_;
    std::unique_ptr<TDeCode39> deCode39_;
    int32_t threadCount_ = 0;
    RingSums ringSums_;
    std::vector<int32_t> scanPositions_;
    std::vector<int32_t> annulusPositions_;
    // Work of EvaluateProgressiveAll: the positions still compared, and per position the
    // running energy and dot product.
    std::vector<int32_t> comparing_;
    std::vector<uint8_t> goesOn_;
    std::vector<double> runningEnergy_;
    std::vector<int64_t> runningDot_;
    int32_t CandCount = 0;
};

}  // namespace kensa
