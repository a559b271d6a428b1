// Fuzz target: the engine's barcode read (ReadBarcode) of slots whose records hold any
// values: regions, windows, links, scan lines, gray conversion, smoothing, separability and
// expected texts, on a small picture with bars painted into it; and the engine's other barcode
// operations (Binarise, OtsuThreshold, PaintRegion) with any arguments.
//
// Every input starts from the same state: fresh slots, no decoder, cleared rasters.
#include <memory>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "FuzzInput.h"
#include "barcode/Code39Reader.h"
#include <kensa/Errors.h>
#include "engine/records/EngineState.h"
#include "engine/InspectionEngine.h"

namespace {

using namespace kensa;
using fuzz::FuzzInput;

constexpr int kHistogramLevels = 256;
constexpr int32_t kMaxPictureWidth = 480;
constexpr int32_t kMaxPictureHeight = 360;
constexpr size_t kMaxExpectedText = 20;
constexpr std::string_view kSymbolCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";

void Require(bool property) {
    if (!property) std::abort();
}

std::unique_ptr<InspectionEngine>& CurrentEngine() {
    static std::unique_ptr<InspectionEngine> engine;
    return engine;
}

InspectionEngine& TheEngine() { return *CurrentEngine(); }

// A fresh engine for every input, so that no input depends on an earlier one.
void ResetState(int32_t slots) {
    CurrentEngine() = std::make_unique<InspectionEngine>();
    TheEngine().Slots().count = slots;
    TheEngine().ResetSlots();
    TheEngine().Picture().work.SetSize(kWorkWidth, kWorkHeight, kWhite);
}

// A picture of the input's size: a light or dark background and vertical or horizontal bars
// given as run lengths from an offset.
void PaintPicture(FuzzInput& in) {
    const int32_t width = in.InRange(1, kMaxPictureWidth);
    const int32_t height = in.InRange(1, kMaxPictureHeight);
    TheEngine().Picture().source.SetSize(width, height, in.Flag() ? kWhite : kBlack);
    const bool vertical = in.Flag();
    int32_t at = in.InRange(0, 255);
    const int32_t from = in.InRange(0, 255);
    const int32_t to = from + in.InRange(0, 255);
    const size_t runs = in.Byte();
    bool dark = true;
    for (size_t i = 0; i < runs; ++i) {
        const int32_t run = 1 + in.Byte() % 12;
        const Rgb colour = dark ? Rgb{20, 20, 20} : Rgb{230, 230, 230};
        for (int32_t a = at; a < at + run; ++a)
            for (int32_t b = from; b <= to; ++b)
                vertical ? TheEngine().Picture().source.SetPixel(a, b, colour) : TheEngine().Picture().source.SetPixel(b, a, colour);
        at += run;
        dark = !dark;
    }
}

bool FitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Mostly a rectangle whose W and H agree with its corners, the corners mostly inside
// width x height; otherwise six values of any kind.
BoundRect AnyRect(FuzzInput& in, int32_t width, int32_t height) {
    if (in.Flag()) {
        const int32_t x1 = in.Field(0, width - 1);
        const int32_t y1 = in.Field(0, height - 1);
        const int32_t x2 = in.Field(std::min(x1, width - 1), width - 1);
        const int32_t y2 = in.Field(std::min(y1, height - 1), height - 1);
        const int64_t w = int64_t{x2} - x1 + 1;
        const int64_t h = int64_t{y2} - y1 + 1;
        if (FitsInt32(w) && FitsInt32(h))
            return {x1, y1, x2, y2, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    }
    return {in.Int32(), in.Int32(), in.Int32(), in.Int32(), in.Int32(), in.Int32()};
}

std::string ExpectedText(FuzzInput& in) {
    std::string text = in.Text(kMaxExpectedText);
    if (in.Flag())
        for (char& c : text)
            c = kSymbolCharacters[static_cast<uint8_t>(c) % kSymbolCharacters.size()];
    return text;
}

void FillRecord(FuzzInput& in, int slot) {
    SlotRecord& r = TheEngine().Slots().entries[slot]->record;
    r.slotKind = in.Flag() ? kBarcodeSlot : in.Field(0, 20);
    r.referenceWindow = in.Flag() ? BoundRect::FromCorners(0, 0, kWorkWidth - 1, kWorkHeight - 1)
                          : AnyRect(in, TheEngine().Picture().source.Width(), TheEngine().Picture().source.Height());
    r.inspectionFrame = AnyRect(in, kWorkWidth, kWorkHeight);
    r.scanLines = in.Field(-1, 6);
    r.grayConversion = in.Field(-1, 3);
    r.smoothing = in.Field(-1, 4);
    r.separabilityPercent = in.Field(-1, 101);
    r.linkedSlot = in.Field(-1, 6);
    if (in.Flag()) r.number = in.Field(-1, 6);
    r.expectedText = ExpectedText(in);
    r.results[6] = in.Field(-628319, 628319);
    r.results[16] = in.Field(-50, kMaxPictureWidth + 50);
    r.results[17] = in.Field(-50, kMaxPictureHeight + 50);
}

void ReadBarcodes(InspectionEngine& engine, FuzzInput& in) {
    for (int slot = 0; slot < TheEngine().Slots().count; ++slot) {
        FillRecord(in, slot);
        try {
            engine.RegisterTemplate(slot);  // a barcode slot: the decoder and TheEngine().Slots().savedReferenceWindows
        } catch (const Error&) {
            // A pattern slot needs a picture reader; there is none here.
        }
        if (in.Flag()) TheEngine().Slots().savedReferenceWindows[slot] = AnyRect(in, TheEngine().Picture().source.Width(), TheEngine().Picture().source.Height());
    }
    const int reads = 1 + in.Byte() % 3;
    for (int i = 0; i < reads; ++i) {
        const int32_t slot = in.Field(-1, kMaxSlots);
        try {
            const int32_t result = engine.ReadBarcode(slot);
            Require(result >= 0 && result <= 2);
            if (result != 0) Require(TheEngine().Slots().entries[slot]->record.verdict == result);
        } catch (const Error&) {
            // Refused settings.
        }
    }
}

void OtherOperations(InspectionEngine& engine, FuzzInput& in) {
    const Point a{in.Field(0, Raster::kColumns), in.Field(0, Raster::kRows)};
    const Point b{in.Field(0, Raster::kColumns), in.Field(0, Raster::kRows)};
    try {
        engine.Binarise(a, b, in.Field(-1, 101), &TheEngine().Rasters().smoothed, &TheEngine().Rasters().gradientX);
    } catch (const Error&) {
    }
    std::array<int32_t, kHistogramLevels> hist{};
    const int32_t levels = in.InRange(0, kHistogramLevels);
    for (int32_t j = 0; j < levels && !in.Empty(); ++j) hist[j] = in.Field(0, 1000);
    double sep = 0;
    const int32_t t = InspectionEngine::OtsuThreshold(hist.data(), levels, sep);
    Require(t >= 0 && t <= std::max(levels - 2, 0));
    try {
        engine.PaintRegion(a, b, &TheEngine().Rasters().gradientX);
    } catch (const Error&) {
        // No slot selected.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    ResetState(in.InRange(0, kMaxSlots));
    InspectionEngine& engine = TheEngine();
    PaintPicture(in);
    TheEngine().Picture().sourceWidth = in.Flag() ? in.Field(0, kMaxPictureWidth) : TheEngine().Picture().source.Width();
    TheEngine().Picture().sourceHeight = in.Flag() ? in.Field(0, kMaxPictureHeight) : TheEngine().Picture().source.Height();
    ReadBarcodes(engine, in);
    OtherOperations(engine, in);
    return 0;
}
