/*
 * Turns a signal and its two ranges into a baseline: points are sorted into a left and a right
 * segment, each segment is fitted with its own model, and the curves are evaluated over the whole
 * abscissa array. Evaluation tests the limits again for every point, so it needs the same limits
 * that were used to collect the segments. Points between the ranges are filled in a second pass,
 * because the spline takes the finished side values as its nodes. The libraries report failure
 * through a last-error state, which is read after each call and turned into an exception.
 */
#include "analysis/core/baseline.h"

#include "libs/svxmath3/svxmath3.h"
#include "libs/svxstat1/svxstat1.h"
#include "libs/svxstat2/svxstat2.h"
#include "types/scitext.h"

namespace elvano::analysis {

namespace {

// Both ends count as inside. With lo above hi no value matches, so reversed limits give an empty
// range.
bool inRange(long double v, const Real& lo, const Real& hi) { return lo.value() <= v && v <= hi.value(); }

SegmentProblem failure(const char* text)
{
    SegmentProblem p;
    p.kind = SegmentProblem::FitFailed;
    // The null test is needed because building a std::string from a null pointer is undefined.
    p.detail = text ? text : "";
    return p;
}

}  // namespace

void collectSegments(const Real* x, const Real* y, long n, const grenzen& limits, Segment& left, Segment& right)
{
    svx::checkCount("signal points", n);
    // Resetting the counts is enough to empty the segments: append writes at n + 1, and older
    // elements beyond n are not read.
    left.n = 0;
    right.n = 0;
    for (long i = 0; i < n; ++i) {
        const long double v = x[i].value();
        if (inRange(v, limits.gr1, limits.gr2)) left.append(x[i], y[i]);
        if (inRange(v, limits.gr3, limits.gr4)) right.append(x[i], y[i]);
    }
}

ModelFit fitBaselineModel(const Segment& segment, int model, Side side)
{
    // The error is filed under StraightLine so that the message shows a real formula, since
    // modelFormula gives "?" for an unknown number. The rejected number goes into the detail.
    if (model < FirstModel || model > LastModel) {
        SegmentProblem p;
        p.kind = SegmentProblem::FitFailed;
        p.detail = "unknown model " + std::to_string(model);
        throw BaselineError(side, StraightLine, p);
    }
    if (auto p = segmentProblem(segment.px(), segment.py(), segment.n, model)) throw BaselineError(side, model, *p);

    ModelFit fit;
    fit.model = model;
    PMess x = segment.px();
    PMess y = segment.py();
    const Integer n = segment.n;
    if (model == StraightLine) {
        // The slope comes first because D_BER takes it as an input; the error state is tested in
        // between so that a failed slope is not used.
        fit.k = K_BER(x, y, n);
        if (SVXSTAT1_LASTERROR() != SVX_OK) throw BaselineError(side, model, failure(SVXSTAT1_LASTERRORTEXT()));
        fit.d = D_BER(x, y, n, fit.k);
        if (SVXSTAT1_LASTERROR() != SVX_OK) throw BaselineError(side, model, failure(SVXSTAT1_LASTERRORTEXT()));
        return fit;
    }
    auto residuals = std::make_unique<Mess>();
    PMess abstand = residuals->first();
    switch (model) {
    case 1: LOG_REGRESSION_1(x, y, &abstand, n, &fit.a, &fit.b, &fit.res, &fit.sigma); break;
    case 2: LOG_REGRESSION_2(x, y, &abstand, n, &fit.a, &fit.b, &fit.res, &fit.sigma); break;
    case 3: LOG_REGRESSION_3(x, y, &abstand, n, &fit.a, &fit.b, &fit.res, &fit.sigma); break;
    // Only model 4 can arrive here: the range check and the straight line's early return leave 1
    // to 4. It is also the only case that fills c.
    default: SQUARE_REGRESSION_1(x, y, &abstand, n, &fit.a, &fit.b, &fit.c, &fit.res, &fit.sigma); break;
    }
    if (SVXSTAT2_LASTERROR() != SVX_OK) throw BaselineError(side, model, failure(SVXSTAT2_LASTERRORTEXT()));
    return fit;
}

BaselineFits computeBaseline(const Segment& left, const Segment& right, const grenzen& limits, int leftModel,
                             int rightModel, const Real* x, long n, Real* b)
{
    svx::checkCount("signal points", n);
    // Both fits are done before b is touched, so a failed fit leaves the caller's array as it was.
    const ModelFit leftFit = fitBaselineModel(left, leftModel, Side::Left);
    const ModelFit rightFit = fitBaselineModel(right, rightModel, Side::Right);
    const Transcendentals t = baselineTranscendentals();

    auto value = [&](const ModelFit& fit, Side side, long double v) {
        const std::optional<long double> yv = modelValue(fit, v, t);
        if (!yv) {
            SegmentProblem p;
            p.kind = SegmentProblem::NotEvaluable;
            p.detail = svx::formatFixed(v, 0, 4);
            throw BaselineError(side, fit.model, p);
        }
        return *yv;
    };

    // The two side models, and the points that carry the bridge.
    auto bx = std::make_unique<Mess>();
    auto by = std::make_unique<Mess>();
    // Counts from 0 and is raised before each write, so the first node lands in element 1. A point
    // inside both ranges makes one node, with the left model's value.
    long bridgeNodes = 0;
    bool bridgeNeeded = false;
    for (long i = 0; i < n; ++i) {
        const long double v = x[i].value();
        if (inRange(v, limits.gr1, limits.gr2)) {
            b[i] = value(leftFit, Side::Left, v);
        } else if (inRange(v, limits.gr3, limits.gr4)) {
            b[i] = value(rightFit, Side::Right, v);
        } else {
            b[i] = Real();
            // With limits 1, 2, 5, 6 an x of 0.5 stays 0, 2 takes the left model, 3 waits for the
            // bridge and 5 takes the right model.
            if (limits.gr2.value() < v && v < limits.gr3.value()) bridgeNeeded = true;
            continue;
        }
        ++bridgeNodes;
        (*bx)[bridgeNodes] = x[i];
        (*by)[bridgeNodes] = b[i];
    }
    const BaselineFits fits{leftFit, rightFit};
    // Without a point under the peak no spline is built, so too few nodes are no error in that
    // case.
    if (!bridgeNeeded) return fits;

    // A natural cubic spline through the side points (end derivatives 1E30).
    if (bridgeNodes < 2) throw BridgeError("fewer than two baseline points carry the bridge under the peak");
    // SPLINE fills this array once from the nodes, and each SPLINEVALUE call below reads it
    // together with them. The nodes stand in signal order; nothing here sorts them.
    auto y2 = std::make_unique<Mess>();
    PMess px = bx->first(), py = by->first(), p2 = y2->first();
    const Integer nodes = Integer(bridgeNodes);
    SPLINE(&px, &py, nodes, Real(1.0E30L), Real(1.0E30L), &p2);
    if (SVXMATH3_LASTERROR() != SVX_OK) throw BridgeError(SVXMATH3_LASTERRORTEXT());
    for (long i = 0; i < n; ++i) {
        const long double v = x[i].value();
        // This must stay the same condition as the one that sets bridgeNeeded. It cannot hold for
        // a point of either range, so no node value is overwritten.
        if (limits.gr2.value() < v && v < limits.gr3.value()) {
            b[i] = SPLINEVALUE(&px, &py, &p2, nodes, x[i]);
            if (SVXMATH3_LASTERROR() != SVX_OK) throw BridgeError(SVXMATH3_LASTERRORTEXT());
        }
    }
    return fits;
}

}  // namespace elvano::analysis
