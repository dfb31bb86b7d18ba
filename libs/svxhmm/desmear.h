// Internals of the desmearing library, shared by its two builds (SVXHMM and
// SVXHMM1).  Everything here runs in long double and stores every value it
// keeps in a Real; failures are thrown as svx::LibError and turned into the
// library status by the exported entry point.
//
// Which build is compiled is chosen by the definition SVXHMM_SECOND_BUILD
// (0 for SVXHMM, 1 for SVXHMM1).  The second build
//   - does not read the ".qzw" result summary,
//   - compares natural logarithms in the objective (no absolute value and no
//     value for the logarithm of zero: a non-positive argument is an error),
//   - builds its start simplex inside the entry point with work arrays of its
//     own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "types/svxtypes.h"

#ifndef SVXHMM_SECOND_BUILD
#error "SVXHMM_SECOND_BUILD must be defined to 0 (SVXHMM) or 1 (SVXHMM1)"
#endif

namespace svx::hmm {

inline constexpr bool kSecondBuild = SVXHMM_SECOND_BUILD != 0;

// Simplex tolerance, kept as the Real nearest to 0.001.
Real simplexTolerance();
// Objective evaluations after which the simplex fit stops.
inline constexpr int kEvaluationLimit = 10000;
// Decimal logarithm factor of the objective (five digits, not 1/ln 10).
inline constexpr long double kLgFactor = 0.43429L;
// Value of lg(0).
inline constexpr long double kLgOfZero = 1e-30L;
// Factor between the decimal and the natural calibration line.
inline constexpr long double kLn10 = 2.302585L;
// Spline end slope that selects a natural end.
inline constexpr long double kNaturalEnd = 1e30L;
// The most records a ".qzz" file may hold: the evaluation library writes the
// combined trace on the grid of the ".qzx" file, which holds at most 1000.
inline constexpr int kMaxQzzRecords = 1000;
// The fewest records a ".qzz" file must hold: the start index looks at the
// first 31 light-scattering values and the last 16 records are dropped.
inline constexpr int kMinQzzRecords = 32;
// Most lines of a calibration file.
inline constexpr int kMaxCalibrationLines = MessCapacity;

// Decimal logarithm of the objective: ln|x| * 0.43429, and 1e-30 for x = 0.
long double lg(long double x);
// Logarithm used by the objective of this build: lg() for SVXHMM, ln() for
// SVXHMM1 (which refuses a non-positive argument).
long double objectiveLog(long double x);

// Reads every record of a ".qzz" file (at most kMaxQzzRecords, at least
// kMinQzzRecords).
std::vector<SignalData> readQzz(const std::string& path);
// Checks the ".qzw" file: two lines skipped, then a number, one character and a
// number on the third line.  The values are not used.
void checkQzw(const std::string& path);

// The calibration line ln M = D - K*v from a ".kal" file: every line holds a
// number, one character and a number; every line is fitted by the
// least-squares line of SVXSTAT1 (lg M = slope*v + intercept), then
// K = |slope| * 2.302585 and D = |intercept| * 2.302585.
struct Calibration {
    Real D;
    Real K;
};
Calibration ps_standard_calibration(const std::string& kalFile);

// Natural (or clamped) cubic spline of the interpolation library: writes
// y2[1..n].  x must increase strictly.
void spline(const MessView& x, const MessView& y, int n, long double yp1, long double ypn, const MessView& y2);
// Value at x of the spline through (xa, ya) with second derivatives y2a.
Real splinevalue(const MessView& xa, const MessView& ya, const MessView& y2a, int n, long double x);

// Start index of the light-scattering column: the last i of 1..30 with
// G[i] >= G[i+1] and G[i] > 0, or 0 when there is none.
int startIndex(const MessView& G);
// Moves G[1..count] k0 places towards the start; the places left free and the
// 100 elements after the records (within the capacity) hold 0.
void shiftColumn(const MessView& G, int count, int k0);

// The data of one desmearing run that the objective reads.
struct Sample {
    MessView v;   // elution volumes v[1..n]
    MessView E;   // eluogram E[1..n]
    MessView G;   // shifted light-scattering molar masses G[1..n]
    MessView G2;  // second derivatives of the natural spline of G over v
    int n = 0;
    Real D, K;    // calibration line
    Real va, ve;  // fit range, both ends included
};

// Objective of the simplex fit at sigma: the sum over the points i = 1..n with
// va <= v[i] <= ve of (a[i] - b[i])^2, where w = v[i] + K*sigma^2,
// a[i] = log(G(w)) (1 when that is not positive), b[i] =
// log(E[i] * e^(K^2 sigma^2 / 2) * e^(D - K*w)).
Real func(const Sample& s, long double sigma);

// A Sample converted once for the objective, which evaluates it many times:
// volumes, light-scattering values, their spline's second derivatives and the
// eluogram as doubles (every Real is exactly one), 0-based; the width of every
// spline interval rounded to Real, its square and its reciprocal; ln|E| for
// the second logarithm of each term.  The results are the Sample's, bit for bit.
struct PreparedSample {
    int n = 0;
    std::vector<double> x, y, y2, e;
    std::vector<double> h;        // h[k]: Real(x[k+1] - x[k]); NaN when that has no Real form
    std::vector<long double> hh;  // h[k] * h[k]
    std::vector<double> rh;       // 1 / h[k] rounded to double
    std::vector<double> lnEd;     // ln|e[i]| (glibc's log, within 0.52 ulp), 0 where e[i] is 0
    bool increasing = true;       // x increases strictly
    long double D = 0, K = 0, va = 0, ve = 0;
};
PreparedSample prepareSample(const Sample& s);
// splinevalue(s.v, s.G, s.G2, s.n, x) on the prepared data, as a double; klo
// is the 0-based start of the interval found last (0 to start with), kept for
// the next, larger x.
double splineValue(const PreparedSample& p, double x, int& klo);
Real func(const PreparedSample& p, long double sigma);

// Downhill simplex of three coordinates and four vertices.
inline constexpr int kDims = 3;
inline constexpr int kVertices = kDims + 1;
using Vertex = std::array<Real, kDims + 1>;         // coordinates 1..kDims
using Simplex = std::array<Vertex, kVertices + 1>;  // vertices 1..kVertices
using Values = std::array<Real, kVertices + 1>;     // objective per vertex
using Objective = std::function<Real(const Vertex&)>;

struct Ranking {
    int ilo = 1, ihi = 1, inhi = 1;
};
// Ranks the vertices: the lowest moves only to a strictly lower value; the
// highest and next highest start from vertices 1 and 2 (vertex 2 is the
// highest when y[2] >= y[1]); a vertex strictly above the highest makes the
// old highest the next highest.
Ranking rankVertices(const Values& y);
// 2|yh - yl| / (|yh| + |yl|); 0 when both are 0.
long double relativeSpread(long double yhi, long double ylo);

// Trial step: t = psum*c1 - p[ihi]*c2 with c1 = (1 - factor)/m, c2 = c1 - factor;
// the highest vertex (and psum) is replaced when f(t) < y[ihi].  Returns f(t).
Real amotry(Simplex& p, Values& y, Vertex& psum, int ihi, long double factor, const Objective& f, int& evaluations);
// Nelder-Mead fit until the relative spread is below ftol or kEvaluationLimit
// evaluations were made.  Returns the number of evaluations.
int amoeba(Simplex& p, Values& y, long double ftol, const Objective& f);

// Start simplex around the calibration line (sigma, d, k):
// (0.1, D-0.5, K-0.5), (0.2, D+0.5, K+0.5), (0.3, D-0.2, K-0.2), (0.4, D+0.2, K+0.2).
void start_simplex(Real D, Real K, Simplex& p);

// Correction factors: f[i] = G(w) / (e^(D - K*w) * e^(K^2 sigma^2 / 2)) for
// i = 1..n with w = v[i] + K*sigma^2.
void extrapolate_sample(const Sample& s, long double sigma, const MessView& f);
void extrapolate_sample(const PreparedSample& p, long double sigma, const MessView& f);

// The ".pka" line: D, K and sigma in scientific real text, one blank between
// them, without the line end.
std::string pkaLine(Real D, Real K, Real sigma);

// What one run found, for the callers that want to look inside.
struct Result {
    int recordCount = 0;
    int k0 = 0;
    int n = 0;
    Real va, ve;
    Real D, K;
    Real sigma;
    Values startValues{};  // objective at the four start vertices
    int evaluations = 0;   // objective evaluations of the simplex fit
};

// The whole run of DESMEAR_SAMPLE on the caller's arrays v, ev and grev
// (5000 elements each).  Throws svx::LibError on failure; the ".pka" file is
// written only when everything before it succeeded.
Result desmear_sample(const std::string& inFile, const std::string& kalFile, PMess v1, PMess ev, PMess grev);

}  // namespace svx::hmm
