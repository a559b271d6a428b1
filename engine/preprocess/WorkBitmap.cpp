/*
 * Fills the engine's fixed-size work picture from the loaded source picture. It either copies the
 * reference window pixel for pixel or draws the whole source reduced to the view window's size.
 * Both paths first resize the work bitmap when its size is wrong.
 */
#include "engine/preprocess/WorkBitmap.h"

#include "bitmap/BitmapUtils.h"

namespace kensa {

namespace {

void EnsureWorkSize(Bitmap24& work) {
    if (work.Width() != kWorkWidth || work.Height() != kWorkHeight) work.SetSize(kWorkWidth, kWorkHeight);
}

}  // namespace

void CopyReferenceWindow(PictureState& picture, const BoundRect& window) {
    EnsureWorkSize(picture.work);
    // A source that is already 320 x 240 ignores the window and is copied from its origin.
    const bool wholePicture = picture.sourceWidth == kWorkWidth && picture.sourceHeight == kWorkHeight;
    const int32_t x = wholePicture ? 0 : window.X1;
    const int32_t y = wholePicture ? 0 : window.Y1;
    picture.work.CopyRect(0, 0, picture.source, x, y, kWorkWidth, kWorkHeight);
}

void DrawOverviewPicture(PictureState& picture, Rgb background) {
    EnsureWorkSize(picture.work);
    picture.work.Fill(background);
    const auto reduced = ResampleBitmap(picture.source, picture.viewWindow.W, picture.viewWindow.H);
    picture.work.Draw(0, 0, *reduced);
}

}  // namespace kensa
