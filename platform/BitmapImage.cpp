/*
 * Views a Bitmap24's memory as a QImage with the same BGR888 layout and stride, and draws outlines
 * on bitmaps through that view with QPainter.
 */
#include "platform/BitmapImage.h"

#include <QPainter>
#include <QPen>

namespace kensa {

QImage WrapBitmap(Bitmap24& bitmap) {
    // An empty bitmap gives a null QImage, which DrawClosedOutline takes as nothing to draw on.
    if (bitmap.Empty()) return {};
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(),
                  QImage::Format_BGR888);
}

QImage WrapBitmap(const Bitmap24& bitmap) {
    if (bitmap.Empty()) return {};
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(),
                  QImage::Format_BGR888);
}

void DrawClosedOutline(Bitmap24& bitmap, const QPolygon& corners, const QColor& color) {
    QImage image = WrapBitmap(bitmap);
    if (image.isNull() || corners.isEmpty()) return;
    QPainter painter(&image);
    // With antialiasing off, the one-pixel pen sets whole pixels in exactly the given colour and
    // never blends.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A flat cap leaves out each segment's last pixel.
    painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPolygon closed = corners;
    // drawPolyline does not join the last point to the first, so the first corner is appended to
    // close the outline.
    closed << corners.first();
    painter.drawPolyline(closed);
}

}  // namespace kensa
