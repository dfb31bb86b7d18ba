// SVXMATH1: radix-2 FFT (bit reversal, then Danielson-Lanczos butterflies),
// the real transform packed into a half-length complex one, and FFT
// low-pass smoothing with end-point detrending and zero padding.
#include "svxmath1.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "svxrealfast.h"
#include "svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXMATH1)

namespace {

using svx::LibError;

inline long double R(long double v) { return svx::roundReal(v); }

// 2 pi as the transforms have always used it.
constexpr long double kTwoPi = 6.28318530718L;

constexpr int kMaxTransform = MessCapacity / 2 / 1024 * 1024;  // 2048: 2*count elements fit a Mess
constexpr int kMaxSmoothLength = 16384;

// 1-based element access to an array of Real.
struct Data {
    Real* p;
    long double operator()(int i) const { return svx::realValue(p[i - 1]); }
    void set(int i, long double v) const { p[i - 1] = svx::toReal(v); }
    void swap(int i, int j) const { std::swap(p[i - 1], p[j - 1]); }
};

// Trigonometric recurrence step of the rotation factor, in double.
inline void advance(double& wr, double& wi, double wpr, double wpi)
{
    const double wtemp = wr;
    wr = double(static_cast<long double>(wr) * wpr - static_cast<long double>(wi) * wpi + wr);
    wi = double(static_cast<long double>(wi) * wpr + static_cast<long double>(wtemp) * wpi + wi);
}

void four1(Real* p, int count, int direction)
{
    const Data d{p};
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
            for (int i = m; i <= n; i += istep) {
                const int k = i + mmax;
                const long double kr = d(k), ki = d(k + 1), ir = d(i), ii = d(i + 1);
                const long double tempr = R(wr * kr - wi * ki);
                const long double tempi = R(wr * ki + wi * kr);
                d.set(k, ir - tempr);
                d.set(k + 1, ii - tempi);
                d.set(i, ir + tempr);
                d.set(i + 1, ii + tempi);
            }
            advance(wr, wi, wpr, wpi);
        }
        mmax = istep;
    }
}

void realft(Real* p, int n, int direction)
{
    const Data d{p};
    double theta = double(kTwoPi / (2.0L * n));
    const long double c1 = 0.5L;
    long double c2;
    if (direction == 1) {
        c2 = -0.5L;
        four1(p, n, 1);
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
    // Frequency k = i - 1 and its partner n - k; the middle one (k = n/2)
    // maps onto itself and is already right.
    for (int i = 2; i <= n / 2; ++i) {
        const int i1 = i + i - 1, i2 = i1 + 1, i3 = n2p3 - i2, i4 = i3 + 1;
        const long double a1 = d(i1), a2 = d(i2), a3 = d(i3), a4 = d(i4);
        const long double h1r = R(c1 * (a1 + a3));
        const long double h1i = R(c1 * (a2 - a4));
        const long double h2r = R(-c2 * (a2 + a4));
        const long double h2i = R(c2 * (a1 - a3));
        d.set(i1, h1r + wr * h2r - wi * h2i);
        d.set(i2, h1i + wr * h2i + wi * h2r);
        d.set(i3, h1r - wr * h2r + wi * h2i);
        d.set(i4, -h1i + wr * h2i + wi * h2r);
        advance(wr, wi, wpr, wpi);
    }
    const long double h1r = d(1);
    if (direction == 1) {
        d.set(1, h1r + d(2));
        d.set(2, h1r - d(2));
    } else {
        d.set(1, c1 * (h1r + d(2)));
        d.set(2, c1 * (h1r - d(2)));
        four1(p, n, -1);
    }
}

void smoothIn(Real* p, int n, int m, long double window)
{
    const Data y{p};
    const long double c = R((window / m) * (window / m));
    const long double first = y(1), last = y(n);
    const long double r = R(1.0L / (n - 1));
    for (int j = 1; j <= n; ++j) y.set(j, y(j) - r * (first * (n - j) + last * (j - 1)));
    for (int j = n + 1; j <= m; ++j) y.set(j, 0.0L);
    const int h = m / 2;
    realft(p, h, 1);
    y.set(1, y(1) / h);
    long double f = 1.0L;
    for (int j = 1; j <= h - 1; ++j) {
        const int k = 2 * j + 1;
        if (f != 0.0L) {
            f = R(std::max(0.0L, (1.0L - c * (static_cast<long double>(j) * j)) / h));
            y.set(k, f * y(k));
            y.set(k + 1, f * y(k + 1));
        } else {
            y.set(k, 0.0L);
            y.set(k + 1, 0.0L);
        }
    }
    f = R(std::max(0.0L, (1.0L - 0.25L * window * window) / h));
    y.set(2, f * y(2));
    realft(p, h, -1);
    for (int j = 1; j <= n; ++j) y.set(j, r * (first * (n - j) + last * (j - 1)) + y(j));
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
        four1(*data, count, direction);
    });
}

SVX_API void REALFT(PMess* data, int16_t n, int16_t direction)
{
    svx::guarded(SVXMATH1_status(), "REALFT", [&] {
        checkTransform(data, n, direction, "n");
        realft(*data, n, direction);
    });
}

SVX_API void SMOOFT(PMess* y, int16_t n, Real window)
{
    svx::guarded(SVXMATH1_status(), "SMOOFT", [&] {
        if (y == nullptr || *y == nullptr) throw LibError(SVX_ERR_ARGUMENT, "no array given");
        if (n > MessCapacity) svx::checkCount("point count", n);
        if (n < 2) throw LibError(SVX_ERR_ARGUMENT, "needs at least 2 points, got " + std::to_string(n));
        const long double w = svx::realValue(window);
        if (w < 0.0L) throw LibError(SVX_ERR_ARGUMENT, "the window may not be negative");
        if (n + 2.0L * w > kMaxSmoothLength + 0.5L)
            throw LibError(SVX_ERR_CAPACITY, "n + 2 * window exceeds " + std::to_string(kMaxSmoothLength) + " points");
        const long L = n + std::lround(2.0L * w);  // rounds halves away from zero
        int m = 2;
        while (m < L) m *= 2;
        if (m <= MessCapacity) {
            smoothIn(*y, n, m, w);
        } else {
            std::vector<Real> work(static_cast<std::size_t>(m));
            for (int j = 0; j < n; ++j) work[j] = (*y)[j];
            smoothIn(work.data(), n, m, w);
            for (int j = 0; j < n; ++j) (*y)[j] = work[j];
        }
    });
}
