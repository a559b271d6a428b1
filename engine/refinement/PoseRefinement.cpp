// Sub-pixel pose refinement after an OK inspection.
//
// Method: Gauss-Newton on the model  template ≈ a · picture(pose) + b  over the pose (x, y,
// theta), the gain a and the offset b. For a fixed pose the best a and b leave the residual
// S_TT · (1 - ρ²), where ρ is the normalised correlation and S_TT depends on the template
// alone, so the least-squares minimum is the maximum of the normalised correlation. The
// picture is sampled by cubic convolution (Keys, a = -1/2), whose derivatives are continuous;
// cheaper steps with bilinear sampling and on a coarser lattice of samples bring the pose near
// the optimum first (see kStages).
//
// Chosen by measurement on 96 photographs moved by fractional amounts and turned, half of
// them slightly (under a degree either way), half anywhere on the circle; half resampled
// bilinearly, half with Lanczos-3; a third with noise, a third with a brightness change.
// Median centre error in pixels, slight turns (bilinear / Lanczos scenes) and any turn:
//   bilinear sampling, as verification samples     0.070 / 0.030     0.006
//   cubic convolution (this method)                0.038 / 0.010     0.004
//   cubic B-spline, prefiltered                    0.037 / 0.009     0.004
//   coordinate search with parabolic fits on the bilinear correlation: about as bilinear
//   Gauss-Newton, in two and a half times its time.
// Bilinear sampling pulls the pose towards whole pixels; turned slightly, every sample lies at
// nearly the same fraction between pixels, so that pull adds up instead of averaging out. What
// remains with cubic sampling on the bilinear scenes is their own blur, which depends on the
// fraction. The B-spline gains nothing worth its prefilter.
//
// The result never scores below the verified candidate: when the refined pose's correlation
// (cubic sampling) does not reach the verified one, the start is returned with the verified
// value. All arithmetic is IEEE double in a fixed order, one thread, no fused multiply-adds;
// only sine and cosine come from the C library, as everywhere in the engine. So the same
// input gives the same output in every build.
#include "engine/refinement/PoseRefinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <span>

#include "engine/records/EngineUnits.h"
#include "engine/tables/PolarTables.h"

