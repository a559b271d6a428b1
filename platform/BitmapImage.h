#pragma once
// Qt-side views and drawing on kensa::Bitmap24, whose rows are blue-green-red triples padded to
// four bytes: exactly the memory layout of QImage::Format_BGR888 with the bitmap's stride.
#include <QColor>
#include <QImage>
#include <QPolygon>

#include <kensa/Bitmap24.h>

namespace kensa {

// A QImage over the bitmap's own pixel memory (no copy). Drawing on it draws on the bitmap.
// Valid while the bitmap keeps its size; null for an empty bitmap.
QImage WrapBitmap(Bitmap24& bitmap);
// A read-only QImage over the bitmap's pixel memory, for display.
QImage WrapBitmap(const Bitmap24& bitmap);

// Draws the closed polygon through `corners` with a one-pixel pen, clipped to the bitmap.
// Each side leaves out its end pixel, which the next side starts on, so the outline is
// drawn once all round and a polygon whose corners all coincide draws nothing.
void DrawClosedOutline(Bitmap24& bitmap, const QPolygon& corners, const QColor& color);

}  // namespace kensa
