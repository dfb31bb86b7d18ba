// Calls into the interpolation library (natural cubic spline) and the
// regression library (straight-line slope and intercept).  Each wrapper
// checks the called library's status and turns a failure there into a
// svx::LibError of this library, so that the caller of an evaluation export
// sees one status with the cause.
#pragma once

#include "types/svxtypes.h"

namespace svx::signa {

// Second derivatives y2[1..n] of the natural cubic spline through
// (x[i], y[i]), i = 1..n (end derivatives 1E30 select the natural ends).
void naturalSpline(PMess x, PMess y, long n, PMess y2);

// Value at u of the spline built by naturalSpline (extrapolated by the end
// segments outside x[1]..x[n]).
Real splineValue(PMess x, PMess y, PMess y2, long n, Real u);

// Least-squares slope of the line through (x[i], y[i]), i = 1..n.
Real lineSlope(PMess x, PMess y, long n);

// Intercept of the line with the given slope through the same points.
Real lineIntercept(PMess x, PMess y, long n, Real slope);

}  // namespace svx::signa
