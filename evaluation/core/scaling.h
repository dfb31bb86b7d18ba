// The chart ranges of an eluogram window, from the points of the peak region.
#pragma once

#include "evaluation/core/evaluation.h"

namespace elvano::evaluation {

struct EluogramScaling {
    long double xOrigin;     // Trunc(vL): the x label offset
    long double xRange;      // x extent
    long double yMin;        // subtracted from every value (before the factor)
    long double yFactor;     // 1, or 1000 for the light-scattering chart
    long double yFrom, yTo;  // chart y range at creation
    long double yIncrement;  // 20, or 250 for a wide signal
    long double ySpan;       // y extent after every resize
    // Scaling on every resize: (0, resizeX, 0, resizeY, 0.5, resizeYStep).
    long double resizeX, resizeY, resizeYStep;
    const char* title;
    const char* xTitle;
    const char* yTitle;
};

EluogramScaling eluogramScaling(const EvaluationResult& r);

}  // namespace elvano::evaluation
