/*
 * Builds the pictures that the window tests load: synthetic colour gradients, a fixed 640 x 480
 * cut of a photograph, that cut turned and moved or scaled, and a second photograph stretched to
 * the same size. Every builder returns an RGB888 QImage and reads the photographs from disk again
 * on each call. Write and WriteGarbage put files into the object's temporary folder, which lasts
 * as long as the TestPictures object. ToBitmap turns a QImage into the engine's Bitmap24, so tests
 * can compare pixels with what the window shows.
 */
#include "TestPictures.h"

#include <QFile>
#include <QPainter>
#include <QTransform>

namespace {

// The photograph behind every motorcycle picture; KENSA_PHOTO_DIR is joined to the name by literal
// concatenation, so it must expand to a quoted string.
const QString kPhotoFile = QStringLiteral(KENSA_PHOTO_DIR "/motorcycle_left.png");
// Where the 640 x 480 cut lies in the 741 x 500 photograph.
const QPoint kCutOrigin(50, 10);
const QSize kCutSize(640, 480);

// Converting to RGB888 gives every cut the same pixel format whatever the file holds; a file that
// cannot be read gives a null image.
QImage LoadPhoto() { return QImage(kPhotoFile).convertToFormat(QImage::Format_RGB888); }

}  // namespace

TestPictures::TestPictures() = default;

QImage TestPictures::Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    // Each channel wraps every 256 pixels, so in the 1600 x 1200 gradient the columns x and x +
    // 256 share their red value, though neighbours still differ.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

QImage TestPictures::OtherScene() {
    const QImage coffee(QStringLiteral(KENSA_PHOTO_DIR "/coffee.png"));
    // Stretched without keeping the aspect ratio, so the other scene always has the registered 640
    // x 480 size and is never refused for its size.
    return coffee.scaled(kCutSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

QImage TestPictures::Photograph() { return LoadPhoto().copy(QRect(kCutOrigin, kCutSize)); }

QImage TestPictures::PhotographMoved(QPointF centre, double degrees, QPointF shift) {
    const QImage photo = LoadPhoto();
    QImage image(kCutSize, QImage::Format_RGB888);
    // Whatever the turned photograph does not cover stays black.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Cut coordinates: the photograph sits at -kCutOrigin; turn about centre, then move.
    QTransform transform;
    // QTransform applies these steps to a point in the reverse order of the calls: a photo pixel
    // first moves by -kCutOrigin into cut coordinates, then by -centre, is turned by degrees
    // (clockwise on screen, since y points down), and lands at centre + shift.
    transform.translate(centre.x() + shift.x(), centre.y() + shift.y());
    transform.rotate(degrees);
    transform.translate(-centre.x(), -centre.y());
    transform.translate(-kCutOrigin.x(), -kCutOrigin.y());
    painter.setTransform(transform);
    painter.drawImage(0, 0, photo);
    return image;
}

QImage TestPictures::PhotographScaled(int width, int height) {
    return Photograph().scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString TestPictures::Write(const QImage& image, const QString& name) const {
    const QString path = dir_.filePath(name);
    // Always saved as BMP, whatever the name's suffix; a failed write ends the whole test run.
    if (!image.save(path, "BMP")) qFatal("cannot write the test picture %s", qPrintable(path));
    return path;
}

QString TestPictures::WriteGarbage(const QString& name) const {
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write("this is no picture");
    return path;
}

kensa::Bitmap24 TestPictures::ToBitmap(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    kensa::Bitmap24 bitmap(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            // The Rgb value is built blue first, then green, then red.
            bitmap.SetPixel(x, y, {uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c))});
        }
    return bitmap;
}
