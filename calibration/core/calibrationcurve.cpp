/*
 * Turns calibration points into a curve whose volume rises with the index, and computes chart
 * ranges, fits, the universal calibration and smoothing on it. A fit runs in fixed steps: fitCurve
 * checks the order and number of points, lays out the grid, has one of four helpers build a
 * function of the volume, samples that function on the grid and finally measures it against the
 * original points. The numeric libraries report failure through a last-error call, which is read
 * straight after the call it belongs to and turned into an exception. Results go into new objects
 * or are copied back at the end, so a refusal leaves the caller's curve alone.
 */
#include "calibration/core/calibrationcurve.h"

#include <cmath>
#include <memory>

#include "libs/svxcalib/svxcalib.h"
#include "libs/svxmath1/svxmath1.h"
#include "libs/svxmath3/svxmath3.h"
#include "libs/svxstat1/svxstat1.h"

namespace elvano::calibration {

using elvano::files::CalibrationPoint;

namespace {

// Decimal logarithms are formed with this divisor throughout the program.
constexpr long double Ln10 = 2.302585L;

// Cuts towards zero, so 10.7 gives 10 and -3.7 gives -3.
long trunc(long double v) { return static_cast<long>(std::trunc(v)); }

// Round to nearest, ties to even (the processor's default rounding).
long roundEven(long double v) { return static_cast<long>(std::nearbyint(v)); }

// Gives the exception texts a readable ending even when a library returns a null or empty text.
std::string libraryText(const char* text) { return text && *text ? std::string(text) : std::string("unknown failure"); }

}  // namespace

CalibrationCurve curveFromFilePoints(const std::vector<CalibrationPoint>& points)
{
    // Must come before the narrowing to Integer and the filling of the arrays, whose capacity is
    // fixed.
    svx::checkCount("calibration points", static_cast<long>(points.size()));
    CalibrationCurve c;
    c.n = static_cast<Integer>(points.size());
    for (Integer i = 1; i <= c.n; ++i) {
        // With three points, X[1] takes points[2] and X[3] takes points[0]; the vector counts from
        // 0, the curve from 1.
        const CalibrationPoint& p = points[static_cast<std::size_t>(c.n - i)];
        c.X[i] = p.volume;
        c.Y[i] = p.lgMp;
    }
    return c;
}

std::vector<CalibrationPoint> filePointsOfCurve(const CalibrationCurve& curve)
{
    std::vector<CalibrationPoint> out;
    // The clamp keeps a negative n from becoming a huge unsigned size; the loop below then adds
    // nothing.
    out.reserve(static_cast<std::size_t>(std::max<Integer>(curve.n, 0)));
    for (Integer i = curve.n; i >= 1; --i) out.push_back({curve.X[i], curve.Y[i]});
    return out;
}

CalibrationCurve readCalibrationCurve(const std::string& path)
{
    return curveFromFilePoints(files::readCalibrationFile(path));
}

void writeCalibrationCurve(const std::string& path, const CalibrationCurve& curve,
                           const std::function<void(int)>& progress)
{
    std::vector<CalibrationPoint> points;
    points.reserve(static_cast<std::size_t>(std::max<Integer>(curve.n, 0)));
    int line = 0;
    for (Integer i = curve.n; i >= 1; --i) {
        points.push_back({curve.X[i], curve.Y[i]});
        if (progress) progress(++line);
    }
    files::writeCalibrationFile(path, points, files::CalibrationLayout::Window);
}

CalibrationScaling scalingOf(const CalibrationCurve& curve)
{
    CalibrationScaling s;
    // An empty curve has no X[1] to start from, so all ranges stay 0.
    if (curve.n < 1) return s;
    long double ymin = curve.Y[1], ymax = curve.Y[1];
    for (Integer i = 2; i <= curve.n; ++i) {
        ymin = std::min(ymin, curve.Y[i].value());
        ymax = std::max(ymax, curve.Y[i].value());
    }
    // Example: volumes 10.7 to 20.3 give xOrigin 10 and xRange trunc(10.3) = 10. Ordinates 2.9 to
    // 6.2 give yOrigin 2, ySpan 6 - 2 = 4 and yTo round(3.3) = 3, so ySpan and yTo can differ. The
    // minimum and maximum are searched for because Y need not be monotonic.
    s.xOrigin = trunc(curve.X[1]);
    s.xRange = trunc(curve.X[curve.n] - static_cast<long double>(s.xOrigin));
    s.yOrigin = trunc(ymin);
    s.ySpan = roundEven(std::trunc(ymax) - static_cast<long double>(s.yOrigin));
    s.yTo = roundEven(ymax - ymin);
    return s;
}

// ---- fits ------------------------------------------------------------------

FitRefused::FitRefused(Reason reason, const std::string& detail) : std::runtime_error(detail), reason_(reason) {}

std::vector<Real> fitGrid(Real x1, Real xn)
{
    std::vector<Real> grid;
    long double u = x1;
    // The condition tests the point added last, not the next one, which is why the grid ends one
    // step beyond xn: 1.0 to 1.5 gives 1.0, 1.2, 1.4 and 1.6. The fitted curve thus covers the
    // last calibration point.
    for (long i = 1; u <= xn.value(); ++i) {
        if (i > MessCapacity)
            throw FitRefused(FitRefused::GridCapacity,
                             "the fit grid of 0.2 ml from " + std::to_string(static_cast<double>(x1.value())) + " to " +
                                 std::to_string(static_cast<double>(xn.value())) + " ml would hold more than " +
                                 std::to_string(MessCapacity) + " points");
        // Computed from x1 each time instead of adding the step to the previous point, so rounding
        // errors do not pile up along the grid.
        const Real x(x1.value() + static_cast<long double>(i - 1) * GridStep);
        grid.push_back(x);
        u = x;
    }
    return grid;
}

namespace {

using FitFunction = std::function<long double(Real)>;

// A working copy of the curve for the libraries, which take non-const
// arrays.
struct Work {
    explicit Work(const CalibrationCurve& c) : curve(std::make_unique<CalibrationCurve>(c)) {}
    std::unique_ptr<CalibrationCurve> curve;
    PMess x() { return curve->X.first(); }
    PMess y() { return curve->Y.first(); }
};

FitFunction linearFit(Work& w)
{
    const Integer n = w.curve->n;
    const Real k = K_BER(w.x(), w.y(), n);
    if (SVXSTAT1_LASTERROR() == SVX_ERR_ZERO_DIVISOR)
        throw FitRefused(FitRefused::EqualVolumes, "all points have the same volume, so no line can be fitted");
    if (SVXSTAT1_LASTERROR() != SVX_OK)
        throw FitRefused(FitRefused::OutOfRange,
                         "the slope could not be computed: " + libraryText(SVXSTAT1_LASTERRORTEXT()));
    const Real d = D_BER(w.x(), w.y(), n, k);
    if (SVXSTAT1_LASTERROR() != SVX_OK)
        throw FitRefused(FitRefused::OutOfRange,
                         "the intercept could not be computed: " + libraryText(SVXSTAT1_LASTERRORTEXT()));
    return [k, d](Real x) { return k.value() * x.value() + d.value(); };
}

FitFunction polynomialFit(Work& w)
{
    // Checked here because the fit uses these two points alone, and equal volumes would leave its
    // slope undefined.
    if (w.curve->X[1].value() == w.curve->X[2].value())
        throw FitRefused(FitRefused::EqualVolumes,
                         "the first two points have the same volume, so no line runs through them");
    // Takes the points out of w, whose curve is null from here on. The returned function shares
    // ownership, since it reads the arrays long after this call has ended.
    auto shared = std::shared_ptr<CalibrationCurve>(std::move(w.curve));
    return [shared](Real x) {
        Real y, dy;
        // The count of 2 limits the interpolation to the first two points, however many the curve
        // holds; dy, the error estimate, is not used.
        POLINT(shared->X.first(), shared->Y.first(), 2, x, &y, &dy);
        if (SVXMATH3_LASTERROR() != SVX_OK)
            throw FitRefused(FitRefused::EqualVolumes,
                             "the polynomial could not be evaluated: " + libraryText(SVXMATH3_LASTERRORTEXT()));
        return y.value();
    };
}

FitFunction splineFit(Work& w)
{
    struct Spline {
        std::unique_ptr<CalibrationCurve> c;
        Mess y2{};
    };
    // Points and second derivatives are kept together on the heap because SPLINE fills y2 once and
    // SPLINEVALUE needs both at every evaluation.
    auto s = std::make_shared<Spline>();
    s->c = std::move(w.curve);
    PMess px = s->c->X.first(), py = s->c->Y.first(), py2 = s->y2.first();
    SPLINE(&px, &py, s->c->n, Real(1e30L), Real(1e30L), &py2);
    switch (SVXMATH3_LASTERROR()) {
    case SVX_OK: break;
    case SVX_ERR_ZERO_DIVISOR:
        throw FitRefused(FitRefused::EqualVolumes, "two neighbouring points have the same volume");
    case SVX_ERR_ARGUMENT:
        // The curve is reversed against the file, so volumes that fail to rise here are described
        // to the user as lines that fail to decrease.
        throw FitRefused(FitRefused::NotMonotonic, "the volumes do not decrease from line to line of the file");
    default: throw FitRefused(FitRefused::OutOfRange, "the spline failed: " + libraryText(SVXMATH3_LASTERRORTEXT()));
    }
    return [s](Real x) {
        PMess xa = s->c->X.first(), ya = s->c->Y.first(), y2a = s->y2.first();
        const Real v = SPLINEVALUE(&xa, &ya, &y2a, s->c->n, x);
        if (SVXMATH3_LASTERROR() != SVX_OK)
            throw FitRefused(FitRefused::EqualVolumes,
                             "the spline could not be evaluated: " + libraryText(SVXMATH3_LASTERRORTEXT()));
        return v.value();
    };
}

FitFunction leastSquaresFit(Work& w, int degree)
{
    const Integer n = w.curve->n;
    if (degree < MinFitDegree || degree > MaxFitDegree)
        throw FitRefused(FitRefused::TooFewPoints,
                         "the degree of the polynomial must be 2 to 7, not " + std::to_string(degree));
    // A polynomial of degree d has d + 1 coefficients, so degree 3 needs four points.
    if (n < degree + 1)
        throw FitRefused(FitRefused::TooFewPoints, "a polynomial of degree " + std::to_string(degree) + " needs " +
                                                       std::to_string(degree + 1) + " points; the curve has " +
                                                       std::to_string(n));
    std::vector<double> x, y;
    for (Integer i = 1; i <= n; ++i) {
        x.push_back(static_cast<double>(w.curve->X[i].value()));
        y.push_back(static_cast<double>(w.curve->Y[i].value()));
    }
    SvxCalibModel* m = SVXCALIB_FIT(x.data(), y.data(), n, static_cast<int16_t>(degree));
    if (!m) {
        const int code = SVXCALIB_LASTERROR();
        throw FitRefused(code == SVX_ERR_NUMERIC || code == SVX_ERR_ARGUMENT ? FitRefused::EqualVolumes
                                                                             : FitRefused::OutOfRange,
                         "the polynomial could not be fitted: " + libraryText(SVXCALIB_LASTERRORTEXT()));
    }
    // The deleter releases the library's model once the last copy of the returned function is
    // gone.
    auto model = std::shared_ptr<SvxCalibModel>(m, SVXCALIB_FREE);
    return [model](Real x) {
        const double v = static_cast<double>(x.value());
        double lg = 0;
        SVXCALIB_LG_M(model.get(), &v, &lg, 1);
        return static_cast<long double>(lg);
    };
}

FitQuality qualityOf(const CalibrationCurve& c, const FitFunction& fit)
{
    FitQuality q;
    long double mean = 0;
    for (Integer i = 1; i <= c.n; ++i) mean += c.Y[i].value();
    mean /= c.n;
    long double ssRes = 0, ssTot = 0;
    for (Integer i = 1; i <= c.n; ++i) {
        const long double dev = c.Y[i].value() - fit(c.X[i]);
        // A deviation of 0.01 in lg M gives 100 * (e^0.02302585 - 1), about 2.33 percent. expm1
        // keeps the digits that subtracting 1 from a value close to 1 would lose.
        q.residuals.push_back({c.X[i].value(), dev, 100 * std::expm1(Ln10 * dev)});
        ssRes += dev * dev;
        ssTot += (c.Y[i].value() - mean) * (c.Y[i].value() - mean);
        // The first point is taken unconditionally, so atVolume names a real point even when every
        // deviation is 0.
        if (i == 1 || std::fabs(dev) > q.maxDeviation) {
            q.maxDeviation = std::fabs(dev);
            q.atVolume = c.X[i].value();
            q.maxPercent = q.residuals.back().percent;
        }
    }
    if (ssTot > 0) q.r2 = 1 - ssRes / ssTot;
    return q;
}

}  // namespace

FitResult fitCurve(const CalibrationCurve& curve, FitKind kind, int degree)
{
    const Integer n = curve.n;
    if (n < 1) throw FitRefused(FitRefused::NoPoints, "the calibration holds no points");
    // Equal end volumes pass, and so does a single point, which the next check then refuses as too
    // few. Past this line X[1] <= X[n] holds, so the grid is never empty.
    if (curve.X[1].value() > curve.X[n].value())
        throw FitRefused(FitRefused::WrongOrder,
                         "the file lists the volumes increasing; the calibration window needs them decreasing "
                         "(increasing molar mass)");
    if (n < 2) throw FitRefused(FitRefused::TooFewPoints, "a fit needs at least two points");

    // Laid out before the fit, so a range too wide for the grid is refused before any library is
    // called.
    const std::vector<Real> grid = fitGrid(curve.X[1], curve.X[n]);
    Work w(curve);
    FitFunction fit;
    switch (kind) {
    case FitKind::Linear: fit = linearFit(w); break;
    case FitKind::Polynomial: fit = polynomialFit(w); break;
    case FitKind::Spline: fit = splineFit(w); break;
    case FitKind::LeastSquares: fit = leastSquaresFit(w, degree); break;
    }

    FitResult r;
    r.curve.n = static_cast<Integer>(grid.size());
    for (Integer i = 1; i <= r.curve.n; ++i) {
        const Real x = grid[static_cast<std::size_t>(i - 1)];
        r.curve.X[i] = x;
        if (!Real::tryFrom(fit(x), &r.curve.Y[i]))
            throw FitRefused(FitRefused::OutOfRange, "a fitted value is beyond the range of the number type");
    }
    // Uses the caller's curve, not w, because the polynomial and spline helpers have moved the
    // points out of w.
    r.quality = qualityOf(curve, fit);
    // The two-point polynomial is a straight line as well and therefore shares the name "linear".
    r.model = kind == FitKind::Spline         ? std::string("spline")
              : kind == FitKind::LeastSquares ? "poly" + std::to_string(degree)
                                              : std::string("linear");
    return r;
}

// ---- universal calibration -------------------------------------------------

std::optional<ConstantsProblem> checkConstants(const MarkHouwink& c)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too. The first problem found is the one reported.
    if (!(c.kStandard > 0)) return ConstantsProblem::KStandard;
    if (!(1 + c.aStandard > 0)) return ConstantsProblem::AStandard;
    if (!(c.kSample > 0)) return ConstantsProblem::KSample;
    if (!(1 + c.aSample > 0)) return ConstantsProblem::ASample;
    return std::nullopt;
}