namespace kensa {

namespace {

constexpr int32_t kLargestSizeClass = 4;

// Bilinear samples need their 2 x 2 neighbourhood inside the raster; elsewhere the sample is 0,
// as in verification.
constexpr int kSampleFirst = 1;
constexpr int kSampleLastX = kWorkWidth - 2;
constexpr int kSampleLastY = kWorkHeight - 2;

// No single step moves a point of the frame by more than kMaxStepPx, and no pose further than
// kMaxDriftPx from the start is considered: the search's candidate is within about a pixel,
// and the refinement must stay on the pattern it verified.
constexpr double kMaxStepPx = 1.0;
constexpr double kMaxDriftPx = 4.0;
// The fine lattice takes every pixel of the frame unless that is more than kLatticeBudget
// (never for frames the window draws); the coarse lattice every second row and column of the
// fine one, unless that leaves fewer than kCoarseMinimum samples.
constexpr int kLatticeBudget = 8192;
constexpr int kCoarseMinimum = 512;

constexpr long double kDegreesPerRadian = 180.0L / std::numbers::pi_v<long double>;
constexpr double kFullCircleDeg = 360.0;
constexpr double kHalfCircleDeg = 180.0;

// The pose: where the frame's anchor pixel ((W - 1) div 2, (H - 1) div 2) lies in the working
// raster, and the rotation in the convention of results[6].
struct Pose {
    double x;
    double y;
    double theta;
};

struct FrameShape {
    int32_t W;
    int32_t H;
    int32_t anchorX;  // (W - 1) div 2
    int32_t anchorY;
    double rim;  // distance from the anchor to the farthest frame pixel
};

FrameShape ShapeOf(const BoundRect& frame) {
    const int32_t ax = (frame.W - 1) / 2;
    const int32_t ay = (frame.H - 1) / 2;
    const double dx = std::max(ax, frame.W - 1 - ax);
    const double dy = std::max(ay, frame.H - 1 - ay);
    return {frame.W, frame.H, ax, ay, std::hypot(dx, dy)};
}

// The verified candidate: the verification centre of the winning pair and its rotation.
Pose StartPose(const SlotRecord& r) {
    const int64_t half = TmpHalf[r.sizeClass];
    const int64_t px = r.results[0] + half, py = r.results[1] + half;
    const int64_t qx = r.results[3] + half, qy = r.results[4] + half;
    return {static_cast<double>((qx - px) / 2 + px), static_cast<double>((qy - py) / 2 + py),
            static_cast<double>(r.results[6] / kAngleUnitsPerRadian)};
}

// ---- Sampling ----------------------------------------------------------------------------

// A sample of the picture and its derivatives along x and y; all 0 outside the area the
// interpolant can reach, which then counts as 0 as in verification.
struct Sample {
    double value = 0;
    double dx = 0;
    double dy = 0;
};

// Trunc(u) lies in first..last exactly when first <= u < last + 1; testing before converting
// keeps far-off points from overflowing the conversion.
bool Reaches(double u, double v, int lastX, int lastY) {
    return u >= kSampleFirst && u < lastX + 1 && v >= kSampleFirst && v < lastY + 1;
}

// Bilinear, as verification samples: the 2 x 2 neighbourhood.
Sample BilinearSample(const Raster& G, double u, double v) {
    if (!Reaches(u, v, kSampleLastX, kSampleLastY)) return {};
    const int32_t iu = static_cast<int32_t>(u);
    const int32_t iv = static_cast<int32_t>(v);
    const double fu = u - iu;
    const double fv = v - iv;
    const double a = G(iu, iv), b = G(iu + 1, iv), c = G(iu, iv + 1), d = G(iu + 1, iv + 1);
    const double left = (1 - fv) * a + fv * c;
    const double right = (1 - fv) * b + fv * d;
    return {(1 - fu) * left + fu * right, right - left, (1 - fu) * (c - a) + fu * (d - b)};
}

// Cubic convolution (Keys, a = -1/2) over the 4 x 4 neighbourhood, which reaches one pixel
// less far to the right and down than the bilinear one.
constexpr int kCubicLastX = kWorkWidth - 3;
constexpr int kCubicLastY = kWorkHeight - 3;

// Weights of the neighbours at -1, 0, 1, 2 for a fraction t, and their derivatives.
void CubicWeights(double t, double w[4], double dw[4]) {
    const double t2 = t * t;
    w[0] = ((-0.5 * t + 1) * t - 0.5) * t;
    w[1] = (1.5 * t - 2.5) * t2 + 1;
    w[2] = ((-1.5 * t + 2) * t + 0.5) * t;
    w[3] = (0.5 * t - 0.5) * t2;
    dw[0] = (-1.5 * t + 2) * t - 0.5;
    dw[1] = (4.5 * t - 5) * t;
    dw[2] = (-4.5 * t + 4) * t + 0.5;
    dw[3] = (1.5 * t - 1) * t;
}

Sample CubicSample(const Raster& G, double u, double v) {
    if (!Reaches(u, v, kCubicLastX, kCubicLastY)) return {};
    const int32_t iu = static_cast<int32_t>(u);
    const int32_t iv = static_cast<int32_t>(v);
    double wx[4], dwx[4], wy[4], dwy[4];
    CubicWeights(u - iu, wx, dwx);
    CubicWeights(v - iv, wy, dwy);
    Sample s;
    for (int i = 0; i < 4; ++i) {
        const int32_t x = iu - 1 + i;
        double column = 0, columnDy = 0;
        for (int j = 0; j < 4; ++j) {
            const double p = G(x, iv - 1 + j);
            column += wy[j] * p;
            columnDy += dwy[j] * p;
        }
        s.value += wx[i] * column;
        s.dx += dwx[i] * column;
        s.dy += wx[i] * columnDy;
    }
    return s;
}

enum class Interpolation { Bilinear, Cubic };

// ---- Gauss-Newton ------------------------------------------------------------------------

// The sums one Gauss-Newton step needs. With the unknowns (x, y, theta, a, b) the Jacobian row
// of a sample is a·(gx, gy, gθ), I, 1 and its residual a·I + b - T; the sums below are taken
// without the factor a, which the step applies.
constexpr int kUnknowns = 5;
constexpr int kGainColumn = 3;  // the sample value I
constexpr int kOffsetColumn = 4;

struct StepSums {
    int32_t n = 0;
    double JJ[kUnknowns][kUnknowns] = {};  // upper triangle of Σ J Jᵀ (J = gx, gy, gθ, I, 1)
    double JT[kUnknowns] = {};             // Σ J T
    double sumT = 0;
    double sumTT = 0;
};

template <Interpolation kind>
StepSums Accumulate(const Raster& G, const RefinementSlot& slot, const FrameShape& f, const Pose& p,
                    int32_t stride) {
    const double c = std::cos(p.theta), s = std::sin(p.theta);
    StepSums sums;
    for (int32_t j = 0; j < f.H; j += stride) {
        const double oy = j - f.anchorY;
        for (int32_t i = 0; i < f.W; i += stride) {
            const double ox = i - f.anchorX;
            const double u = p.x + c * ox + s * oy, v = p.y - s * ox + c * oy;
            const Sample q =
                kind == Interpolation::Cubic ? CubicSample(G, u, v) : BilinearSample(G, u, v);
            // d(u, v)/dθ = (-s·ox + c·oy, -c·ox - s·oy)
            const double gTheta = q.dx * (-s * ox + c * oy) + q.dy * (-c * ox - s * oy);
            const double J[kUnknowns] = {q.dx, q.dy, gTheta, q.value, 1.0};
            const double T = slot.templatePixels[static_cast<size_t>(j) * f.W + i];
            for (int r = 0; r < kUnknowns; ++r) {
                for (int k = r; k < kUnknowns; ++k) sums.JJ[r][k] += J[r] * J[k];
                sums.JT[r] += J[r] * T;
            }
            sums.sumT += T;
            sums.sumTT += T * T;
            ++sums.n;
        }
    }
    return sums;
}

// Normalised correlation of the samples from the sums; kUndefined when either side is flat.
constexpr double kUndefined = -2;
double CorrelationOf(const StepSums& s) {
    const double sumI = s.JJ[kGainColumn][kOffsetColumn];
    const double sumII = s.JJ[kGainColumn][kGainColumn];
    const double sumTI = s.JT[kGainColumn];
    const double varI = s.n * sumII - sumI * sumI;
    const double varT = s.n * s.sumTT - s.sumT * s.sumT;
    if (varI <= 0 || varT <= 0) return kUndefined;
    return (s.n * sumTI - sumI * s.sumT) / std::sqrt(varI * varT);
}

// Solves A d = g by Gaussian elimination with partial pivoting; false when A is singular.
bool SolveNormal(std::array<std::array<double, kUnknowns>, kUnknowns> A,
                 std::array<double, kUnknowns> g, std::array<double, kUnknowns>& d) {
    for (int k = 0; k < kUnknowns; ++k) {
        int pivot = k;
        for (int r = k + 1; r < kUnknowns; ++r)
            if (std::fabs(A[r][k]) > std::fabs(A[pivot][k])) pivot = r;
        if (A[pivot][k] == 0) return false;
        std::swap(A[pivot], A[k]);
        std::swap(g[pivot], g[k]);
        for (int r = k + 1; r < kUnknowns; ++r) {
            const double m = A[r][k] / A[k][k];
            for (int c = k; c < kUnknowns; ++c) A[r][c] -= m * A[k][c];
            g[r] -= m * g[k];
        }
    }
    for (int k = kUnknowns - 1; k >= 0; --k) {
        double v = g[k];
        for (int c = k + 1; c < kUnknowns; ++c) v -= A[k][c] * d[c];
        d[k] = v / A[k][k];
    }
    return true;
}

// The Gauss-Newton step in pose from the sums at the current pose, with gain and offset fitted
// anew; false when the normal equations are singular.
bool PoseStep(const StepSums& s, double& dx, double& dy, double& dTheta) {
    const double sumI = s.JJ[kGainColumn][kOffsetColumn];
    const double sumII = s.JJ[kGainColumn][kGainColumn];
    const double varI = s.n * sumII - sumI * sumI;
    if (varI <= 0) return false;
    const double a = (s.n * s.JT[kGainColumn] - sumI * s.sumT) / varI;
    const double b = (s.sumT - a * sumI) / s.n;
    const double scale[kUnknowns] = {a, a, a, 1, 1};
    std::array<std::array<double, kUnknowns>, kUnknowns> A{};
    std::array<double, kUnknowns> g{};
    for (int r = 0; r < kUnknowns; ++r) {
        for (int k = r; k < kUnknowns; ++k) A[r][k] = A[k][r] = scale[r] * scale[k] * s.JJ[r][k];
        // -Σ J'(a·I + b - T) with J' = scale·J; Σ J·1 is the offset column.
        const double sumJI = r <= kGainColumn ? s.JJ[r][kGainColumn] : sumI;
        g[r] = -scale[r] * (a * sumJI + b * s.JJ[r][kOffsetColumn] - s.JT[r]);
    }
    std::array<double, kUnknowns> d{};
    if (!SolveNormal(A, g, d)) return false;
    dx = d[0];
    dy = d[1];
    dTheta = d[2];
    return std::isfinite(dx) && std::isfinite(dy) && std::isfinite(dTheta);
}

// How far a change of pose moves the frame's farthest point, at most.
double Reach(const FrameShape& f, double dx, double dy, double dTheta) {
    return std::hypot(dx, dy) + f.rim * std::fabs(dTheta);
}

// Samples are taken on every stride-th row and column of the frame.
int64_t LatticeSize(const FrameShape& f, int32_t stride) {
    return int64_t{(f.W + stride - 1) / stride} * ((f.H + stride - 1) / stride);
}

// The finest lattice within the budget.
int32_t FineStride(const FrameShape& f) {
    int32_t stride = 1;
    while (LatticeSize(f, stride) > kLatticeBudget) ++stride;
    return stride;
}

// Twice as coarse, while that still leaves enough samples to fix five unknowns well.
int32_t CoarseStride(const FrameShape& f) {
    const int32_t fine = FineStride(f);
    return LatticeSize(f, 2 * fine) >= kCoarseMinimum ? 2 * fine : fine;
}

enum class Lattice { Coarse, Fine };

struct Stage {
    Interpolation interpolation;
    Lattice lattice;
    int maxSteps;
    double settledPx;  // a step that moves no frame point further than this ends the stage
};

// Cheap steps first: bilinear on the coarse lattice brings the pose to within about a tenth of
// a pixel of the optimum, cubic on the coarse lattice a little nearer. The coarse lattice's
// optimum still lies up to several hundredths of a pixel from the fine one, which the fine
// steps then settle to a few thousandths.
constexpr Stage kStages[] = {{Interpolation::Bilinear, Lattice::Coarse, 6, 0.02},
                             {Interpolation::Cubic, Lattice::Coarse, 4, 0.01},
                             {Interpolation::Cubic, Lattice::Fine, 3, 0.005}};

struct Scored {
    Pose pose;
    double correlation;  // kUndefined when no pose could be scored
};

StepSums AccumulateFor(const Stage& stage, const Raster& G, const RefinementSlot& slot,
                       const FrameShape& f, const Pose& p) {
    const int32_t stride = stage.lattice == Lattice::Coarse ? CoarseStride(f) : FineStride(f);
    return stage.interpolation == Interpolation::Cubic
               ? Accumulate<Interpolation::Cubic>(G, slot, f, p, stride)
               : Accumulate<Interpolation::Bilinear>(G, slot, f, p, stride);
}

// Gauss-Newton steps from `from`, never further than kMaxDriftPx from `start`; returns the
// evaluated pose of highest correlation in the stage's sampling.
Scored Iterate(const Stage& stage, const Raster& G, const RefinementSlot& slot, const FrameShape& f,
               const Pose& start, const Pose& from) {
    Pose p = from;
    Scored best{from, kUndefined};
    for (int step = 0; step < stage.maxSteps; ++step) {
        const StepSums sums = AccumulateFor(stage, G, slot, f, p);
        const double score = CorrelationOf(sums);
        if (score > best.correlation) best = {p, score};
        double dx, dy, dTheta;
        if (!PoseStep(sums, dx, dy, dTheta)) break;
        const double reach = Reach(f, dx, dy, dTheta);
        if (reach < stage.settledPx) break;
        if (reach > kMaxStepPx) {
            const double shrink = kMaxStepPx / reach;
            dx *= shrink;
            dy *= shrink;
            dTheta *= shrink;
        }
        const Pose next{p.x + dx, p.y + dy, p.theta + dTheta};
        if (Reach(f, next.x - start.x, next.y - start.y, next.theta - start.theta) > kMaxDriftPx)
            break;
        p = next;
    }
    return best;
}

// ---- Reporting ---------------------------------------------------------------------------

// The clockwise turn in degrees in the result line's range for the arrangement.
double TiltOf(double theta, int32_t arrangement) {
    double deg = static_cast<double>(-(theta * kDegreesPerRadian));
    if (arrangement == 0) {
        deg = std::fmod(deg, kFullCircleDeg);
        if (deg < 0) deg += kFullCircleDeg;
        if (deg >= kFullCircleDeg) deg = 0;  // a tiny negative angle rounds up to 360
    } else {
        deg = std::fmod(deg, kFullCircleDeg);
        if (deg > kHalfCircleDeg) deg -= kFullCircleDeg;
        if (deg <= -kHalfCircleDeg) deg += kFullCircleDeg;
    }
    return deg + 0.0;  // no negative zero
}

// The corners are checked first, so that the sizes are compared without overflow.
bool FrameInsideRaster(const BoundRect& r) {
    return r.X1 >= 0 && r.Y1 >= 0 && r.X2 < kWorkWidth && r.Y2 < kWorkHeight && r.X1 <= r.X2 &&
           r.Y1 <= r.Y2 && r.X2 - r.X1 + 1 == r.W && r.Y2 - r.Y1 + 1 == r.H;
}

}  // namespace

RefinementSlot RefinementSlotOf(const InspectionSlot& slot) {
    const size_t count = static_cast<size_t>(std::clamp<int32_t>(slot.templatePixelCount, 0, kPositionCount));
    return {slot.record, std::span(slot.templatePixels).first(count), slot.templateSpread};
}

std::string PoseRefinementObstacle(const RefinementSlot& slot) {
    const SlotRecord& r = slot.record;
    if (r.verdict != kFound)
        return "pose refinement: the last inspection of the slot did not find the pattern";
    if (r.sizeClass < 1 || r.sizeClass > kLargestSizeClass)
        return "pose refinement: size class " + std::to_string(r.sizeClass) + " is not one of 1 to 4";
    if (r.squareArrangement != 0 && r.squareArrangement != 1)
        return "pose refinement: arrangement " + std::to_string(r.squareArrangement) +
               " is neither 0 (wide) nor 1 (tall)";
    if (!FrameInsideRaster(r.inspectionFrame))
        return "pose refinement: the inspection frame is not a rectangle inside the 320 x 240 "
               "working raster";
    if (static_cast<size_t>(int64_t{r.inspectionFrame.W} * r.inspectionFrame.H) != slot.templatePixels.size())
        return "pose refinement: the template holds " + std::to_string(slot.templatePixels.size()) +
               " pixels but the inspection frame has " + std::to_string(r.inspectionFrame.W) + " x " +
               std::to_string(r.inspectionFrame.H) + " (the frame was drawn again after registration)";
    if (!(slot.templateSpread > 0))
        return "pose refinement: the template is uniform, so no correlation is defined";
    return {};
}

RefinedPose RefinePose(const Raster& gray, const RefinementSlot& slot, const BoundRect& window) {
    if (!PoseRefinementObstacle(slot).empty()) return {};
    const SlotRecord& r = slot.record;
    const FrameShape f = ShapeOf(r.inspectionFrame);
    const Pose start = StartPose(r);
    const double verified = static_cast<double>(r.results[7] / kScoreScale);

    Scored refined{start, kUndefined};
    for (const Stage& stage : kStages) refined = Iterate(stage, gray, slot, f, start, refined.pose);
    const bool better = refined.correlation >= verified;
    const Pose pose = better ? refined.pose : start;

    // The anchor is the frame's centre when W and H are odd (every frame the window draws);
    // otherwise the centre lies half a pixel further right or down, turned with the frame.
    const double hx = (f.W - 1) / 2.0 - f.anchorX;
    const double hy = (f.H - 1) / 2.0 - f.anchorY;
    const double c = std::cos(pose.theta), s = std::sin(pose.theta);
    RefinedPose out;
    out.valid = true;
    out.x = window.X1 + (pose.x + c * hx + s * hy);
    out.y = window.Y1 + (pose.y - s * hx + c * hy);
    out.tiltDeg = TiltOf(pose.theta, r.squareArrangement);
    out.correlation = better ? refined.correlation : verified;
    return out;
}

DetachedRefinement::DetachedRefinement(const Raster& gray, const InspectionSlot& slot)
    : gray_(std::make_unique<Raster>(gray)), record_(slot.record) {
    const std::span<const int32_t> pixels = RefinementSlotOf(slot).templatePixels;
    templatePixels_.assign(pixels.begin(), pixels.end());
    templateSpread_ = slot.templateSpread;
}

RefinedPose DetachedRefinement::Refine() const {
    return RefinePose(*gray_, RefinementSlot{record_, templatePixels_, templateSpread_}, record_.referenceWindow);
}

}  // namespace kensa
