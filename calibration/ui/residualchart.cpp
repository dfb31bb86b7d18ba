/*
 * Draws the residuals of a fit as bars around a zero line, with a scale in lg M and the deviation
 * in percent at each bar. setResiduals stores the data, derives the scale and asks for a repaint;
 * paintEvent works from that state alone. With an abscissa function set, the bars follow the pixel
 * positions of another chart, otherwise the volume range is spread over the widget's own plot.
 */
#include "calibration/ui/residualchart.h"

#include <QPainter>
#include <cmath>

#include "platform/core/language.h"

namespace elvano::calibration::ui {

// With this attribute Qt does not clear the background, so paintEvent has to fill the whole
// rectangle itself before drawing.
ResidualChart::ResidualChart(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ResidualChart::setResiduals(const std::vector<PointResidual>& residuals, long double xFrom, long double xTo)
{
    residuals_ = residuals;
    xFrom_ = xFrom;
    // An empty or reversed range becomes 1 ml wide, since paintEvent divides by xTo_ - xFrom_.
    // From 12 to 12 is kept as 12 to 13.
    xTo_ = xTo > xFrom ? xTo : xFrom + 1;
    // The lower limit keeps the division in paintEvent away from zero when every residual is 0.
    // Residuals of 0.012 and -0.03 give a scale of 0.03.
    scale_ = 0.001L;
    for (const PointResidual& r : residuals_) scale_ = std::max(scale_, std::fabs(r.lgResidual));
    update();
}

void ResidualChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm(font());
    const int left = fm.horizontalAdvance(QStringLiteral("-0.0000")) + 12, right = 12;
    const int top = fm.height() + 6, bottom = fm.height() + 8;
    QRect plot(left, top, std::max(1, width() - left - right), std::max(1, height() - top - bottom));
    // Under the chart above: its volume axis, where it shows one.
    const int from = toPixel_ ? toPixel_(xFrom_) : -1, to = toPixel_ ? toPixel_(xTo_) : -1;
    // Both ends must lie inside this widget and in rising order, or the plot keeps its own
    // margins. Ends at 80 and 420 in a widget 500 wide give a plot from 80 with a width of 340.
    const bool aligned = from >= 0 && to > from && to <= width();
    if (aligned) plot = QRect(from, top, to - from, plot.height());
    p.setPen(Qt::black);
    p.drawRect(plot);
    p.drawText(QRect(0, 0, width(), top), Qt::AlignCenter,
               platform::tr2("Residuals of the points: lg M and % of M", "Residuen der Punkte: lg M und % von M"));
    const long double range = 1.4L * scale_;  // room for the labels at the bars
    auto px = [&](long double v) {
        // A single volume can still be outside the other chart; it is then placed by linear
        // interpolation over the same plot.
        if (aligned) {
            const int x = toPixel_(v);
            if (x >= 0) return x;
        }
        return plot.left() + static_cast<int>(std::lround((v - xFrom_) / (xTo_ - xFrom_) * plot.width()));
    };
    // Pixel rows grow downwards, hence the minus. With a scale of 0.05 the range is 0.07, and in a
    // plot 140 high a residual of 0.05 ends 50 pixels above the centre.
    auto py = [&](long double r) {
        return plot.center().y() - static_cast<int>(std::lround(r / range * plot.height() / 2));
    };
    // Zero line and the scale at the left.
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    p.drawLine(plot.left(), py(0), plot.right(), py(0));
    p.setPen(Qt::black);
    // The scale: left of the plot, or inside it when the plot starts where
    // the chart above has its axis.
    for (long double r : {scale_, 0.0L, -scale_}) {
        const QString t = QString::number(static_cast<double>(r), 'f', 4);
        if (plot.left() >= left)
            p.drawText(QRect(0, py(r) - fm.height() / 2, plot.left() - 6, fm.height()),
                       Qt::AlignRight | Qt::AlignVCenter, t);
        else
            p.drawText(QRect(plot.left() + 4, py(r) - fm.height() / 2, left, fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, t);
    }
    p.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), bottom), Qt::AlignCenter, QStringLiteral("v / ml"));
    // A red bar per point, its % of M beside it.
    for (const PointResidual& r : residuals_) {
        const int x = px(r.volume), y0 = py(0), y = py(r.lgResidual);
        p.setPen(QPen(QColor(255, 0, 0), 3));
        p.drawLine(x, y0, x, y);
        p.setPen(Qt::black);
        const QString label = QString::asprintf("%+.1f %%", static_cast<double>(r.percent));
        // The label goes beyond the end of the bar, above for zero and positive residuals and
        // below for negative ones, so it does not cover the bar.
        const int ty = r.lgResidual >= 0 ? y - fm.height() - 1 : y + 1;
        p.drawText(QRect(x - 40, ty, 80, fm.height()), Qt::AlignCenter, label);
    }
}

}  // namespace elvano::calibration::ui
