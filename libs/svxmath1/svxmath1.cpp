// SVXMATH1: radix-2 FFT (bit reversal, then Danielson-Lanczos butterflies),
// the real transform packed into a half-length complex one, and FFT
// low-pass smoothing with end-point detrending and zero padding.
#include "libs/svxmath1/svxmath1.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXMATH1)

namespace {

using svx::LibError;

inline long double R(long double v) { return svx::roundToRealDouble(v); }

// 2 pi as the transforms have always used it.
constexpr long double kTwoPi = 6.28318530718L;

constexpr int kMaxTransform = MessCapacity / 2 / 1024 * 1024;  // 2048: 2*count elements fit a Mess
constexpr int kMaxSmoothLength = 16384;

// The transforms work on a copy of the caller's data (1-based: d[1..]) held
// as doubles, which hold every Real exactly: every element they store is
// rounded to Real, so the copy holds exactly the Reals the caller's array
// would hold, and it is packed back once at the end.  Arithmetic runs in
// long double: elements are read through Work, which widens them.
struct Work {
    double* p;
    long double operator[](int i) const { return p[i]; }
    void put(int i, long double v) const { p[i] = static_cast<double>(v); }
    void put(int i, double v) const { p[i] = v; }
    double raw(int i) const { return p[i]; }  // exact: v is a Real
    void swap(int i, int j) const { std::swap(p[i], p[j]); }
};

constexpr int kStackElements = 2 * kMaxTransform;  // 4096: the largest in-array job

// Trigonometric recurrence step of the rotation factor, in double.
inline void advance(double& wr, double& wi, double wpr, double wpi)
{
    const double wtemp = wr;
    wr = double(static_cast<long double>(wr) * wpr - static_cast<long double>(wi) * wpi + wr);
    wi = double(static_cast<long double>(wi) * wpr + static_cast<long double>(wtemp) * wpi + wi);
}

void four1(double* data, int count, int direction)
{
    const Work d{data};
    const int n = 2 * count;
    // Bit-reversed order: complex value pairs move together.
    int j = 1;
    for (int i = 1; i < n; i += 2) {
        if (j > i) {
            d.swap(j, i);
            d.swap(j + 1, i + 1);
        }
        int m = n / 2;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    // Butterflies with spans of 2, 4, 8, ... complex values.
    int mmax = 2;
    while (n > mmax) {
        const int istep = 2 * mmax;
        const double theta = double(kTwoPi / (direction * mmax));
        const long double s = std::sin(0.5L * theta);
        const double wpr = double(-2.0L * s * s);
        const double wpi = double(std::sin(static_cast<long double>(theta)));
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            const long double wrl = wr, wil = wi;
            for (int i = m; i <= n; i += istep) {
                const int k = i + mmax;
                const long double kr = d[k], ki = d[k + 1];
                const double ir = d.raw(i), ii = d.raw(i + 1);
                const double tempr = svx::roundToRealDouble(wrl * kr - wil * ki);
                const double tempi = svx::roundToRealDouble(wrl * ki + wil * kr);
                // Sums of two Reals: R(ir - tempr) and so on.
                d.put(k, svx::roundRealSum(ir, -tempr));
                d.put(k + 1, svx::roundRealSum(ii, -tempi));
                d.put(i, svx::roundRealSum(ir, tempr));
                d.put(i + 1, svx::roundRealSum(ii, tempi));
            }
            advance(wr, wi, wpr, wpi);
        }
        mmax = istep;
    }
}

void realft(double* data, int n, int direction)
{
    const Work d{data};
    double theta = double(kTwoPi / (2.0L * n));
    const long double c1 = 0.5L;
    long double c2;
    if (direction == 1) {
        c2 = -0.5L;
        four1(data, n, 1);
    } else {
        c2 = 0.5L;
        theta = -theta;
    }
    const long double s = std::sin(0.5L * theta);
    const double wpr = double(-2.0L * s * s);
    const double wpi = double(std::sin(static_cast<long double>(theta)));
    double wr = double(1.0L + wpr);
    double wi = wpi;
    const int n2p3 = 2 * n + 3;
    const double hc1 = double(c1), hc2 = double(c2);
    // Frequency k = i - 1 and its partner n - k; the middle one (k = n/2)
    // maps onto itself and is already right.
    for (int i = 2; i <= n / 2; ++i) {
        const int i1 = i + i - 1, i2 = i1 + 1, i3 = n2p3 - i2, i4 = i3 + 1;
        const double a1 = d.raw(i1), a2 = d.raw(i2), a3 = d.raw(i3), a4 = d.raw(i4);
        // R(c * (x + y)) for c = +-0.5 is R(c*x + c*y): halving is exact.
        const long double h1r = svx::roundRealSum(hc1 * a1, hc1 * a3);
        const long double h1i = svx::roundRealSum(hc1 * a2, -hc1 * a4);
        const long double h2r = svx::roundRealSum(-hc2 * a2, -hc2 * a4);
        const long double h2i = svx::roundRealSum(hc2 * a1, -hc2 * a3);
        const long double wrl = wr, wil = wi;
        d.put(i1, R(h1r + wrl * h2r - wil * h2i));
        d.put(i2, R(h1i + wrl * h2i + wil * h2r));
        d.put(i3, R(h1r - wrl * h2r + wil * h2i));
        d.put(i4, R(-h1i + wrl * h2i + wil * h2r));
        advance(wr, wi, wpr, wpi);
    }
    const double h1r = d.raw(1), d2 = d.raw(2);
    if (direction == 1) {
        d.put(1, svx::roundRealSum(h1r, d2));
        d.put(2, svx::roundRealSum(h1r, -d2));
    } else {
        d.put(1, svx::roundRealSum(hc1 * h1r, hc1 * d2));
        d.put(2, svx::roundRealSum(hc1 * h1r, -hc1 * d2));
        four1(data, n, -1);
    }
}

// y[1..n] holds the curve; y has room for m elements.
void smoothIn(double* data, int n, int m, long double window)
{
    const Work y{data};
    const long double c = R((window / m) * (window / m));
    const long double first = y[1], last = y[n];
    const long double r = R(1.0L / (n - 1));
    for (int j = 1; j <= n; ++j) y.put(j, R(y[j] - r * (first * (n - j) + last * (j - 1))));
    for (int j = n + 1; j <= m; ++j) y.put(j, 0.0);
    const int h = m / 2;
    realft(data, h, 1);
    y.put(1, R(y[1] / h));
    long double f = 1.0L;
    for (int j = 1; j <= h - 1; ++j) {
        const int k = 2 * j + 1;
        if (f != 0.0L) {
            f = R(std::max(0.0L, (1.0L - c * (static_cast<long double>(j) * j)) / h));
            y.put(k, R(f * y[k]));
            y.put(k + 1, R(f * y[k + 1]));
        } else {
            y.put(k, 0.0);
            y.put(k + 1, 0.0);
        }
    }
    f = R(std::max(0.0L, (1.0L - 0.25L * window * window) / h));
    y.put(2, R(f * y[2]));
    realft(data, h, -1);
    for (int j = 1; j <= n; ++j) y.put(j, R(r * (first * (n - j) + last * (j - 1)) + y[j]));
}

// Widens count Reals into d[1..count].
void widen(const Real* p, int count, double* d)
{
    for (int i = 1; i <= count; ++i) d[i] = p[i - 1].asDouble();
}

// Packs d[1..count] (Reals already) into the caller's array.
void pack(const double* d, int count, Real* p)
{
    for (int i = 1; i <= count; ++i) p[i - 1] = Real(d[i]);
}

bool powerOfTwo(int v) { return v >= 1 && (v & (v - 1)) == 0; }

void checkTransform(const PMess* data, int count, int direction, const char* what)
{
    if (data == nullptr || *data == nullptr) throw LibError(SVX_ERR_ARGUMENT, "no array given");
    if (count > kMaxTransform)
        throw LibError(SVX_ERR_CAPACITY, std::string(what) + " " + std::to_string(count) +
                                             " needs more than the 5000 elements of the array (at most " +
                                             std::to_string(kMaxTransform) + ")");
    if (!powerOfTwo(count))
        throw LibError(SVX_ERR_ARGUMENT, std::string(what) + " " + std::to_string(count) + " is not a power of two");
    if (direction != 1 && direction != -1)
        throw LibError(SVX_ERR_ARGUMENT, "direction " + std::to_string(direction) + " is neither +1 nor -1");
}

}  // namespace

