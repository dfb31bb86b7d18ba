// The chart under the calibration curve after a fit: the residual of every
// point the fit was made on, in lg M (a bar from the zero line, the left
// scale) and as % of M (the number at the bar).  It only draws what the fit
// computed (calibrationcurve.h).
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "calibration/core/calibrationcurve.h"

namespace elvano::calibration::ui {

class ResidualChart : public QWidget {
    Q_OBJECT
public:
    explicit ResidualChart(QWidget* parent);
    // The residuals and the volume range of the chart above (ml).
    void setResiduals(const std::vector<PointResidual>& residuals, long double xFrom, long double xTo);
    const std::vector<PointResidual>& residuals() const { return residuals_; }
    // Where a volume lies on the chart above, in this widget's x pixels (a
    // negative result: outside it); the bars then stand under the points.
    // Without it the widget spreads the volume range over its own width.
    void setAbscissa(std::function<int(long double)> toPixel) { toPixel_ = std::move(toPixel); }
    // The largest |lg residual| the scale shows (at least 0.001).
    long double scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<PointResidual> residuals_;
    long double xFrom_ = 0, xTo_ = 1, scale_ = 0.001L;
    std::function<int(long double)> toPixel_;
};

}  // namespace elvano::calibration::ui
