// The exports of the band-broadening library.  Each export checks its
// arguments, computes into work arrays of its own and hands the results to
// the caller only when everything has succeeded.
#include "libs/svxbroad/svxbroad.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "types/svxargs.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXBROAD)

namespace {

using svx::LibError;
using svx::requireCount;
using svx::requirePointer;
using ld = long double;

constexpr int32_t kCapacity = MessCapacity;
// The kernel is cut where the Gaussian has fallen to e^(-12.5).
constexpr ld kCut = 5;
constexpr int kMaxIterations = 5000;
// The iteration also stops when an iteration lowers the squared residual by
// less than this fraction: it has converged as far as the data allow.
constexpr ld kStall = 1e-9L;

ld rounded(ld v) { return svx::roundToReal(v); }

template <class T>
T* need(T* p, const char* name)
{
    if (p == nullptr) throw LibError(SVX_ERR_ARGUMENT, std::string(name) + " is missing (null)");
    return p;
}

ld finite(double x, const char* name)
{
    if (!std::isfinite(x)) throw LibError(SVX_ERR_ARGUMENT, std::string(name) + " is not a finite number");
    return x;
}

std::vector<ld> readArray(const double* a, int32_t n, const char* name)
{
    need(a, name);
    std::vector<ld> out(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(a[i]))
            throw LibError(SVX_ERR_ARGUMENT, std::string(name) + "[" + std::to_string(i) + "] is not a finite number");
        out[static_cast<std::size_t>(i)] = a[i];
    }
    return out;
}

// The mean spacing of volumes that increase strictly and evenly.
ld evenSpacing(const std::vector<ld>& v)
{
    const std::size_t n = v.size();
    const ld step = (v[n - 1] - v[0]) / static_cast<ld>(n - 1);
    for (std::size_t i = 1; i < n; ++i) {
        const ld d = v[i] - v[i - 1];
        if (!(d > 0))
            throw LibError(SVX_ERR_ARGUMENT, "the volumes do not increase strictly at point " + std::to_string(i));
        if (std::fabs(d - step) > 0.01L * step)
            throw LibError(SVX_ERR_ARGUMENT, "the volumes are not evenly spaced (point " + std::to_string(i) + ")");
    }
    return step;
}

ld spreadingAt(ld sigma0, ld slope, ld v0, ld v) { return std::max<ld>(0, sigma0 + slope * (v - v0)); }

// The kernel of Tung's equation on the grid, column by column: column j
// (the species eluting ideally at v[j]) spreads over the points lo[j]..hi[j]
// with the weights a[start[j]..].
struct Kernel {
    std::vector<int> lo, hi;
    std::vector<std::size_t> start;
    std::vector<ld> a;
    std::vector<ld> columnSum;  // sum of a column over the points of the grid
};

Kernel makeKernel(const std::vector<ld>& v, ld step, ld sigma0, ld slope, ld v0)
{
    const int n = static_cast<int>(v.size());
    Kernel k;
    k.lo.resize(n);
    k.hi.resize(n);
    k.start.resize(n);
    k.columnSum.resize(n);
    std::vector<ld> g;
    for (int j = 0; j < n; ++j) {
        const ld s = spreadingAt(sigma0, slope, v0, v[j]);
        // Half width in points; a spreading far below the spacing leaves the
        // column a single 1.
        const int b = s > 0 ? static_cast<int>(std::min<ld>(std::ceil(kCut * s / step), n)) : 0;
        g.assign(static_cast<std::size_t>(b) + 1, 0);
        g[0] = 1;
        ld z = 1;
        for (int d = 1; d <= b; ++d) {
            const ld u = d * step / s;
            g[static_cast<std::size_t>(d)] = std::exp(-u * u / 2);
            z += 2 * g[static_cast<std::size_t>(d)];
        }
        k.lo[j] = std::max(0, j - b);
        k.hi[j] = std::min(n - 1, j + b);
        k.start[j] = k.a.size();
        ld sum = 0;
        for (int i = k.lo[j]; i <= k.hi[j]; ++i) {
            const ld x = g[static_cast<std::size_t>(std::abs(i - j))] / z;
            k.a.push_back(x);
            sum += x;
        }
        k.columnSum[j] = sum;
    }
    return k;
}

