#pragma once
// Pictures for the window tests, written as BMP files into a temporary folder.
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <kensa/Bitmap24.h>

class TestPictures {
public:
    TestPictures();

    // A picture whose every pixel differs from its neighbours: red x, green y, blue x + y.
    static QImage Gradient(int width, int height);
    // A 640 x 480 cut of a photograph of a motorcycle in a workshop.
    static QImage Photograph();
    // The same scene as Photograph(), turned clockwise by `degrees` about `centre` (a point of
    // the cut) and then moved by `shift` pixels.
    static QImage PhotographMoved(QPointF centre, double degrees, QPointF shift);
    // A 640 x 480 photograph of another scene: a cup of coffee.
    static QImage OtherScene();
    // The photograph scaled to the given size.
    static QImage PhotographScaled(int width, int height);

    QString Write(const QImage& image, const QString& name) const;
    // A file named .bmp that holds no picture.
    QString WriteGarbage(const QString& name) const;

    static kensa::Bitmap24 ToBitmap(const QImage& image);

private:
    QTemporaryDir dir_;
};
