// Outline drawing on 24-bit bitmaps through the toolkit's painter.
#include <QTest>

#include "platform/BitmapImage.h"

using kensa::Bitmap24;
using kensa::Rgb;

namespace {

// Rgb holds blue, green, red in that order, so this is the pure red the painter writes for
// QColor(255, 0, 0).
constexpr Rgb kRed{0, 0, 255};

int CountColour(const Bitmap24& bitmap, Rgb colour) {
    int count = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) count += bitmap.Pixel(x, y) == colour;
    return count;
}

QPolygon Box(int x1, int y1, int x2, int y2) {
    return QPolygon({QPoint(x1, y1), QPoint(x2, y1), QPoint(x2, y2), QPoint(x1, y2)});
}

}  // namespace

class DrawingTest : public QObject {
    Q_OBJECT

private slots:
    // Odd widths exercise the padding at the end of each row.
    void outlineCoversExactlyTheBorder_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QPolygon>("corners");
        QTest::addColumn<int>("pixels");
        // The expected count is the border alone: a box from 100 to 180 and 100 to 140 is 81 wide
        // and 41 high, giving 2 * 81 top and bottom pixels plus 2 * 39 side pixels not counted
        // there, 240 in all.
        QTest::newRow("box") << 320 << Box(100, 100, 180, 140) << 2 * 81 + 2 * 39;
        // On the 13-wide bitmap the box is 9 wide and 5 high: 2 * 9 + 2 * 3 = 24.
        QTest::newRow("odd-width bitmap") << 13 << Box(2, 3, 10, 7) << 2 * 9 + 2 * 3;
        // A zero-width box from y 5 to 9 is a single column of 5 pixels; a box shrunk to one point
        // is expected to draw nothing.
        QTest::newRow("one column") << 320 << Box(5, 5, 5, 9) << 5;
        QTest::newRow("all corners at one point") << 320 << Box(7, 7, 7, 7) << 0;
        // On the 20 x 20 bitmap only the right edge at x 10 falls inside, one pixel for each of
        // the 20 rows; the other edges lie at -5 or 30.
        QTest::newRow("reaching past the edges") << 20 << Box(-5, -5, 10, 30) << 20;
    }
    void outlineCoversExactlyTheBorder() {
        QFETCH(int, width);
        QFETCH(QPolygon, corners);
        QFETCH(int, pixels);
        // Bitmaps wider than 20 are 240 high; the 13- and 20-wide ones are 20 high, so the edge
        // case clips on both axes.
        Bitmap24 bitmap(width, 20 + (width > 20 ? 220 : 0), kensa::kWhite);
        kensa::DrawClosedOutline(bitmap, corners, QColor(255, 0, 0));
        QCOMPARE(CountColour(bitmap, kRed), pixels);
        const QRect bounds = corners.boundingRect();
        // Corners are only checked when something is drawn and the box starts inside the bitmap;
        // the edge case starts at -5.
        if (pixels > 0 && bounds.left() >= 0) {
            QCOMPARE(bitmap.Pixel(bounds.left(), bounds.top()), kRed);
            QCOMPARE(bitmap.Pixel(bounds.right(), bounds.bottom()), kRed);
        }
    }

    void wrappedImageSharesThePixels() {
        Bitmap24 bitmap(5, 3, kensa::kBlack);
        bitmap.SetPixel(4, 2, {10, 20, 30});
        // The wrapped image uses the bitmap's own rows, so its bytesPerLine matches and the stored
        // 10, 20, 30 reads back as qRgb(30, 20, 10).
        const QImage image = kensa::WrapBitmap(std::as_const(bitmap));
        QCOMPARE(image.pixel(4, 2), qRgb(30, 20, 10));
        QCOMPARE(image.bytesPerLine(), bitmap.BytesPerLine());
        // An empty bitmap wraps to a null image.
        QVERIFY(kensa::WrapBitmap(Bitmap24()).isNull());
    }
};

// Runs this class's slots through QTest; the result is non-zero when any of them fails.
int RunDrawingTests(int argc, char** argv) {
    DrawingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DrawingTest.moc"
