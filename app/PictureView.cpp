/*
 * Shows a picture held in a 24-bit bitmap, drawn unscaled at the top-left corner, and turns each
 * mouse press, move and release into a signal that carries whole picture pixels. The owner draws
 * into picture() and then calls update().
 */
#include "app/PictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/BitmapImage.h"

namespace {

// The pixel under the pointer, also for fractional positions left of or above the view.
QPoint PixelAt(const QMouseEvent* event) {
    const QPointF p = event->position();
    // std::floor rather than a plain cast: a pointer at x = -0.4 gives pixel -1, while truncation
    // would give 0 and report a spot left of the view as column 0.
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

}  // namespace

PictureView::PictureView(QWidget* parent)
    : QWidget(parent), picture_(kWidth, kHeight, kensa::kWhite) {
    // Qt then skips erasing the background before each paint, so the picture is drawn straight
    // over what was there.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Passes the picture as const, so WrapBitmap only gets read access to it.
    const QImage image = kensa::WrapBitmap(std::as_const(picture_));
    // A null image leaves the view unpainted.
    if (!image.isNull()) painter.drawImage(0, 0, image);
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    emit pressed(PixelAt(event), event->button());
}

void PictureView::mouseMoveEvent(QMouseEvent* event) { emit moved(PixelAt(event)); }

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    emit released(PixelAt(event), event->button());
}
