#pragma once
// A strip chart of the last judgement values (判定値, 0 to 100) of the line, oldest on the left:
// OK parts green, NG parts red, with the verdict's threshold (判定基準) as a horizontal line.
#include <QWidget>
#include <deque>
#include <optional>

class TrendView : public QWidget {
    Q_OBJECT

public:
    // How many points the chart holds; older ones leave it on the left.
    static constexpr int kCapacity = 300;

    explicit TrendView(QWidget* parent = nullptr);

    // One part: its judgement value, empty when nothing was found (drawn on the 0 line).
    void addPoint(std::optional<int> value, bool ok);
    void setThreshold(std::optional<int> threshold);
    void clear();

    int pointCount() const { return int(points_.size()); }
    std::optional<int> threshold() const { return threshold_; }

    QSize sizeHint() const override { return {640, 180}; }
    QSize minimumSizeHint() const override { return {320, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Point {
        std::optional<int> value;
        bool ok = false;
    };
    std::deque<Point> points_;
    std::optional<int> threshold_;
};
