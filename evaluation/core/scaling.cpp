/*
 * Finds the smallest and largest signal of the peak region and derives the axis ranges from them,
 * with one branch for each detector. The light-scattering branch works in thousandths for the
 * axis, while yMin stays in the signal's own unit. The result needs at least one point, since the
 * first seeds both extremes.
 */
#include "evaluation/core/scaling.h"

#include <algorithm>
#include <cmath>

namespace elvano::evaluation {

EluogramScaling eluogramScaling(const EvaluationResult& r)
{
    const bool lalls = r.detector == Detector::LightScattering;
    EluogramScaling s{};
    const long n = r.n();
    s.xOrigin = std::trunc(r.vL.value());
    // The light-scattering chart takes its y range from all points but the
    // last five.
    const long last = lalls ? std::max<long>(1, n - 5) : n;
    long double ymin = r.y[0].value(), ymax = r.y[0].value();
    for (long i = 0; i < last; ++i) {
        ymin = std::min(ymin, r.y[i].value());
        ymax = std::max(ymax, r.y[i].value());
    }
    if (!lalls) {
        s.title = "Normalized Concentration Signal";
        s.xTitle = "v / mL";
        s.yTitle = "e(v) / mV/g";
        // The extra 1 leaves room on the right: vL 10.7 and vR 15.26 give 5.26, cut to 5.2, then
        // 5, so the range is 6.
        s.xRange = std::trunc(std::trunc((r.vR.value() - s.xOrigin) * 10) / 10) + 1;
        // Lower Ymin to a multiple of 5 (each pass starts from the last).
        for (int i = 1; i <= 5; ++i) {
            // From 13.7 the passes try 13, 12, 11 and 10; 10 is taken, and the last pass tries 6.
            const long double t = std::trunc(ymin - (i - 1));
            if (std::fmod(t, 5.0L) == 0) ymin = t;
        }
        s.yMin = ymin;
        s.yIncrement = ymax - ymin > 300 ? 250 : 20;
        s.yFactor = 1;
        s.ySpan = std::round(std::trunc(ymax) - ymin);
        s.yFrom = std::trunc(ymin);
        s.yTo = std::trunc(ymax);
        s.resizeX = s.xRange;
        s.resizeY = s.ySpan;
        s.resizeYStep = 50;
    } else {
        s.title = "Normalized Lalls Signal";
        s.xTitle = "v / mL";
        s.yTitle = "E(v) / mV/g";
        s.xRange = std::trunc(r.vR.value() - s.xOrigin);
        for (int i = 1; i <= 5; ++i) {
            // The minimum is scaled up for the search and back down when stored: 0.0146 is tried
            // as 14 down to 10 and becomes 0.01.
            const long double t = std::trunc(ymin * 1000 - (i - 1));
            if (std::fmod(t, 5.0L) == 0) ymin = t / 1000;
        }
        s.yMin = ymin;
        s.yIncrement = ymax - ymin > 300 ? 250 : 20;
        s.yFactor = 1000;
        s.ySpan = std::round(std::trunc(ymax * 1000) - ymin * 1000);
        s.yFrom = std::trunc(ymin * 1000);
        s.yTo = s.yIncrement;
        s.resizeX = s.xRange + 0.5L;
        s.resizeY = s.ySpan + 10;
        s.resizeYStep = 25;
    }
    return s;
}

}  // namespace elvano::evaluation
