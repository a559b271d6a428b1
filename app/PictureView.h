#pragma once
// An image control: shows its 320 x 240 picture pixel for pixel and reports the mouse.
#include <QPoint>
#include <QWidget>

#include <kensa/Bitmap24.h>

class PictureView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    explicit PictureView(QWidget* parent = nullptr);

    kensa::Bitmap24& picture() { return picture_; }
    const kensa::Bitmap24& picture() const { return picture_; }

    QSize sizeHint() const override { return {kWidth, kHeight}; }

signals:
    // Positions are in the picture's pixels. While a button is held, moves and the release
    // keep arriving here even when the pointer is outside the view.
    void pressed(QPoint position, Qt::MouseButton button);
    void moved(QPoint position);
    void released(QPoint position, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    kensa::Bitmap24 picture_;
};
