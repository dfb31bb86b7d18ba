#include "libs/svxhmm/desmear.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/recordfile.h"
#include "types/scitext.h"
#include "libs/svxstat1/svxstat1.h"
#include "types/svxstatus.h"
#include "files/core/textfile.h"

namespace svx::hmm {

namespace {

[[noreturn]] void fail(int code, const std::string& text) { throw LibError(code, text); }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Turns a failure reported by SVXSTAT1 into a library error.
void checkStat1(const std::string& what)
{
    if (SVXSTAT1_LASTERROR() != 0)
        fail(SVX_ERR_NUMERIC, what + ": " + std::string(SVXSTAT1_LASTERRORTEXT()));
}

}  // namespace

Real simplexTolerance() { return Real(0.001L); }

long double lg(long double x)
{
    if (x == 0) return kLgOfZero;
    return std::log(std::fabs(x)) * kLgFactor;
}

long double objectiveLog(long double x)
{
    if constexpr (kSecondBuild) {
        if (!(x > 0)) {
            std::ostringstream s;
            s.precision(15);
            s << "the objective takes the natural logarithm of the non-positive value " << x;
            fail(SVX_ERR_ARGUMENT, s.str());
        }
        return std::log(x);
    } else {
        return lg(x);
    }
}

// ---------------------------------------------------------------- files

std::vector<SignalData> readQzz(const std::string& path)
{
    const std::vector<SignalData> data = elvano::files::readRecords<SignalData>(path, std::size_t(kMaxQzzRecords));
    if (data.size() < std::size_t(kMinQzzRecords))
        fail(SVX_ERR_FILE_READ, quoted(path) + ": the combined trace file holds " + std::to_string(data.size()) +
                                    " records; desmearing needs at least " + std::to_string(kMinQzzRecords));
    return data;
}

void checkQzw(const std::string& path)
{
    const std::vector<std::string> lines = elvano::files::readTextLines(path);
    long double a = 0, b = 0;
    if (lines.size() < 3 || !elvano::files::readNumberCharNumber(lines[2], a, b))
        fail(SVX_ERR_FILE_READ, quoted(path) + ": the concentration result file has no third line with two numbers");
}

Calibration ps_standard_calibration(const std::string& kalFile)
{
    const std::vector<elvano::files::CalibrationPoint> points = elvano::files::readCalibrationFile(kalFile);
    if (points.size() < 2)
        fail(SVX_ERR_FILE_READ, quoted(kalFile) + ": the calibration file holds " + std::to_string(points.size()) +
                                    " points; the calibration line needs at least 2");
    auto x = std::make_unique<Mess>();
    auto y = std::make_unique<Mess>();
    for (std::size_t i = 0; i < points.size(); ++i) {
        (*x)[long(i + 1)] = points[i].volume;
        (*y)[long(i + 1)] = points[i].lgMp;
    }
    // Every point takes part in the fit, as in the evaluation library.
    const int m = int(points.size());
    bool distinct = false;
    for (int i = 2; i <= m && !distinct; ++i) distinct = (*x)[i].value() != (*x)[1].value();
    if (!distinct)
        fail(SVX_ERR_ZERO_DIVISOR, quoted(kalFile) +
                                       ": the calibration file has one elution volume for all fitted points; "
                                       "no line can be fitted");
    const Real slope = K_BER(x->first(), y->first(), Integer(m));
    checkStat1("calibration slope");
    const Real intercept = D_BER(x->first(), y->first(), Integer(m), slope);
    checkStat1("calibration intercept");
    Calibration c;
    c.K = std::fabs(slope.value()) * kLn10;
    c.D = std::fabs(intercept.value()) * kLn10;
    return c;
}

// ---------------------------------------------------------------- spline

void spline(const MessView& x, const MessView& y, int n, long double yp1, long double ypn, const MessView& y2)
{
    if (n < 2) fail(SVX_ERR_ARGUMENT, "a spline needs at least 2 points, not " + std::to_string(n));
    checkCount("spline", n);
    for (int i = 1; i < n; ++i)
        if (!(x[i + 1].value() > x[i].value()))
            fail(SVX_ERR_ZERO_DIVISOR, "spline abscissae do not increase at point " + std::to_string(i + 1));
    auto u = std::make_unique<Mess>();
    Mess& U = *u;
    if (!(yp1 <= 0.99e30L)) {
        y2[1] = 0;
        U[1] = 0;
    } else {
        y2[1] = -0.5L;
        const long double h = x[2].value() - x[1].value();
        U[1] = (3.0L / h) * ((y[2].value() - y[1].value()) / h - yp1);
    }
    for (int i = 2; i <= n - 1; ++i) {
        const Real sig = (x[i].value() - x[i - 1].value()) / (x[i + 1].value() - x[i - 1].value());
        const Real p = sig.value() * y2[i - 1].value() + 2.0L;
        y2[i] = (sig.value() - 1.0L) / p.value();
        U[i] = (y[i + 1].value() - y[i].value()) / (x[i + 1].value() - x[i].value()) -
               (y[i].value() - y[i - 1].value()) / (x[i].value() - x[i - 1].value());
        U[i] = (6.0L * U[i].value() / (x[i + 1].value() - x[i - 1].value()) - sig.value() * U[i - 1].value()) /
               p.value();
    }
    Real qn, un;
    if (!(ypn <= 0.99e30L)) {
        qn = 0;
        un = 0;
    } else {
        qn = 0.5L;
        const long double h = x[n].value() - x[n - 1].value();
        un = (3.0L / h) * (ypn - (y[n].value() - y[n - 1].value()) / h);
    }
    y2[n] = (un.value() - qn.value() * U[n - 1].value()) / (qn.value() * y2[n - 1].value() + 1.0L);
    for (int k = n - 1; k >= 1; --k) y2[k] = y2[k].value() * y2[k + 1].value() + U[k].value();
}

Real splinevalue(const MessView& xa, const MessView& ya, const MessView& y2a, int n, long double x)
{
    int klo = 1;
    int khi = n;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (xa[k].value() > x)
            khi = k;
        else
            klo = k;
    }
    const Real h = xa[khi].value() - xa[klo].value();
    if (h.value() == 0) fail(SVX_ERR_ZERO_DIVISOR, "spline evaluated on a zero interval");
    const Real a = (xa[khi].value() - x) / h.value();
    const Real b = (x - xa[klo].value()) / h.value();
    const long double A = a.value(), B = b.value(), H = h.value();
    return A * ya[klo].value() + B * ya[khi].value() +
           ((A * A * A - A) * y2a[klo].value() + (B * B * B - B) * y2a[khi].value()) * (H * H) / 6.0L;
}