std::vector<Real> transformedOrdinates(const CalibrationCurve& curve, const MarkHouwink& c)
{
    if (checkConstants(c)) throw std::domain_error("the Mark-Houwink constants are out of their domain");
    // Example: K_std / K_x = 10, a_std = 0.7 and a_x = 0.5 give a shift of 1 / 1.5 = 0.667 and a
    // factor of 1.7 / 1.5 = 1.133, so y = 5 becomes about 6.333. Both divide by 1 + a_x, which the
    // check above keeps greater than 0.
    const long double shift = std::log(c.kStandard / c.kSample) / Ln10 / (1 + c.aSample);
    const long double factor = (1 + c.aStandard) / (1 + c.aSample);
    std::vector<Real> y;
    y.reserve(static_cast<std::size_t>(std::max<Integer>(curve.n, 0)));
    for (Integer i = 1; i <= curve.n; ++i) y.push_back(Real(shift + factor * curve.Y[i].value()));
    return y;
}

// ---- smoothing -------------------------------------------------------------

void smoothOrdinates(CalibrationCurve& curve, int grade)
{
    // The library works in place, so it gets a copy; the curve is overwritten only after success
    // has been confirmed.
    auto y = std::make_unique<Mess>(curve.Y);
    PMess p = y->first();
    SMOOFT(&p, curve.n, Real(static_cast<long double>(grade)));
    if (SVXMATH1_LASTERROR() != SVX_OK)
        throw std::runtime_error("the curve could not be smoothed: " + libraryText(SVXMATH1_LASTERRORTEXT()));
    for (Integer i = 1; i <= curve.n; ++i) curve.Y[i] = (*y)[i];
}

}  // namespace elvano::calibration