// p := G * w.
void convolve(const Kernel& k, const std::vector<ld>& w, std::vector<ld>& p)
{
    std::fill(p.begin(), p.end(), 0.0L);
    const int n = static_cast<int>(w.size());
    for (int j = 0; j < n; ++j) {
        const ld wj = w[j];
        if (wj == 0) continue;
        const ld* a = &k.a[k.start[j]];
        for (int i = k.lo[j]; i <= k.hi[j]; ++i) p[i] += a[i - k.lo[j]] * wj;
    }
}

}  // namespace

SVX_API void SPREADING_OF_STANDARD(const double* v, const double* h, int32_t n, double dispersity, double lnSlope,
                                   double* center, double* sigma)
{
    svx::guarded(SVXBROAD_status(), "SPREADING_OF_STANDARD", [&] {
        requireCount("count", n, 2, kCapacity, SVX_ERR_ARGUMENT);
        const std::vector<ld> x = readArray(v, n, "v");
        const std::vector<ld> y = readArray(h, n, "h");
        need(center, "center");
        need(sigma, "sigma");
        const ld d = finite(dispersity, "the dispersity");
        const ld k = finite(lnSlope, "the calibration slope");
        if (d < 1) throw LibError(SVX_ERR_ARGUMENT, "the dispersity Mw/Mn must not be below 1");
        if (k == 0) throw LibError(SVX_ERR_ARGUMENT, "the calibration slope is 0");
        ld s0 = 0, s1 = 0;
        for (int32_t i = 0; i < n; ++i) {
            s0 += y[i];
            s1 += y[i] * x[i];
        }
        if (!(s0 > 0)) throw LibError(SVX_ERR_ZERO_DIVISOR, "the net heights of the peak sum to 0 or less");
        const ld mean = s1 / s0;
        ld s2 = 0;
        for (int32_t i = 0; i < n; ++i) s2 += y[i] * (x[i] - mean) * (x[i] - mean);
        const ld own = std::log(d) / (k * k);
        const ld excess = s2 / s0 - own;
        *center = static_cast<double>(rounded(mean));
        *sigma = static_cast<double>(rounded(excess > 0 ? std::sqrt(excess) : 0));
    });
}

SVX_API void SPREADING_FIT(const double* v, const double* sigma, int32_t n, int32_t linear, double* sigma0,
                           double* slope, double* v0)
{
    svx::guarded(SVXBROAD_status(), "SPREADING_FIT", [&] {
        requireCount("count", n, 1, kCapacity, SVX_ERR_ARGUMENT);
        const std::vector<ld> x = readArray(v, n, "v");
        const std::vector<ld> s = readArray(sigma, n, "sigma");
        need(sigma0, "sigma0");
        need(slope, "slope");
        need(v0, "v0");
        ld mx = 0, ms = 0;
        for (int32_t i = 0; i < n; ++i) {
            mx += x[i];
            ms += s[i];
        }
        mx /= n;
        ms /= n;
        ld b = 0;
        if (linear) {
            ld sxx = 0, sxs = 0;
            for (int32_t i = 0; i < n; ++i) {
                sxx += (x[i] - mx) * (x[i] - mx);
                sxs += (x[i] - mx) * (s[i] - ms);
            }
            if (!(sxx > 0))
                throw LibError(SVX_ERR_ARGUMENT, "a straight line needs standards at two different volumes at least");
            b = sxs / sxx;
        }
        *sigma0 = static_cast<double>(rounded(ms));
        *slope = static_cast<double>(rounded(b));
        *v0 = static_cast<double>(rounded(mx));
    });
}

SVX_API double SPREADING_AT(double sigma0, double slope, double v0, double v)
{
    double out = 0;
    svx::guarded(SVXBROAD_status(), "SPREADING_AT", [&] {
        out = static_cast<double>(
            rounded(spreadingAt(finite(sigma0, "sigma0"), finite(slope, "slope"), finite(v0, "v0"), finite(v, "v"))));
    });
    return out;
}

