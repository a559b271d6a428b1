// Polar lookup tables (direction and length of a gradient vector) and the ring and annulus
// point sets, drawn on a private scratch raster and listed in row-major scan order.
#include "engine/tables/PolarTables.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include <kensa/Errors.h>
#include "engine/records/EngineUnits.h"
#include "support/ProcessorFeatures.h"
#include "support/ZeroedAllocation.h"

namespace kensa {

int32_t FullTurn = 0;
uint32_t PolarTbl[kPolarSide][kPolarSide];
int32_t RingPtX[kRingPtCapacity];
int32_t RingPtY[kRingPtCapacity];
int32_t RingPtR[kRingPtCapacity];
int32_t RingPtAng[kRingPtCapacity];
int32_t RingSetEnd[5];
int32_t AnnPtX[kAnnPtCapacity];
int32_t AnnPtY[kAnnPtCapacity];
int32_t AnnPtAng[2][kAnnPtCapacity];
int32_t AnnSetEnd[5];

namespace {

constexpr int32_t kFullTurnUnits = 628319;
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kTwoPi = 2 * kPi;
constexpr long double kHalfPi = kPi / 2;

constexpr int kSetCount = 5;

// Ring stencil: 101 x 101 about (50, 50), scanned over rows and columns 0..105.
constexpr int kStencilCentre = 50;
constexpr int kRingScanLast = 105;

// Annulus drawing: discs about (104, 104); set k spans the square (q, q)-(r - 1, r - 1).
constexpr int kAnnulusCentre = 104;
constexpr int kAnnulusOffset = 4;  // list offsets are relative to (100, 100)
constexpr int kAnnulusFirstQ = 81;
constexpr int kAnnulusFirstR = 128;
constexpr int kAnnulusStep = 20;
constexpr int kAnnulusWidthCut = 14;  // inner diameter = outer diameter - 14
constexpr int kAnnulusScanLastRow = 217;
constexpr int kAnnulusScanLastColumn = 216;

constexpr int kScratchSide = 218;

int32_t ToAngleUnits(long double radians) { return RoundHalfUp(radians * kAngleUnitsPerRadian); }

// Direction of (dx, dy) in [0, 2π), held as a double: the arc tangent, and the turn added to a
// negative one in extended precision.
double DirectionOf(int dx, int dy) {
    double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    if (a < 0) a = static_cast<double>(a + kTwoPi);
    return a;
}

// Direction measured from a quarter turn, brought into (−π, π] and held as a double. Straight
// up, 3π/2, gives π itself: the double nearest to it lies below the extended π.
double DirectionFromQuarterTurn(double direction) {
    double r = static_cast<double>(direction - kHalfPi);
    if (r < 0) r = static_cast<double>(r + kTwoPi);
    if (r > kPi) r = static_cast<double>(r - kTwoPi);
    return r;
}

// Draws the ring and annulus sets on a scratch raster and lists their points.
class PointSetBuilder {
public:
    void Build() {
        BuildRingSets();
        BuildAnnulusSets();
    }

private:
    // ---- Scratch raster ----------------------------------------------------------------------

    void ClearScratch() { std::memset(Scratch, 0, sizeof(Scratch)); }

    void SetScratch(int x, int y, uint8_t value) {
        if (x < 0 || y < 0 || x >= kScratchSide || y >= kScratchSide)
            throw Error("point set drawing: pixel (" + std::to_string(x) + ", " +
                             std::to_string(y) + ") lies outside the scratch raster");
        Scratch[y][x] = value;
    }

    void PlotOctants(int cx, int cy, int x, int y, uint8_t value) {
        SetScratch(cx + x, cy + y, value);
        SetScratch(cx - x, cy + y, value);
        SetScratch(cx + x, cy - y, value);
        SetScratch(cx - x, cy - y, value);
        SetScratch(cx + y, cy + x, value);
        SetScratch(cx - y, cy + x, value);
        SetScratch(cx + y, cy - x, value);
        SetScratch(cx - y, cy - x, value);
    }

    // One-pixel integer midpoint circle of the given radius about (cx, cy).
    void DrawCircle(int cx, int cy, int radius, uint8_t value) {
        int x = radius;
        int y = 0;
        int d = 1 - radius;
        while (y <= x) {
            PlotOctants(cx, cy, x, y, value);
            ++y;
            if (d < 0) {
                d += 2 * y + 1;
            } else {
                --x;
                d += 2 * (y - x) + 1;
            }
        }
    }

    // Pixels within the circle inscribed in the square of odd side `diameter` about (cx, cy).
    void FillDisc(int cx, int cy, int diameter, uint8_t value) {
        const int half = diameter / 2;
        const int limit = diameter * diameter;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx)
                if (4 * (dx * dx + dy * dy) <= limit) SetScratch(cx + dx, cy + dy, value);
    }