// ---------------------------------------------------------------- column

int startIndex(const MessView& G)
{
    int k0 = 0;
    for (int i = 1; i <= 30; ++i)
        if (G[i].value() >= G[i + 1].value() && G[i].value() > 0) k0 = i;
    return k0;
}

void shiftColumn(const MessView& G, int count, int k0)
{
    checkCount("light-scattering column", count);
    auto hp = std::make_unique<Mess>();
    Mess& H = *hp;
    // Values beyond the records are not data: the places they would fill hold 0.
    for (int j = 1; j <= count; ++j) H[j] = j + k0 <= count ? G[j + k0] : Real(0);
    for (int i = 1; i <= std::min(count + 100, MessCapacity); ++i) G[i] = 0;
    for (int i = 1; i <= count; ++i) G[i] = H[i];
}

// ---------------------------------------------------------------- objective

Real func(const Sample& s, long double sigma)
{
    // Each term's two logarithms are rounded to Real as they are kept; the
    // sum is kept as a Real too.
    const long double D = s.D.value(), K = s.K.value();
    const long double shift = K * sigma * sigma;
    const long double broadening = std::exp(K * K * sigma * sigma / 2.0L);
    const long double va = s.va.value(), ve = s.ve.value();
    const PMess v = s.v.get(), E = s.E.get();
    long double sum = 0;
    for (int i = 1; i <= s.n; ++i) {
        const long double vi = v[i - 1].value();
        if (vi < va || vi > ve) continue;
        const long double w = roundToReal(vi + shift);
        long double a = roundToReal(objectiveLog(splinevalue(s.v, s.G, s.G2, s.n, w).value()));
        const long double b = roundToReal(objectiveLog(E[i - 1].value() * broadening * std::exp(D - K * w)));
        if (a <= 0) a = 1;
        const long double d = a - b;
        sum = roundToReal(sum + d * d);
    }
    return Real(sum);
}

// ---------------------------------------------------------------- simplex