SVX_API void BROADENING_DECONVOLUTION(const double* v, const double* h, int32_t n, double noise, double sigma0,
                                      double slope, double v0, double* w, int32_t* iterations, double* rmsResidual)
{
    svx::guarded(SVXBROAD_status(), "BROADENING_DECONVOLUTION", [&] {
        requireCount("count", n, 2, kCapacity, SVX_ERR_ARGUMENT);
        const std::vector<ld> x = readArray(v, n, "v");
        const std::vector<ld> y = readArray(h, n, "h");
        need(w, "w");
        const ld sn = finite(noise, "the noise level");
        if (sn < 0) throw LibError(SVX_ERR_ARGUMENT, "the noise level must not be negative");
        const ld step = evenSpacing(x);
        const Kernel k = makeKernel(x, step, finite(sigma0, "sigma0"), finite(slope, "slope"), finite(v0, "v0"));

        // Gaussian noise makes some heights negative.  The iteration runs on
        // the heights lifted by a background b of three noise deviations and
        // models them as G * W + b (the iteration with a known background, as
        // D. L. Snyder, A. M. Hammoud, R. L. White, J. Opt. Soc. Am. A 10
        // (1993) 1014 use it for read-out noise), so that heights below the
        // baseline pull the estimate towards 0 instead of being raised to 0.
        const std::size_t m = static_cast<std::size_t>(n);
        const ld background = 3 * sn;
        std::vector<ld> f(m), est(m), p(m), q(m);
        for (std::size_t i = 0; i < m; ++i) {
            f[i] = std::max<ld>(0, y[i] + background);
            est[i] = std::max<ld>(0, y[i]);
        }
        // The squared residual of the true W scatters about n noise^2 by
        // sqrt(2n) noise^2; the iteration stops within two of those.
        const ld target = sn * sn * (static_cast<ld>(n) + 2 * std::sqrt(2.0L * static_cast<ld>(n)));
        ld last = -1, residual = 0;
        int it = 0;
        for (;;) {
            convolve(k, est, p);
            residual = 0;
            for (std::size_t i = 0; i < m; ++i) residual += (y[i] - p[i]) * (y[i] - p[i]);
            if (residual <= target || it >= kMaxIterations) break;
            if (last >= 0 && last - residual <= kStall * last) break;
            last = residual;
            for (std::size_t i = 0; i < m; ++i) q[i] = p[i] + background > 0 ? f[i] / (p[i] + background) : 0;
            for (int j = 0; j < n; ++j) {
                if (est[j] == 0) continue;
                const ld* a = &k.a[k.start[j]];
                ld c = 0;
                for (int i = k.lo[j]; i <= k.hi[j]; ++i) c += a[i - k.lo[j]] * q[i];
                est[j] *= c / k.columnSum[j];
            }
            ++it;
        }
        for (std::size_t i = 0; i < m; ++i) w[i] = static_cast<double>(rounded(est[i]));
        if (iterations) *iterations = it;
        if (rmsResidual) *rmsResidual = static_cast<double>(rounded(std::sqrt(residual / n)));
    });
}

SVX_API void HAMIELEC_CORRECTION(double K, double sigma, double Mn, double Mw, double Mz, double* MnTrue,
                                 double* MwTrue, double* MzTrue)
{
    svx::guarded(SVXBROAD_status(), "HAMIELEC_CORRECTION", [&] {
        need(MnTrue, "MnTrue");
        need(MwTrue, "MwTrue");
        need(MzTrue, "MzTrue");
        const ld ks = finite(K, "K") * finite(sigma, "sigma");
        const ld e = std::exp(ks * ks / 2);
        const ld mn = finite(Mn, "Mn") * e, mw = finite(Mw, "Mw") / e, mz = finite(Mz, "Mz") / (e * e * e);
        *MnTrue = static_cast<double>(rounded(mn));
        *MwTrue = static_cast<double>(rounded(mw));
        *MzTrue = static_cast<double>(rounded(mz));
    });
}
