/*
 * Gathers the rules that the fitting code shares: what a segment must fulfil for a model, how a
 * fitted curve is evaluated and how a failure is worded. segmentProblem runs ahead of the
 * regression calls, and its reason either goes into a BaselineError or is stored in the survey.
 * The survey records failures instead of throwing, so one unusable model does not stop the others.
 * modelValue evaluates the coefficients of a fit with the logarithm constants that its caller
 * selects.
 */
#include "analysis/core/baselinemodels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/svxstat1/svxstat1.h"
#include "libs/svxstat2/svxstat2.h"

namespace elvano::analysis {

namespace {

resources::MessageArg sideWord(Side side)
{
    return resources::MessageArg::word(side == Side::Left ? resources::Msg::WordLeft : resources::Msg::WordRight);
}

// The reason of a problem as a message (its words come from the table).
resources::Message problemMessage(const SegmentProblem& p)
{
    using resources::Msg;
    switch (p.kind) {
    case SegmentProblem::Empty: return {Msg::ProblemEmpty, {}};
    case SegmentProblem::FewAbscissae: return {Msg::ProblemFewAbscissae, {std::to_string(p.needed)}};
    case SegmentProblem::NonPositiveY: return {Msg::ProblemNonPositiveY, {}};
    case SegmentProblem::NonPositiveX: return {Msg::ProblemNonPositiveX, {}};
    case SegmentProblem::FitFailed: return {Msg::ProblemFitFailed, {p.detail}};
    case SegmentProblem::NotEvaluable: return {Msg::ProblemNotEvaluable, {p.detail}};
    }
    // Reached only by a kind outside the enumerators, since each case above returns.
    return {};
}

resources::MessageArg problemArg(const SegmentProblem& p)
{
    // The reason is rendered in both languages at once, English at offset 0 and German at 100, so
    // the enclosing message can be asked for in either one later.
    const resources::Message m = problemMessage(p);
    return resources::MessageArg(m.text(0), m.text(100));
}

// The message of a failed fit, naming the side when it is known.
resources::Message fitMessage(std::optional<Side> side, int model, const SegmentProblem& p)
{
    if (side) return {resources::Msg::BaselineSegmentFailed, {sideWord(*side), modelFormula(model), problemArg(p)}};
    return {resources::Msg::BaselineFailed, {modelFormula(model), problemArg(p)}};
}

// Sorts a copy and counts the changes between neighbours, so the caller's order is kept. Counting
// stops at enough, which makes the result a capped count: 3, 1, 3 with enough = 3 sorts to 1, 3, 3
// and gives 2. Values are compared exactly, without a tolerance. n must not be negative, because
// it is converted to an unsigned size.
int distinctAbscissae(const Real* x, long n, int enough)
{
    std::vector<long double> v;
    v.reserve(std::size_t(n));
    for (long i = 0; i < n; ++i) v.push_back(x[i].value());
    std::sort(v.begin(), v.end());
    int count = 0;
    for (std::size_t i = 0; i < v.size() && count < enough; ++i)
        if (i == 0 || v[i] != v[i - 1]) ++count;
    return count;
}

SegmentProblem libraryFailure(const char* text)
{
    SegmentProblem p;
    p.kind = SegmentProblem::FitFailed;
    p.detail = text ? text : "";
    return p;
}

}  // namespace

const char* modelFormula(int model)
{
    switch (model) {
    case 1: return "lg y = a + bx";
    case 2: return "y = a + b lgx";
    case 3: return "lg y = a + b lgx";
    // The escaped bytes are the superscript two in UTF-8, so the text does not depend on the
    // encoding of the source.
    case 4: return "y = a + bx + cx \xC2\xB2";
    case 5: return "y = ax + b";
    default: return "?";
    }
}

std::string problemText(const SegmentProblem& p, int languageOffset) { return problemMessage(p).text(languageOffset); }

// The base class is initialised before the members, so the message is built from problem while it
// is still intact; only then is it moved into problem_. side_ stays empty here.
BaselineError::BaselineError(int model, SegmentProblem problem)
    : resources::MessageError(fitMessage(std::nullopt, model, problem)), model_(model), problem_(std::move(problem))
{
}

BaselineError::BaselineError(Side side, int model, SegmentProblem problem)
    : resources::MessageError(fitMessage(side, model, problem)),
      model_(model),
      problem_(std::move(problem)),
      side_(side)
{
}

std::string BaselineError::message(Side side, int languageOffset) const
{
    // Built anew from the stored model and problem, so the side passed in counts even if another
    // one was given at the throw.
    return fitMessage(side, model_, problem_).text(languageOffset);
}

void Segment::append(Real xv, Real yv)
{
    // Tested before n changes, so a refused point leaves the segment as it was.
    if (n >= MessCapacity)
        throw svx::CapacityError("a baseline segment holds at most " + std::to_string(MessCapacity) + " points");
    // Raised first because the arrays start at 1: the first point goes to element 1, and n is
    // always the last one filled.
    ++n;
    (*x)[n] = xv;
    (*y)[n] = yv;
}

// Returns the first problem found, in the order empty, too few abscissae, x under a logarithm, y
// under a logarithm. A model 3 segment with a zero in both x and y is therefore reported as
// NonPositiveX.
std::optional<SegmentProblem> segmentProblem(const Real* x, const Real* y, long n, int model)
{
    SegmentProblem p;
    if (n <= 0) {
        p.kind = SegmentProblem::Empty;
        return p;
    }
    // A parabola has three coefficients and needs three different abscissae; the other models have
    // two. The abscissae 1, 1, 2 will do for a straight line but not for model 4.
    const int needed = model == 4 ? 3 : 2;
    if (distinctAbscissae(x, n, needed) < needed) {
        p.kind = SegmentProblem::FewAbscissae;
        p.needed = needed;
        return p;
    }
    if (model == 2 || model == 3) {
        for (long i = 0; i < n; ++i)
            if (x[i].value() <= 0) {
                p.kind = SegmentProblem::NonPositiveX;
                return p;
            }
    }
    if (model == 1 || model == 3) {
        for (long i = 0; i < n; ++i)
            if (y[i].value() <= 0) {
                p.kind = SegmentProblem::NonPositiveY;
                return p;
            }
    }
    return std::nullopt;
}

void BaselineModelSurvey(PMess x, PMess y, Integer& n, Integer classes, ModelSurvey& chi)
{
    // One residual array for all fits, as the libraries expect a Mess.
    auto residuals = std::make_unique<Mess>();
    PMess abstand = residuals->first();
    // The regressions need room for a histogram, but the survey does not pass it on; all fits
    // share these arrays.
    intervall counts{};
    zahlarray centres{};
    // Clears what an earlier survey may have left. A model that is fitted keeps the default
    // problem, whose kind is Empty, so available has to be read before problem.
    for (int m = FirstModel; m <= LastModel; ++m) {
        chi.chi[m] = Real();
        chi.available[m] = false;
        chi.problem[m] = SegmentProblem{};
    }

    for (int m = 1; m <= 4; ++m) {
        if (auto p = segmentProblem(x, y, n, m)) {
            chi.problem[m] = *p;
            continue;
        }
        Real a, b, c, res, sigma;
        NON_LINEAR_REGRESSION(x, y, &abstand, n, &a, &b, &c, &res, Integer(m), &sigma, classes, counts.first(),
                              centres.first());
        if (SVXSTAT2_LASTERROR() != SVX_OK) {
            chi.problem[m] = libraryFailure(SVXSTAT2_LASTERRORTEXT());
            continue;
        }
        chi.chi[m] = res;
        chi.available[m] = true;
    }

    if (auto p = segmentProblem(x, y, n, StraightLine)) {
        chi.problem[StraightLine] = *p;
        // Leaves only the straight line unavailable; the results of models 1 to 4 are already
        // stored.
        return;
    }
    Real sigma, max, min, k, d, r;
    LINEAR_REGRESSION(x, y, n, 1, &abstand, &sigma, centres.first(), &max, &min, counts.first(), &k, &d, &r, classes);
    if (SVXSTAT1_LASTERROR() != SVX_OK) {
        chi.problem[StraightLine] = libraryFailure(SVXSTAT1_LASTERRORTEXT());
        return;
    }
    // The straight line's chi-squared is summed here from its own k and d.
    Real sum = 0;
    const long double kv = k.value(), dv = d.value();
    // x and y point at element 1, so this loop runs from 0. With k = 2 and d = 1 the point (3, 8)
    // deviates by 8 - 7 = 1 and adds 1 to the sum.
    for (long i = 0; i < n; ++i) {
        const long double dev = y[i].value() - (kv * x[i].value() + dv);
        sum += dev * dev;
    }
    chi.chi[StraightLine] = sum;
    chi.available[StraightLine] = true;
}

// The divisor is rounded and the exponent is not, so taking a logarithm and raising it again gives
// x back only approximately. The statistics pair uses one constant both ways, which cancels.
// Swapping the pairs would shift the computed values slightly.
Transcendentals baselineTranscendentals() { return {2.302585L, std::log(10.0L)}; }
Transcendentals statisticsTranscendentals() { return {2.30259L, 2.30259L}; }

std::optional<long double> modelValue(const ModelFit& fit, long double x, const Transcendentals& t)
{
    const long double a = fit.a.value(), b = fit.b.value(), c = fit.c.value();
    long double v = 0;
    switch (fit.model) {
    // The power of ten is formed as e^(u * tenExponent). With a = 1, b = 0.5 and x = 2, u is 2 and
    // the value is about 100.
    case 1: v = std::exp((a + b * x) * t.tenExponent); break;
    case 2:
        if (x <= 0) return std::nullopt;
        // With a = 1, b = 2 and x = 100 the logarithm is about 2 and the value about 5.
        v = a + b * (std::log(x) / t.lgDivisor);
        break;
    case 3:
        if (x <= 0) return std::nullopt;
        v = std::exp((a + b * (std::log(x) / t.lgDivisor)) * t.tenExponent);
        break;
    case 4: v = a + b * x + c * x * x; break;
    case 5: v = fit.k.value() * x + fit.d.value(); break;
    default: return std::nullopt;
    }
    // r only tests whether the value fits into a Real; the long double itself is returned.
    Real r;
    if (!Real::tryFrom(v, &r)) return std::nullopt;
    return v;
}

}  // namespace elvano::analysis
