#include "cli/Session.h"

#include <future>

#include "bitmap/Errors.h"
#include "cli/Arguments.h"
#include "imaging/OperatorLogic.h"
#include "imaging/PolarTables.h"
#include "platform/HugePages.h"

namespace kensa::cli {

namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

int32_t RoundHalfUp(long double x) { return static_cast<int32_t>(x + 0.5L); }

void CheckWindowInside(TPoint topLeft, const Bitmap24& picture) {
    const bool inside = topLeft.X >= 0 && topLeft.Y >= 0 &&
                        int64_t{topLeft.X} + kWorkWidth <= picture.Width() &&
                        int64_t{topLeft.Y} + kWorkHeight <= picture.Height();
    if (!inside)
        throw UsageError("--window: a 320 x 240 reference window at (" + std::to_string(topLeft.X) +
                         ", " + std::to_string(topLeft.Y) + ") leaves the " +
                         SizeText(picture.Width(), picture.Height()) + " reference picture");
}

}  // namespace

Session::Session(const SessionOptions& options) {
    // The two longest steps of the start-up overlap: the picture is decoded on a thread of its
    // own while this one fills the tables (on all cores). A failed read is reported once both
    // are done.
    std::future<Bitmap24> reading = std::async(std::launch::async, [&] {
        return reader_.ReadReference(options.reference);
    });
    AdviseHugePages(AngleTbl, sizeof AngleTbl);
    AdviseHugePages(DistTbl, sizeof DistTbl);
    FillPolarTables();
    Bitmap24 picture = reading.get();
    CheckWindowInside(options.window, picture);

    engine_ = StartUpSession();
    engine_->SetPictureReader(&reader_);
    engine_->SetThreadCount(options.threads);
    bmpSource = std::move(picture);
    PlaceFirstPicture(ResetSlots);
    PlaceReferenceWindow(options.window);
}

TImageData& Session::WorkingRecord() { return WorkingSlot()->rcdIdat; }

void Session::PlaceReferenceWindow(TPoint topLeft) {
    TImageData& record = WorkingRecord();
    record.rctSize =
        TBoundRect::FromCorners(topLeft.X, topLeft.Y, topLeft.X + kWorkWidth - 1,
                                topLeft.Y + kWorkHeight - 1);
    RefRects[PrcDataCount - 1] = record.rctSize;
    // Where the window would draw it in the view.
    rctView.X1 = RoundHalfUp(topLeft.X * static_cast<long double>(ScaleX));
    rctView.Y1 = RoundHalfUp(topLeft.Y * static_cast<long double>(ScaleY));
    rctView.X2 = rctView.X1 + rctView.W - 1;
    rctView.Y2 = rctView.Y1 + rctView.H - 1;
}

std::optional<std::string> Session::LoadPicture(const std::string& fileName) {
    try {
        reader_.ReadPicture(fileName, bmpSource);
    } catch (const PictureError& e) {
        return e.reason();
    }
    if (bmpSource.Width() != SrcWidth || bmpSource.Height() != SrcHeight)
        return "the picture is " + SizeText(bmpSource.Width(), bmpSource.Height()) +
               " pixels, the reference " + SizeText(SrcWidth, SrcHeight);
    return std::nullopt;
}

}  // namespace kensa::cli
