// SVXMATH2: the two peak fits.  Both run one construction: remove a baseline
// (or none), find the maximum and the window at a tenth of it, put a bell of
// the window's spread and sum in its place and keep the total of the curve.
// The new curve is built in work arrays and copied to the caller's Y only
// when the whole construction succeeded.
#include "libs/svxmath2/svxmath2.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "types/svxstatus.h"
#include "types/svxtypes.h"

SVX_DEFINE_LIBRARY_STATUS(SVXMATH2)

namespace {

using svx::LibError;

constexpr int kLeadingBaselinePoints = 100;  // points 1..100
constexpr int kTrailingBaselinePoints = 20;  // points n-1 down to n-20
constexpr int kMargin = 20;                  // points beside the window that GAUSSIAN_FIT rescales
constexpr long double kLimitFraction = 0.1L;
constexpr long double kTwoPi = 6.28318530718L;

struct PeakResult {
    Real median, width, area;
};

// A 1-based work array of n Reals.
class Work {
public:
    explicit Work(int n) : v_(std::size_t(n) + 1) {}
    Real& operator[](int i) { return v_[std::size_t(i)]; }

private:
    std::vector<Real> v_;
};

// Least-squares slope over all n points; the sums are Reals.
Real slope(Work& x, Work& y, int n)
{
    Real sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int i = 1; i <= n; ++i) {
        sx = sx.value() + x[i].value();
        sy = sy.value() + y[i].value();
        sxy = sxy.value() + x[i].value() * y[i].value();
        sxx = sxx.value() + x[i].value() * x[i].value();
    }
    const long double den = n * sxx.value() - sx.value() * sx.value();
    if (den == 0.0L) throw LibError(SVX_ERR_ZERO_DIVISOR, "all abscissae are equal; the baseline slope is undefined");
    return (n * sxy.value() - sx.value() * sy.value()) / den;
}

// Intercept for slope k over the baseline point set: points 1..100, then
// n-1, n-2, ..., n-20, each only where it lies within 1..n.
Real intercept(Work& x, Work& y, int n, Real k)
{
    Real sx = 0, sy = 0;
    int count = 0;
    auto take = [&](int i) {
        if (i < 1 || i > n) return;
        sx = sx.value() + x[i].value();
        sy = sy.value() + y[i].value();
        ++count;
    };
    for (int i = 1; i <= kLeadingBaselinePoints; ++i) take(i);
    for (int i = n - 1; i >= n - kTrailingBaselinePoints; --i) take(i);
    // count >= 1: point 1 always exists.
    return (sy.value() - k.value() * sx.value()) / count;
}