    void RequireRoom(int count, int capacity, const char* list) {
        if (count >= capacity)
            throw Error(std::string(list) + " point list is full: room for " +
                             std::to_string(capacity) + " points");
    }

    // ---- Ring sets ---------------------------------------------------------------------------


    // The raster is clear and the rings are drawn outermost first, so nothing lies inside a ring
    // when it is drawn; a pixel shared with an inner ring takes the inner ring's radius.
    void DrawRingSet(int k) {
        ClearScratch();
        for (int r = RingLast[k]; r >= FirstRingOf(k); --r)
            DrawCircle(kStencilCentre, kStencilCentre, RingRadius[r],
                       static_cast<uint8_t>(RingRadius[r]));
    }

    void AppendRingPoint(int& count, int x, int y, int radius) {
        RequireRoom(count, kRingPtCapacity, "ring");
        RingPtX[count] = x;
        RingPtY[count] = y;
        RingPtR[count] = radius;
        RingPtAng[count] = ToAngleUnits(DirectionOf(x - kStencilCentre, y - kStencilCentre));
        ++count;
    }

    void ListRingSet(int& count) {
        for (int y = 0; y <= kRingScanLast; ++y)
            for (int x = 0; x <= kRingScanLast; ++x)
                if (Scratch[y][x] != 0) AppendRingPoint(count, x, y, Scratch[y][x]);
    }

    void BuildRingSets() {
        int count = 0;
        for (int k = 0; k < kSetCount; ++k) {
            DrawRingSet(k);
            ListRingSet(count);
            RingSetEnd[k] = count;
        }
    }

    // ---- Annulus sets ------------------------------------------------------------------------

    static constexpr uint8_t kDiscInk = 1;

    void DrawAnnulusSet(int k) {
        const int q = kAnnulusFirstQ - kAnnulusStep * k;
        const int r = kAnnulusFirstR + kAnnulusStep * k;
        const int outer = r - q;
        ClearScratch();
        FillDisc(kAnnulusCentre, kAnnulusCentre, outer, kDiscInk);
        FillDisc(kAnnulusCentre, kAnnulusCentre, outer - kAnnulusWidthCut, 0);
    }

    void AppendAnnulusPoint(int& count, int x, int y) {
        RequireRoom(count, kAnnPtCapacity, "annulus");
        const double direction = DirectionOf(x - kAnnulusCentre, y - kAnnulusCentre);
        AnnPtX[count] = x - kAnnulusOffset;
        AnnPtY[count] = y - kAnnulusOffset;
        AnnPtAng[0][count] = -ToAngleUnits(direction);
        AnnPtAng[1][count] = -ToAngleUnits(DirectionFromQuarterTurn(direction));
        ++count;
    }

    void ListAnnulusSet(int& count) {
        for (int y = 0; y <= kAnnulusScanLastRow; ++y)
            for (int x = 0; x <= kAnnulusScanLastColumn; ++x)
                if (Scratch[y][x] != 0) AppendAnnulusPoint(count, x, y);
    }

    void BuildAnnulusSets() {
        int count = 0;
        for (int k = 0; k < kSetCount; ++k) {
            DrawAnnulusSet(k);
            ListAnnulusSet(count);
            AnnSetEnd[k] = count;
        }
    }

    uint8_t Scratch[kScratchSide][kScratchSide] = {};  // [y][x]
};

// ---- Polar table ---------------------------------------------------------------------------

// Code that ran before (in the toolkit or the C library) may have left the upper halves of the
// AVX registers in use. The SSE arithmetic and the arc tangent then run with a false
// dependency on them, several times slower, until something clears them; one VZEROUPPER does,
// on processors that have AVX.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void ClearUpperVectorHalves() { __builtin_ia32_vzeroupper(); }
#else
void ClearUpperVectorHalves() {}
#endif

static_assert(kFullTurnUnits <= static_cast<int32_t>(kPolarAngleMask), "an angle must fit its bits");
static_assert(kLongestGradientLength <= static_cast<int32_t>(kPolarLengthMask), "a length must fit its bits");

}  // namespace

uint32_t ComputePolarEntry(int gx, int gy) {
    if (Processor().avx) ClearUpperVectorHalves();
    const int32_t angle = ToAngleUnits(DirectionOf(gx, gy));
    const int32_t length = RoundedLength(gx, gy);
    return kPolarKnownBit | static_cast<uint32_t>(length) << kPolarAngleBits | static_cast<uint32_t>(angle);
}

// The table itself is shared by every engine and needs no filling: its entries are worked out
// as they are first read. A picture's gradients reach it all over, so it is given huge pages.
void PreparePolarTables() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        FullTurn = kFullTurnUnits;
        AdviseHugePages(PolarTbl, sizeof PolarTbl);
    });
}

void BuildPointSets() {
    static std::once_flag built;
    std::call_once(built, [] { PointSetBuilder().Build(); });
}

}  // namespace kensa
