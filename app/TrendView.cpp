/*
 * Draws a strip chart of judgement values. addPoint, setThreshold and clear change the state and
 * schedule a repaint. The deque keeps at most kCapacity points, dropping the oldest. paintEvent
 * maps a value from 0 to kTop onto a vertical position and a point's index onto a horizontal one,
 * inside a plot area set in from the widget's margins. It draws the grid and labels, the frame,
 * the dashed threshold if one is set, a grey trace, and then a coloured dot per point.
 */
#include "app/TrendView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTop = 100;  // judgement values are percentages
constexpr int kLeftMargin = 34;
constexpr int kRightMargin = 10;
constexpr int kTopMargin = 10;
constexpr int kBottomMargin = 12;
constexpr qreal kPointRadius = 2.5;
// A dot of radius 2.5 on the 0 or 100 line would otherwise be cut off by the frame.
constexpr qreal kInset = 6;  // between the frame and the 0 and 100 lines, so that points show whole

const QColor kOkPoint(0, 160, 0);
const QColor kNgPoint(255, 0, 0);
const QColor kThresholdLine(0, 90, 255);
const QColor kGridLine(220, 220, 220);
const QColor kTrace(170, 170, 170);

}  // namespace

TrendView::TrendView(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TrendView::addPoint(std::optional<int> value, bool ok) {
    points_.push_back({value, ok});
    // The 301st point pushes out the oldest, so the newest is always last and drawn furthest
    // right.
    if (points_.size() > size_t(kCapacity)) points_.pop_front();
    // update() only schedules a repaint, so adding many points in a row costs one paint.
    update();
}

void TrendView::setThreshold(std::optional<int> threshold) {
    threshold_ = threshold;
    update();
}

void TrendView::clear() {
    points_.clear();
    update();
}

void TrendView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The left margin holds the scale labels; the others only keep the frame off the widget's
    // edge.
    const QRectF plot = QRectF(rect()).adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
    const QRectF values = plot.adjusted(kInset, kInset, -kInset, -kInset);
    // Grows upward from the bottom: with an inner height of 100, a value of 25 sits 25 pixels
    // above the bottom edge.
    const auto yOf = [&](double value) { return values.bottom() - values.height() * value / kTop; };
    // Index 0 falls on the left edge and index 299 on the right, so a chart that is not yet full
    // stops short of the right side.
    const auto xOf = [&](int index) { return values.left() + values.width() * index / (kCapacity - 1); };

    // The scale: lines at 0, 25, 50, 75 and 100, labelled on the left.
    painter.setFont(font());
    // Five passes, one each for 0, 25, 50, 75 and 100.
    for (int value = 0; value <= kTop; value += 25) {
        const double y = yOf(value);
        painter.setPen(QPen(kGridLine, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(palette().color(QPalette::Text));
        // A box 16 pixels tall, centred on the line and right-aligned, ending 6 pixels before the
        // plot.
        painter.drawText(QRectF(0, y - 8, kLeftMargin - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(value));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(plot);

    if (threshold_) {
        const double y = yOf(*threshold_);
        painter.setPen(QPen(kThresholdLine, 1.5, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        // The label is aligned to the bottom of a box that ends just above the dashed line, so it
        // sits over the line at the right.
        painter.drawText(QRectF(plot.left() + 4, y - 16, plot.width() - 8, 15), Qt::AlignRight | Qt::AlignBottom,
                         tr("Judgement threshold %1").arg(*threshold_));
    }

    // A thin trace through the points, then the points over it.
    QPainterPath trace;
    for (int i = 0; i < int(points_.size()); ++i) {
        // An empty value is plotted at 0, as the header says.
        const QPointF at(xOf(i), yOf(points_[size_t(i)].value.value_or(0)));
        if (i == 0)
            trace.moveTo(at);
        else
            trace.lineTo(at);
    }
    painter.setPen(QPen(kTrace, 1));
    painter.drawPath(trace);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < int(points_.size()); ++i) {
        const Point& point = points_[size_t(i)];
        // Colour follows the verdict flag alone, not the value's side of the threshold.
        painter.setBrush(point.ok ? kOkPoint : kNgPoint);
        painter.drawEllipse(QPointF(xOf(i), yOf(point.value.value_or(0))), kPointRadius, kPointRadius);
    }
}
