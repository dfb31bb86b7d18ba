/*
 * Recomputes in plain double arithmetic the fits, spline, histogram and Gaussian search that serve
 * as reference values for the tests. fit() takes logarithms where the model needs them, leaves the
 * solving to leastSquares() or quadratic(), and returns a Model whose call operator undoes the
 * transformation, so sumOfSquares() works in y. naturalSpline() prepares the second derivatives
 * that the Spline's call operator reads, and gaussSearch() evaluates each step with gaussFit().
 * Inputs are not checked: the caller provides enough distinct abscissae, and positive values where
 * a logarithm is taken.
 */
#include "analysis/tests/oracles.h"

#include <cmath>
#include <stdexcept>

namespace oracle {

// The abscissae must not all be equal, or S_xx is 0. For (1,0), (2,1), (3,0) the means are 2 and
// 1/3, S_xy is 0 and S_xx is 2, giving slope 0 and intercept 1/3.
Line leastSquares(const std::vector<double>& x, const std::vector<double>& y)
{
    // Centred form: slope = S_xy / S_xx about the means.
    const double n = double(x.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    Line l;
    l.slope = sxy / sxx;
    l.intercept = my - l.slope * mx;
    return l;
}

static double det3(const double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Solves the normal equations with Cramer's rule. s[k] is the sum of x^k and t[k] the sum of x^k
// y. The result is in ascending powers: constant, linear, quadratic. Fewer than three distinct
// abscissae make the determinant 0.
std::array<double, 3> quadratic(const std::vector<double>& x, const std::vector<double>& y)
{
    double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
    for (std::size_t i = 0; i < x.size(); ++i) {
        double p = 1;
        for (int k = 0; k < 5; ++k) {
            s[k] += p;
            if (k < 3) t[k] += p * y[i];
            p *= x[i];
        }
    }
    const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    const double d = det3(m);
    std::array<double, 3> out{};
    for (int col = 0; col < 3; ++col) {
        // The matrix with column col replaced by the right-hand side; its determinant over d is
        // that coefficient.
        double mc[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) mc[r][c] = c == col ? t[r] : m[r][c];
        out[std::size_t(col)] = det3(mc) / d;
    }
    return out;
}

double Model::operator()(double v) const
{
    switch (model) {
    case 1: return std::exp((a + b * v) * tenExponent);
    case 2: return a + b * std::log(v) / lgDivisor;
    case 3: return std::exp((a + b * std::log(v) / lgDivisor) * tenExponent);
    case 4: return a + b * v + c * v * v;
    // The straight line has its slope in a and its intercept in b, the reverse of the other
    // models. fit() assigns them accordingly.
    default: return a * v + b;
    }
}

// The divisor for lg and the factor for the power of ten are separate arguments because the
// program rounds them differently. Both are kept in the Model, so evaluation uses the constants it
// was fitted with.
Model fit(int model, const std::vector<double>& x, const std::vector<double>& y, double lgDivisor, double tenExponent)
{
    Model m;
    m.model = model;
    m.lgDivisor = lgDivisor;
    m.tenExponent = tenExponent;
    std::vector<double> X = x, Y = y;
    if (model == 2 || model == 3)
        for (double& v : X) v = std::log(v) / lgDivisor;
    if (model == 1 || model == 3)
        for (double& v : Y) v = std::log(v) / lgDivisor;
    if (model == 4) {
        const auto q = quadratic(x, y);
        m.a = q[0];
        m.b = q[1];
        m.c = q[2];
        return m;
    }
    const Line l = leastSquares(X, Y);
    if (model == 5) {
        m.a = l.slope;
        m.b = l.intercept;
    } else {
        m.a = l.intercept;
        m.b = l.slope;
    }
    return m;
}

double sumOfSquares(const Model& m, const std::vector<double>& x, const std::vector<double>& y)
{
    double s = 0;
    for (std::size_t i = 0; i < x.size(); ++i) s += (y[i] - m(x[i])) * (y[i] - m(x[i]));
    return s;
}

Spline naturalSpline(const std::vector<double>& x, const std::vector<double>& y)
{
    // Second derivatives M_i of the natural spline: M_0 = M_n-1 = 0 and
    // h_{i-1} M_{i-1} + 2 (h_{i-1} + h_i) M_i + h_i M_{i+1} = 6 (d_i - d_{i-1}),
    // solved with the Thomas algorithm.
    const std::size_t n = x.size();
    Spline s{x, y, std::vector<double>(n, 0.0)};
    // With fewer than three points there is no inner knot, and second derivatives of 0 make the
    // curve a straight line.
    if (n < 3) return s;
    std::vector<double> diag(n), upper(n), rhs(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        diag[i] = 2 * (h0 + h1);
        upper[i] = h1;
        rhs[i] = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
    }
    // Elimination starts at row 2 because row 1 has only M_0 to its left, which is 0.
    for (std::size_t i = 2; i + 1 < n; ++i) {
        const double lower = x[i] - x[i - 1];
        const double w = lower / diag[i - 1];
        diag[i] -= w * upper[i - 1];
        rhs[i] -= w * rhs[i - 1];
    }
    for (std::size_t i = n - 2; i >= 1; --i) {
        s.y2[i] = (rhs[i] - upper[i] * s.y2[i + 1]) / diag[i];
        if (i == 1) break;
    }
    return s;
}

// Picks the first interval whose right end is not below v. Beyond the ends the first or last
// interval's cubic is continued. At least two points are needed.
double Spline::operator()(double v) const
{
    std::size_t k = 1;
    while (k + 1 < x.size() && x[k] < v) ++k;
    const double h = x[k] - x[k - 1];
    const double a = (x[k] - v) / h, b = (v - x[k - 1]) / h;
    return a * y[k - 1] + b * y[k] + ((a * a * a - a) * y2[k - 1] + (b * b * b - b) * y2[k]) * h * h / 6;
}

std::vector<int> histogram(const std::vector<double>& values, int classes)
{
    double lo = values.front(), hi = values.front();
    for (double v : values) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    std::vector<int> out(std::size_t(classes) + 1, 0);
    // Dividing by classes - 1 gives the maximum a class of its own: values from 0 to 49 in 50
    // classes have width 1, and 49 falls into class 50.
    const double w = (hi - lo) / (classes - 1);
    if (w == 0) return out;
    for (double v : values) {
        const int j = int(std::floor((v - lo) / w)) + 1;
        if (j >= 1 && j <= classes) ++out[std::size_t(j)];
    }
    return out;
}

// Scales the bell curve so that its sum over the classes equals the sum of the counts, stores it
// in g from index 1, and returns the sum of squared differences from the counts.
static double gaussFit(const std::vector<int>& c, double mu, double sigma, double w, std::vector<double>& g)
{
    const int N = int(c.size()) - 1;
    double total = 0, sum = 0;
    for (int i = 1; i <= N; ++i) total += c[std::size_t(i)];
    std::vector<double> raw(std::size_t(N) + 1, 0.0);
    for (int i = 1; i <= N; ++i) {
        raw[std::size_t(i)] = std::exp(-w * std::pow((i - mu) / sigma, 2));
        sum += raw[std::size_t(i)];
    }
    double e = 0;
    g.assign(std::size_t(N) + 1, 0.0);
    for (int i = 1; i <= N; ++i) {
        g[std::size_t(i)] = raw[std::size_t(i)] * total / sum;
        e += std::pow(g[std::size_t(i)] - c[std::size_t(i)], 2);
    }
    return e;
}

// Both searches stop at the first step whose error grows, and the values of that step are the ones
// kept. mu and error are read and written, so a second side can continue from the first one's
// final values.
GaussSide gaussSearch(const std::vector<int>& counts, double& mu, double& error)
{
    const int N = int(counts.size()) - 1;
    GaussSide s;
    s.firstCentre = mu + 0.2;
    double previous;
    do {
        previous = error;
        mu += 0.2;
        double q = 0;
        for (int i = 1; i <= N; ++i) q += (i - mu) * (i - mu);
        // The deviation is taken over the class numbers alone, without weighting by the counts.
        // For 3 classes and mu = 2 it is sqrt(2 / 3).
        s.sigma = std::sqrt(q / N);
        error = gaussFit(counts, mu, s.sigma, 1.0, s.gauss);
    } while (error <= previous);
    s.mu = mu;
    // The width search starts from a fixed error, not the centre search's, and its first width is
    // 0.5.
    error = 10000;
    double w = 0.4;
    do {
        previous = error;
        w += 0.1;
        error = gaussFit(counts, mu, s.sigma, w, s.gauss);
    } while (error <= previous);
    s.width = w;
    return s;
}

}  // namespace oracle