SVX_API void FOUR1(PMess* data, int16_t count, int16_t direction)
{
    svx::guarded(SVXMATH1_status(), "FOUR1", [&] {
        checkTransform(data, count, direction, "count");
        double d[kStackElements + 1];
        widen(*data, 2 * count, d);
        four1(d, count, direction);
        pack(d, 2 * count, *data);
    });
}

SVX_API void REALFT(PMess* data, int16_t n, int16_t direction)
{
    svx::guarded(SVXMATH1_status(), "REALFT", [&] {
        checkTransform(data, n, direction, "n");
        double d[kStackElements + 1];
        widen(*data, 2 * n, d);
        realft(d, n, direction);
        pack(d, 2 * n, *data);
    });
}

SVX_API void SMOOFT(PMess* y, int16_t n, Real window)
{
    svx::guarded(SVXMATH1_status(), "SMOOFT", [&] {
        if (y == nullptr || *y == nullptr) throw LibError(SVX_ERR_ARGUMENT, "no array given");
        if (n > MessCapacity) svx::checkCount("point count", n);
        if (n < 2) throw LibError(SVX_ERR_ARGUMENT, "needs at least 2 points, got " + std::to_string(n));
        const long double w = window.value();
        if (w < 0.0L) throw LibError(SVX_ERR_ARGUMENT, "the window may not be negative");
        if (n + 2.0L * w > kMaxSmoothLength + 0.5L)
            throw LibError(SVX_ERR_CAPACITY, "n + 2 * window exceeds " + std::to_string(kMaxSmoothLength) + " points");
        const long L = n + std::lround(2.0L * w);  // rounds halves away from zero
        int m = 2;
        while (m < L) m *= 2;
        // Up to 4096 points the job runs on the stack and all m results go
        // to the caller's array; a longer one runs on a buffer of its own and
        // only y[1..n] is copied back.
        if (m <= kStackElements) {
            double d[kStackElements + 1];
            widen(*y, n, d);
            smoothIn(d, n, m, w);
            pack(d, m, *y);
        } else {
            std::vector<double> work(static_cast<std::size_t>(m) + 1);
            widen(*y, n, work.data());
            smoothIn(work.data(), n, m, w);
            pack(work.data(), n, *y);
        }
    });
}
