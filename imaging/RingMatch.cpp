// Ring descriptors: the votes of a window's ring sets, the progressive similarity with a
// template square, and the search of the second square on an annulus.
#include <cmath>

#include "imaging/ImageProcess.h"
#include "imaging/PolarTables.h"
#include "imaging/SearchGeometry.h"

namespace kensa {

namespace {

constexpr int kDotBitBase = 8;
constexpr int32_t kMemoRejected = 1;    // imgMatch: evaluated and rejected
constexpr int32_t kAnnulusCentre = 100; // annulus offsets are stored relative to (100, 100)

bool InsideTables(int32_t gx, int32_t gy) {
    return gx >= -kGradientLimit && gx <= kGradientLimit && gy >= -kGradientLimit && gy <= kGradientLimit;
}

int FirstRingOf(int k) { return k == 0 ? 0 : RingLast[k - 1] + 1; }

// Sum over the 36 bins (outer) and the radii of ring set k (inner) of a[bin][r] * b[bin][r].
int64_t SetProduct(const int32_t (&a)[kDirectionBins][kRadiusColumns],
                   const int32_t (&b)[kDirectionBins][kRadiusColumns], int k) {
    int64_t sum = 0;
    for (int bin = 0; bin < kDirectionBins; ++bin)
        for (int i = FirstRingOf(k); i <= RingLast[k]; ++i) {
            const int r = RingRadius[i];
            sum += int64_t{a[bin][r]} * b[bin][r];
        }
    return sum;
}

bool FlagSet(int32_t p, int bit) { return (CacheFlags[p] & (1 << bit)) != 0; }
void SetFlag(int32_t p, int bit) { CacheFlags[p] |= (1 << bit); }

double Similarity(int64_t dot, double energy, double templateNorm) {
    const long double den = std::sqrt(static_cast<long double>(energy)) * templateNorm;
    if (den == 0) return 0;
    return static_cast<double>(dot / den);
}

}  // namespace

int64_t TImageProcess::fncRingVote(int32_t x, int32_t y, int32_t k) {
    const int32_t shift = WindowShift(SizeClass);
    auto& hist = VoteAcc[HistogramIndex(x, y)];
    for (int32_t e = SetBegin(RingSetEnd, k); e < RingSetEnd[k]; ++e) {
        const int32_t px = x + RingPtX[e] - shift;
        const int32_t py = y + RingPtY[e] - shift;
        // A ring pixel off the raster votes nothing, as one without gradient does.
        if (!InsideRaster(px, py)) continue;
        const int32_t gx = imgGradX(px, py);
        const int32_t gy = imgGradY(px, py);
        if (!InsideTables(gx, gy)) continue;  // never from the gradient step; guards the tables
        int32_t m = AngleOf(gx, gy) - RingPtAng[e];
        if (m < 0) m += FullTurn;
        hist[DirectionBin(m)][RingPtR[e]] += DistOf(gx, gy);
    }
    return SetProduct(hist, hist, k);
}

TImageProcess::TRingSimilarity TImageProcess::fncProgressive(int32_t x, int32_t y, TRingStage stage) {
    const TImgPrcData& slot = *PrcData[CurNum];
    const int d = stage == TRingStage::First ? 0 : 1;
    const auto& templateHist = slot.tmHst[d];
    const int32_t p = PositionIndex(x, y);
    int64_t dot = 0;

    // Dot product of sets 0..k from that of sets 0..k-1: afresh in the first stage, cached in
    // the second.
    auto dotThrough = [&](int k) -> int64_t {
        if (stage == TRingStage::First) return dot + SetProduct(VoteAcc[p], templateHist, k);
        if (!FlagSet(p, kDotBitBase + k)) {
            DotCache[k][p] = (k == 0 ? 0 : DotCache[k - 1][p]) + SetProduct(VoteAcc[p], templateHist, k);
            SetFlag(p, kDotBitBase + k);
        }
        return DotCache[k][p];
    };
    auto energyThrough = [&](int k) -> double {
        if (!FlagSet(p, k)) {
            const long double before = k == 0 ? 0 : EnergyCache[k - 1][p];
            EnergyCache[k][p] = static_cast<double>(before + fncRingVote(x, y, k));
            SetFlag(p, k);
        }
        return EnergyCache[k][p];
    };

    const double e0 = energyThrough(0);
    dot = dotThrough(0);
    TRingSimilarity result;
    result.w = Similarity(dot, e0, slot.tmSum[5 * d]);
    if (result.w < pCurIdat->Compare[1]) {
        result.belowAtSetZero = true;
        return result;
    }
    for (int k = 1; k <= SizeClass; ++k) {
        const double ek = energyThrough(k);
        dot = dotThrough(k);
        result.w = Similarity(dot, ek, slot.tmSum[5 * d + k]);
        if (result.w < pCurIdat->Compare[0]) break;
    }
    return result;
}

double TImageProcess::fncRingMatch(int32_t a, int32_t b, int32_t c) {
    const int32_t s = SizeClass;
    const int32_t half = TmpHalf[s];
    const TBoundRect& search = pCurIdat->rctSearch;
    const int32_t lastX = search.X2 - TmpSize[s];
    const int32_t lastY = search.Y2 - TmpSize[s];
    const double accept = pCurIdat->Compare[0];
    const int32_t row = pCurIdat->tmCus;
    double result = 0;
    for (int32_t f = SetBegin(AnnSetEnd, s); f < AnnSetEnd[s]; ++f) {
        const int32_t qx = a - half + AnnPtX[f] - kAnnulusCentre;
        const int32_t qy = b - half + AnnPtY[f] - kAnnulusCentre;
        if (qx < search.X1 || qx > lastX || qy < search.Y1 || qy > lastY) continue;
        int32_t& memo = imgMatch(qx, qy);
        if (memo == kMemoRejected) continue;
        const double w = memo != 0 ? static_cast<double>(memo / kScoreScale)
                                   : fncProgressive(qx, qy, TRingStage::Second).w;
        if (w >= accept) {
            if (w > result) {
                result = w;
                CandTbl[3][c] = qx;
                CandTbl[4][c] = qy;
                CandTbl[5][c] = ScoreOf(w);
                CandTbl[6][c] = AnnPtAng[row][f];
            }
            if (memo == 0) memo = ScoreOf(w);
        }
        if (memo == 0) memo = kMemoRejected;
    }
    return result;
}

}  // namespace kensa