Ranking rankVertices(const Values& y)
{
    Ranking r;
    r.ilo = 1;
    if (y[1].value() > y[2].value()) {
        r.ihi = 1;
        r.inhi = 2;
    } else {
        r.ihi = 2;
        r.inhi = 1;
    }
    for (int i = 1; i <= kVertices; ++i) {
        if (y[i].value() < y[r.ilo].value()) r.ilo = i;
        if (y[i].value() > y[r.ihi].value()) {
            r.inhi = r.ihi;
            r.ihi = i;
        } else if (y[i].value() > y[r.inhi].value() && i != r.ihi) {
            r.inhi = i;
        }
    }
    return r;
}

long double relativeSpread(long double yhi, long double ylo)
{
    const long double den = std::fabs(yhi) + std::fabs(ylo);
    if (den == 0) return 0;
    return 2.0L * std::fabs(yhi - ylo) / den;
}

Real amotry(Simplex& p, Values& y, Vertex& psum, int ihi, long double factor, const Objective& f, int& evaluations)
{
    Vertex ptry{};
    const Real c1 = (1.0L - factor) / kDims;
    const Real c2 = c1.value() - factor;
    for (int j = 1; j <= kDims; ++j) ptry[j] = psum[j].value() * c1.value() - p[ihi][j].value() * c2.value();
    const Real ytry = f(ptry);
    ++evaluations;
    if (ytry.value() < y[ihi].value()) {
        y[ihi] = ytry;
        for (int j = 1; j <= kDims; ++j) {
            psum[j] = psum[j].value() + ptry[j].value() - p[ihi][j].value();
            p[ihi][j] = ptry[j];
        }
    }
    return ytry;
}

namespace {
void vertexSums(const Simplex& p, Vertex& psum)
{
    for (int j = 1; j <= kDims; ++j) {
        Real sum = 0;
        for (int i = 1; i <= kVertices; ++i) sum = sum.value() + p[i][j].value();
        psum[j] = sum;
    }
}
}  // namespace

int amoeba(Simplex& p, Values& y, long double ftol, const Objective& f)
{
    int evaluations = 0;
    Vertex psum{};
    vertexSums(p, psum);
    for (;;) {
        const Ranking r = rankVertices(y);
        const long double rtol = relativeSpread(y[r.ihi].value(), y[r.ilo].value());
        if (rtol < ftol) break;
        if (evaluations >= kEvaluationLimit) break;
        const Real ytry = amotry(p, y, psum, r.ihi, -1.0L, f, evaluations);
        if (ytry.value() <= y[r.ilo].value()) {
            amotry(p, y, psum, r.ihi, 2.0L, f, evaluations);
        } else if (ytry.value() >= y[r.inhi].value()) {
            const Real ysave = y[r.ihi];
            const Real ycontr = amotry(p, y, psum, r.ihi, 0.5L, f, evaluations);
            if (ycontr.value() >= ysave.value()) {
                for (int i = 1; i <= kVertices; ++i) {
                    if (i == r.ilo) continue;
                    for (int j = 1; j <= kDims; ++j) {
                        p[i][j] = 0.5L * (p[i][j].value() + p[r.ilo][j].value());
                        psum[j] = p[i][j];
                    }
                    y[i] = f(psum);
                    ++evaluations;
                }
                vertexSums(p, psum);
            }
        }
    }
    return evaluations;
}

void start_simplex(Real D, Real K, Simplex& p)
{
    static constexpr long double sigma[kVertices + 1] = {0, 0.1L, 0.2L, 0.3L, 0.4L};
    static constexpr long double delta[kVertices + 1] = {0, -0.5L, 0.5L, -0.2L, 0.2L};
    for (int i = 1; i <= kVertices; ++i) {
        p[i][1] = sigma[i];
        p[i][2] = D.value() + delta[i];
        p[i][3] = K.value() + delta[i];
    }
}

// ---------------------------------------------------------------- results

void extrapolate_sample(const Sample& s, long double sigma, const MessView& f)
{
    const long double D = s.D.value(), K = s.K.value();
    const Real shift = K * sigma * sigma;
    const long double broadening = std::exp(K * K * sigma * sigma / 2.0L);
    for (int i = 1; i <= s.n; ++i) {
        const Real w = s.v[i].value() + shift.value();
        const long double g = splinevalue(s.v, s.G, s.G2, s.n, w.value()).value();
        f[i] = g / (std::exp(D - K * w.value()) * broadening);
    }
}

