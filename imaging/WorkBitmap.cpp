/*
 * Fills the working bitmap bmpWork, either by copying the reference window of bmpSource pixel for
 * pixel or by drawing the whole source reduced to rctView's size over a background. Both first
 * bring bmpWork to the working size.
 */
#include "imaging/WorkBitmap.h"

#include "bitmap/BitmapUtils.h"

namespace kensa {

namespace {

void EnsureWorkSize() {
    // SetSize refills every pixel, so it is called only when the size is wrong.
    if (bmpWork.Width() != kWorkWidth || bmpWork.Height() != kWorkHeight)
        bmpWork.SetSize(kWorkWidth, kWorkHeight);
}

}  // namespace

void CopyReferenceWindow(const TBoundRect& window) {
    EnsureWorkSize();
    // A source that is already the working size is copied from its origin, and the window is
    // ignored.
    const bool wholePicture = SrcWidth == kWorkWidth && SrcHeight == kWorkHeight;
    const int32_t x = wholePicture ? 0 : window.X1;
    const int32_t y = wholePicture ? 0 : window.Y1;
    bmpWork.CopyRect(0, 0, bmpSource, x, y, kWorkWidth, kWorkHeight);
}

void DrawOverviewPicture(TTriple background) {
    EnsureWorkSize();
    bmpWork.Fill(background);
    const auto reduced = ResampleBitmap(bmpSource, rctView.W, rctView.H);
    bmpWork.Draw(0, 0, *reduced);
}

}  // namespace kensa
