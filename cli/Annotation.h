#pragma once
// A result drawn as the window shows it: the 320 x 240 reference window with an outline in
// red and the banner's text on a black strip.
#include <QColor>
#include <QImage>
#include <string>
#include <vector>

#include <kensa/Bitmap24.h>
#include <kensa/Geometry.h>

namespace kensa::cli {

struct Annotation {
    std::vector<Point> outline;  // a closed polygon in window pixels; empty: none
    std::string banner;           // UTF-8
    QColor bannerColour;          // the text's colour, as the window's banner shows the verdict
};

// Sets up what drawing text needs: a QGuiApplication on the offscreen platform, made once and
// kept for the process. Qt takes the thread that first uses it for its main thread, so this is
// called on the main thread before any other use of Qt (before a picture is read).
void PrepareAnnotationDrawing();

// `window` with the banner on a strip across its top, or across its bottom when the outline
// reaches into the top strip but not into the bottom one, and the outline drawn over both.
// The result has the window's size.
QImage DrawAnnotation(const Bitmap24& window, const Annotation& annotation);

}  // namespace kensa::cli