std::string pkaLine(Real D, Real K, Real sigma)
{
    return formatSci(D) + " " + formatSci(K) + " " + formatSci(sigma);
}

Result desmear_sample(const std::string& inFile, const std::string& kalFile, PMess v1, PMess ev, PMess grev)
{
    if (!v1 || !ev || !grev) fail(SVX_ERR_ARGUMENT, "an array argument is missing");

    // Names of the sibling files.
    const std::string qzzName = elvano::files::existingCompanion(inFile, elvano::files::ext::DesmearTrace);
    const std::string qzwName = elvano::files::existingCompanion(inFile, elvano::files::ext::ConcResults);
    const std::string pkaName = elvano::files::companionPath(inFile, elvano::files::ext::PeakLine);

    // All input is read and checked before the caller's arrays are touched.
    const std::vector<SignalData> data = readQzz(qzzName);
    if constexpr (!kSecondBuild) checkQzw(qzwName);
    const Calibration cal = ps_standard_calibration(kalFile);
    const int used = int(data.size()) - 16;  // records that take part in the fit
    for (int i = 1; i < used; ++i)
        if (!(data[std::size_t(i)].x.value() > data[std::size_t(i - 1)].x.value()))
            fail(SVX_ERR_ZERO_DIVISOR, "the elution volumes of the combined trace file " + quoted(qzzName) +
                                           " do not increase at record " + std::to_string(i + 1));

    Result r;
    r.recordCount = int(data.size());
    const int count = r.recordCount;
    {
        // The start index decides whether any point is left to fit.
        auto g = std::make_unique<Mess>();
        for (int i = 1; i <= 31; ++i) (*g)[i] = data[std::size_t(i - 1)].z;
        if (startIndex(MessView(g->first())) + 1 > count - 16)
            fail(SVX_ERR_ARGUMENT, "the combined trace file " + quoted(qzzName) + " leaves no point in the fit range");
    }
    const MessView v(v1, "v1"), E(ev, "ev"), G(grev, "grev");
    for (int i = 1; i <= count; ++i) {
        v[i] = data[std::size_t(i - 1)].x;
        E[i] = data[std::size_t(i - 1)].y;
        G[i] = data[std::size_t(i - 1)].z;
    }

    r.k0 = startIndex(G);
    shiftColumn(G, count, r.k0);

    // The last 16 points take no further part.
    r.n = count - 16;
    r.va = v[r.k0 + 1];
    r.ve = v[r.n];
    r.D = cal.D;
    r.K = cal.K;

    auto y2p = std::make_unique<Mess>();
    Sample s{v, E, G, MessView(y2p->first(), "y2"), r.n, cal.D, cal.K, r.va, r.ve};
    spline(s.v, s.G, s.n, kNaturalEnd, kNaturalEnd, s.G2);

    const Objective objective = [&s](const Vertex& x) { return func(s, x[1].value()); };
    // The simplex of the fit: SVXHMM sets it up with start_simplex(); the
    // second build builds it here, in work arrays of this call.
    auto work = std::make_unique<Simplex>();
    auto values = std::make_unique<Values>();
    Simplex& p = *work;
    Values& y = *values;
    if constexpr (kSecondBuild) {
        const long double sig0[kVertices + 1] = {0, 0.1L, 0.2L, 0.3L, 0.4L};
        const long double off[kVertices + 1] = {0, -0.5L, 0.5L, -0.2L, 0.2L};
        for (int i = 1; i <= kVertices; ++i) {
            p[i][1] = sig0[i];
            p[i][2] = cal.D.value() + off[i];
            p[i][3] = cal.K.value() + off[i];
        }
    } else {
        start_simplex(cal.D, cal.K, p);
    }
    for (int i = 1; i <= kVertices; ++i) y[i] = objective(p[i]);
    r.startValues = y;
    r.evaluations = amoeba(p, y, simplexTolerance().value(), objective);
    // Sigma is the first coordinate of vertex 4 of the final simplex.
    const Real sigma = p[4][1];
    r.sigma = sigma;

    // The correction factors replace the eluogram.
    extrapolate_sample(s, sigma.value(), E);

    elvano::files::writeTextLines(pkaName, {pkaLine(cal.D, cal.K, sigma)});
    return r;
}

}  // namespace svx::hmm