PeakResult fitPeak(PMess xs, PMess ys, int n, bool removeBaseline)
{
    Work x(n), input(n), y(n);
    for (int i = 1; i <= n; ++i) {
        x[i] = xs[i - 1];
        input[i] = ys[i - 1];
    }

    Real k = 0, d = 0;
    if (removeBaseline) {
        k = slope(x, input, n);
        d = intercept(x, input, n, k);
    }

    // Baseline-free curve and its maximum; the running maximum starts at the
    // first input value less the intercept, and only a strictly greater value
    // replaces it.  Without such a value the maximum stays at point 1.
    Real maximum = input[1].value() - d.value();
    int imax = 1;
    Real median = x[1];
    for (int i = 1; i <= n; ++i) {
        y[i] = input[i].value() - (k.value() * x[i].value() + d.value());
        if (y[i].value() > maximum.value()) {
            maximum = y[i];
            imax = i;
            median = x[i];
        }
    }

    // Window limits: the first point at or below a tenth of the maximum on
    // either side.
    const long double limit = kLimitFraction * maximum.value();
    int iL = 0, iR = 0;
    for (int i = imax; i >= 1; --i)
        if (y[i].value() <= limit) {
            iL = i;
            break;
        }
    for (int i = imax; i <= n; ++i)
        if (y[i].value() <= limit) {
            iR = i;
            break;
        }
    if (iL == 0 && iR == 0) {
        iL = 1;
        iR = n;
    } else {
        if (iR == 0) iR = 2 * imax - iL;
        if (iL == 0) iL = 2 * imax - iR;
    }
    iL = std::max(iL, 1);
    iR = std::min(iR, n);
    if (iR - iL <= 1) throw LibError(SVX_ERR_NUMERIC, "the peak window holds fewer than three points");

    Real peakSum = 0, spread = 0;
    for (int i = iL; i <= iR; ++i) {
        peakSum = peakSum.value() + y[i].value();
        const long double dx = x[i].value() - median.value();
        spread = spread.value() + dx * dx;
    }
    const Real width = std::sqrt(spread.value() / (iR - iL - 1));
    if (width.value() == 0.0L) throw LibError(SVX_ERR_NUMERIC, "the peak window has no spread in x");

    Real bellSum = 0;
    const long double height = 1.0L / (width.value() * std::sqrt(kTwoPi));
    for (int i = iL; i <= iR; ++i) {
        const long double u = (x[i].value() - median.value()) / width.value();
        y[i] = height * std::exp(-u * u);
        bellSum = bellSum.value() + y[i].value();
    }
    if (bellSum.value() == 0.0L) throw LibError(SVX_ERR_NUMERIC, "the bell sums to 0");

    const int margin = removeBaseline ? kMargin : 0;
    const int lo = std::max(iL - margin, 1);
    const int hi = std::min(iR + margin, n);
    for (int i = lo; i <= hi; ++i) y[i] = y[i].value() * peakSum.value() / bellSum.value();
    for (int i = 1; i <= n; ++i) {
        if (i >= lo && i <= hi)
            y[i] = y[i].value() + k.value() * x[i].value() + d.value();
        else
            y[i] = input[i];
    }

    Real total0 = 0, total1 = 0;
    for (int i = 1; i <= n; ++i) {
        total0 = total0.value() + input[i].value();
        total1 = total1.value() + y[i].value();
    }
    if (total1.value() != 0.0L) {
        for (int i = 1; i <= n; ++i) y[i] = y[i].value() * total0.value() / total1.value();
    } else if (total0.value() != 0.0L) {
        throw LibError(SVX_ERR_ZERO_DIVISOR, "the new curve sums to 0; its total cannot be kept");
    }

    Real area = 0;
    for (int i = iL; i <= iR; ++i) area = area.value() + y[i].value();

    for (int i = 1; i <= n; ++i) ys[i - 1] = y[i];
    return {median, width, area};
}

void runFit(const char* name, PMess* X, PMess* Y, int16_t n, Real* median, Real* width, Real* area, bool removeBaseline)
{
    const bool ok = svx::guarded(SVXMATH2_status(), name, [&] {
        if (!X || !*X || !Y || !*Y) throw LibError(SVX_ERR_ARGUMENT, "a curve pointer is null");
        if (!median || !width || !area) throw LibError(SVX_ERR_ARGUMENT, "a result pointer is null");
        svx::checkCount("n", n);
        if (n < 1) throw LibError(SVX_ERR_CAPACITY, "n: count " + std::to_string(n) + " is below 1");
        const PeakResult r = fitPeak(*X, *Y, n, removeBaseline);
        *median = r.median;
        *width = r.width;
        *area = r.area;
    });
    if (!ok) {
        if (median) *median = Real(0);
        if (width) *width = Real(0);
        if (area) *area = Real(0);
    }
}

}  // namespace

SVX_API void GAUSSIAN_FIT(PMess* X, PMess* Y, int16_t n, Real* median, Real* width, Real* area)
{
    runFit("GAUSSIAN_FIT", X, Y, n, median, width, area, true);
}

SVX_API void LOWFRACTION_FIT(PMess* X, PMess* Y, int16_t n, Real* median, Real* width, Real* area)
{
    runFit("LOWFRACTION_FIT", X, Y, n, median, width, area, false);
}
