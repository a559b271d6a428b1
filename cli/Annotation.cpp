#include "cli/Annotation.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <clocale>
#include <memory>
#include <string>

#include "platform/BannerFont.h"
#include "platform/BitmapImage.h"

namespace kensa::cli {

namespace {

const QColor kOutlineColour(255, 0, 0);
constexpr Rgb kOutlinePixel{0, 0, 255};  // the same red, blue-green-red
const QColor kStripColour(0, 0, 0);
constexpr int kStripPadding = 4;
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;

QPolygon Polygon(const std::vector<Point>& points) {
    QPolygon polygon;
    for (const Point p : points) polygon << QPoint(p.X, p.Y);
    return polygon;
}

// The result line's values are set apart by three spaces: a line that is too wide breaks
// there, as many values to a line as fit. Qt's own word wrap is left for a value wider than
// the line.
QString BrokenAtGaps(const QFont& font, const QString& text, int width) {
    const QString gap = QStringLiteral("   ");
    const QFontMetrics metrics(font);
    QStringList lines;
    for (const QString& part : text.split(gap)) {
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + gap + part) <= width)
            lines.back() += gap + part;
        else
            lines << part;
    }
    return lines.join(QLatin1Char('\n'));
}

int TextHeight(const QFont& font, const QString& text, int width) {
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, width, 0), kTextFlags, text);
    return bounds.height();
}

// Across the top, unless the outline reaches into a strip there but not into one across the
// bottom.
QRect BannerStrip(QSize size, int height, const QPolygon& outline) {
    const QRect top(0, 0, size.width(), height);
    if (outline.isEmpty()) return top;
    const QRect bounds = outline.boundingRect();
    const bool inTop = bounds.top() < height;
    const bool inBottom = bounds.bottom() >= size.height() - height;
    return inTop && !inBottom ? QRect(0, size.height() - height, size.width(), height) : top;
}

void DrawBanner(Bitmap24& picture, const QString& text, const QColor& colour,
                const QPolygon& outline) {
    QImage image = WrapBitmap(picture);
    const QFont font = BannerFont();
    const int textWidth = image.width() - 2 * kStripPadding;
    const QString lines = BrokenAtGaps(font, text, textWidth);
    const int height =
        std::min(TextHeight(font, lines, textWidth) + 2 * kStripPadding, image.height());
    const QRect strip = BannerStrip(image.size(), height, outline);
    QPainter painter(&image);
    painter.fillRect(strip, kStripColour);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(strip.adjusted(kStripPadding, kStripPadding, -kStripPadding, -kStripPadding),
                     kTextFlags, lines);
}

// Qt draws text only once a QGuiApplication has set up its fonts; kensa-cli has none of its
// own. The offscreen platform needs no display.
std::unique_ptr<QGuiApplication> MakeApplication() {
    static int argc = 3;
    static char name[] = "kensa-cli";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platformOption, platform, nullptr};
    // Qt sets the C library's locale to the user's; the engine's numbers are printed with
    // printf and read back, so kensa-cli keeps the locale it ran in before.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    std::setlocale(LC_ALL, locale.c_str());
    return application;
}

}  // namespace

void PrepareAnnotationDrawing() {
    if (QCoreApplication::instance()) return;
    // Made with its first use, so that it is released at exit before the parts of Qt it uses
    // (which release their fonts with it).
    static const std::unique_ptr<QGuiApplication> application = MakeApplication();
}

QImage DrawAnnotation(const Bitmap24& window, const Annotation& annotation) {
    PrepareAnnotationDrawing();
    Bitmap24 picture = window;
    const QPolygon outline = Polygon(annotation.outline);
    DrawBanner(picture, QString::fromStdString(annotation.banner), annotation.bannerColour, outline);
    DrawClosedOutline(picture, outline, kOutlineColour);  // as the window draws it
    // Qt's line rasteriser may leave out the first pixel of a slanting side; the corners the
    // result line reports are always marked.
    for (const Point corner : annotation.outline) picture.SetPixel(corner.X, corner.Y, kOutlinePixel);
    return WrapBitmap(std::as_const(picture)).copy();
}

}  // namespace kensa::cli
