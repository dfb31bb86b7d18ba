// The exports of the evaluation library.  Each export computes its results
// in work arrays of its own and hands them to the caller (arrays, reference
// results, files) only once every step has succeeded, so a failed call
// changes nothing the caller owns.
#include "libs/svxsigna/svxsigna.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "libs/svxsigna/signa_core.h"
#include "libs/svxsigna/signa_deps.h"
#include "libs/svxsigna/signa_io.h"
#include "types/svxstatus.h"

// Provides the status that SVXSIGNA_status() hands to svx::guarded in every export below.
SVX_DEFINE_LIBRARY_STATUS(SVXSIGNA)

namespace {

using svx::LibError;
using svx::MessView;
using svx::requireCount;
using namespace svx::signa;

constexpr long double kOpticalConstant = 4.097E-06L;
constexpr long double kMilli = 0.001L;

PMess arrayArgument(PMess* ref, const char* name)
{
    // Checks both levels, the reference itself and the array pointer it holds, before either is
    // used.
    if (ref == nullptr || *ref == nullptr) {
        throw LibError(SVX_ERR_ARGUMENT, std::string("the array ") + name + " is missing (null)");
    }
    return *ref;
}

// Wraps its own parameter, so both ways of passing an array share one check and one message.
PMess arrayArgument(PMess p, const char* name) { return arrayArgument(&p, name); }

// Hands the pointer back unchanged, so an export can check it and keep it in one statement. Doing
// so before any calculation means that a missing result is reported before anything is written.
template <class T>
T* resultArgument(T* p, const char* name)
{
    if (p == nullptr) throw LibError(SVX_ERR_ARGUMENT, std::string("the result ") + name + " is missing (null)");
    return p;
}

void requireStaged(const char* what, long n)
{
    // Called at the start of the exports that write one record per input point, so an oversized
    // curve fails before the work is done rather than at the write. Exactly 1000 points still
    // pass.
    if (n > kRecordBuffer) {
        throw LibError(SVX_ERR_CAPACITY, std::string(what) + ": " + std::to_string(n) + " points exceed the " +
                                             std::to_string(kRecordBuffer) + " records of the file buffer");
    }
}

std::string numberText(long double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10Lg", v);
    return buf;
}

// The calibration line of a calibration file: the least-squares line through
// every line of the file.  (A file of the calibration values dialog holds
// exactly the standards typed; leaving its last line out would drop a
// standard.  The extra grid point that the calibration window's fits add
// beyond the last volume lies on the fitted curve, so it does not move the
// line of such a file.)
CalibrationLine calibrationFromFile(const std::string& path)
{
    const CalibrationPoints points = readCalibration(path);
    const long lines = static_cast<long>(points.volume.size());
    // Two points are the least that define a line. Checking here lets the message name the file
    // and its line count.
    if (lines < 2) {
        throw LibError(SVX_ERR_ARGUMENT, "the calibration file " + path + " holds " + std::to_string(lines) +
                                             " line(s); at least two are needed for the calibration line");
    }
    requireCount("the calibration file", lines, 1);
    auto x = newWorkArray();
    auto y = newWorkArray();
    // The vectors count from 0 and the work arrays from 1, hence the shift by one.
    for (long i = 1; i <= lines; ++i) {
        (*x)[i] = points.volume[static_cast<std::size_t>(i - 1)];
        (*y)[i] = points.lgMass[static_cast<std::size_t>(i - 1)];
    }
    return fitCalibrationLine(x->first(), y->first(), lines);
}

// Z-factor of the distribution rule: dv / |M[i] - M[i-1]|.
long double massStep(long double dv, long double diff, long i)
{
    // A calibration slope of 0 ends here, because every point then has the same mass. With dv =
    // 0.1 and masses of 1000 and 900 the result is 0.1/100 = 0.001.
    if (diff == 0.0L) {
        throw LibError(SVX_ERR_ZERO_DIVISOR, "the molar masses of points " + std::to_string(i - 1) + " and " +
                                                 std::to_string(i) + " are equal (division by zero)");
    }
    return dv / diff;
}

}  // namespace

// Computes t*factor + offset for each point; 10 with factor 1.5 and offset 0.2 becomes 15.2. The
// values go to a work array first and are copied back in a second loop, so an error on a later
// point leaves the caller's array as it was.
SVX_API void ELUATION_VOLUME(PMess* t, Real factor, int16_t n, Real offset)
{
    svx::guarded(SVXSIGNA_status(), "ELUATION_VOLUME", [&] {
        requireCount("ELUATION_VOLUME", n, 0);
        // An empty curve succeeds before the array is looked at, so t may be null when n is 0.
        if (n == 0) return;
        MessView tv(arrayArgument(t, "t"), "t");
        auto work = newWorkArray();
        for (long i = 1; i <= n; ++i) (*work)[i] = tv[i].value() * factor.value() + offset.value();
        for (long i = 1; i <= n; ++i) tv[i] = (*work)[i];
    });
}

// Divides the curve by the injected mass, with the same two loops as ELUATION_VOLUME so that a
// failing point leaves y unchanged. For n = 0 it returns before the mass is tested, so a mass of 0
// is an error only when there are points to divide.
SVX_API void MASSEN_NORMIERUNG(PMess* y, Real mass, int16_t n)
{
    svx::guarded(SVXSIGNA_status(), "MASSEN_NORMIERUNG", [&] {
        requireCount("MASSEN_NORMIERUNG", n, 0);
        if (n == 0) return;
        MessView yv(arrayArgument(y, "y"), "y");
        if (mass.value() == 0.0L) throw LibError(SVX_ERR_ZERO_DIVISOR, "the injected mass is 0 (division by zero)");
        auto work = newWorkArray();
        for (long i = 1; i <= n; ++i) (*work)[i] = yv[i].value() / mass.value();
        for (long i = 1; i <= n; ++i) yv[i] = (*work)[i];
    });
}

SVX_API void INTEGRATION(PMess x, PMess y, Real a, Real b, Real* result, int16_t n)
{
    svx::guarded(SVXSIGNA_status(), "INTEGRATION", [&] {
        Real* out = resultArgument(result, "result");
        // n needs no check here, because integrateSpline itself refuses fewer than two points and
        // volumes that do not rise.
        integrateSpline(arrayArgument(x, "x"), arrayArgument(y, "y"), n, a, b, *out);
    });
}

SVX_API void UNIVERSAL_CALIBRATION(Real* D, Real* K, const char* calibrationFile)
{
    svx::guarded(SVXSIGNA_status(), "UNIVERSAL_CALIBRATION", [&] {
        // Both result pointers are checked before the calibration file is opened, and both are
        // written only after the fit has succeeded.
        Real* dOut = resultArgument(D, "D");
        Real* kOut = resultArgument(K, "K");
        const CalibrationLine line = calibrationFromFile(fileArgument(calibrationFile, "calibration file"));
        *dOut = line.D;
        *kOut = line.K;
    });
}

// Turns a raw signal into a molar mass distribution and its averages. The net signal is normalised
// to unit area between vA and vB, the calibration line gives a mass for each volume, and the mass
// steps between neighbouring points convert the curve from a volume scale to a mass scale. The
// caller's arrays are only read until all of this and the file write have succeeded.
SVX_API void E_V_BERECHNEN(PMess* v, PMess* signal, PMess* baseline, PMess* masses, PMess* distribution, int16_t n,
                           Real /*injectedMass*/, Real /*flowRate*/, Real /*scaledLag*/, Real vA, Real vB, Real* Mn,
                           Real* Mw, Real* Mz, const char* calibrationFile, const char* qzxFile)
{
    svx::guarded(SVXSIGNA_status(), "E_V_BERECHNEN", [&] {
        requireCount("E_V_BERECHNEN", n, 2);
        requireStaged("E_V_BERECHNEN", n);
        MessView vv(arrayArgument(v, "v"), "v");
        MessView sv(arrayArgument(signal, "signal"), "signal");
        MessView bv(arrayArgument(baseline, "baseline"), "baseline");
        MessView mOut(arrayArgument(masses, "masses"), "masses");
        MessView wOut(arrayArgument(distribution, "distribution"), "distribution");
        Real* mnOut = resultArgument(Mn, "Mn");
        Real* mwOut = resultArgument(Mw, "Mw");
        Real* mzOut = resultArgument(Mz, "Mz");
        const std::string calPath = fileArgument(calibrationFile, "calibration file");
        const std::string qzxPath = fileArgument(qzxFile, "elution volume file");

        // All intermediate values live in these arrays. As the outputs are filled last, an output
        // array that is also an input does not disturb the calculation.
        auto X = newWorkArray();
        auto Y = newWorkArray();
        auto Z = newWorkArray();
        auto M = newWorkArray();
        auto W = newWorkArray();
        for (long i = 1; i <= n; ++i) {
            (*X)[i] = vv[i];
            (*Y)[i] = std::fabs(sv[i].value() - bv[i].value());
        }
        // E(v): the net signal normalised to unit area between the limits.
        Real area;
        integrateSpline(X->first(), Y->first(), n, vA, vB, area);
        if (area.value() == 0.0L) {
            throw LibError(SVX_ERR_ZERO_DIVISOR, "the net signal has the integral 0 between the peak limits " +
                                                     numberText(vA) + " and " + numberText(vB) + " ml");
        }
        for (long i = 1; i <= n; ++i) (*Y)[i] = (*Y)[i].value() / area.value();
        std::vector<EV> eluogram(static_cast<std::size_t>(n));
        // Copied before the second normalisation, so the file receives the curve divided by the
        // first area only.
        for (long i = 1; i <= n; ++i) eluogram[static_cast<std::size_t>(i - 1)] = EV{(*X)[i], (*Y)[i]};

        // The first interval stands for the whole grid, so the distribution assumes evenly spaced
        // volumes.
        const long double dv = (*X)[2].value() - (*X)[1].value();
        const CalibrationLine line = calibrationFromFile(calPath);
        massesFromLine(line, X->first(), n, M->first());

        // A second normalisation of the normalised curve.
        Real area2;
        // The spline is linear in its y values, so this area should come out close to 1, and the
        // division corrects only what rounding and the tolerance of the first integration left
        // over.
        integrateSpline(X->first(), Y->first(), n, vA, vB, area2);
        if (area2.value() == 0.0L) {
            throw LibError(SVX_ERR_ZERO_DIVISOR, "the normalised eluogram has the integral 0 between the peak limits");
        }
        for (long i = 1; i <= n; ++i) (*Y)[i] = (*Y)[i].value() / area2.value();

        // Starts at 2 because each step needs the mass of the point before. With Y = 0.5, masses
        // of 1000 and then 900 and dv = 0.1, Z is 0.001 and W is 0.5*900*0.001 = 0.45.
        for (long i = 2; i <= n; ++i) {
            (*Z)[i] = massStep(dv, std::fabs((*M)[i].value() - (*M)[i - 1].value()), i);
            (*W)[i] = (*Y)[i].value() * (*M)[i].value() * (*Z)[i].value();
        }
        const Averages avg = averagesOver(X->first(), M->first(), W->first(), 2, n, vA, vB);

        // The file write can still fail, so it comes before the first assignment to the caller's
        // arrays and results.
        writeEvFile(qzxPath, eluogram);
        for (long i = 1; i <= n; ++i) mOut[i] = (*M)[i];
        // Point 1 has no mass step, so the caller's first distribution value is left untouched,
        // while its first mass is set.
        for (long i = 2; i <= n; ++i) wOut[i] = (*W)[i];
        *mnOut = avg.mn;
        *mwOut = avg.mw;
        *mzOut = avg.mz;
    });
}

// Converts a light-scattering trace into one value per volume, writes these to the file and
// returns their integral from a to b. The net scatter is scaled to R with the detector constants,
// and R/(c*(K - 2*A2*R)) gives the stored value. The detector arguments are overwritten from the
// settings file beside qzyFile, so that file must exist even when the caller supplies them all.
SVX_API void LALLS_BERECHNEN(PMess v, PMess scatter, PMess scatterBase, int16_t n, Real /*flowRate*/,
                             Real /*scaledLag*/, Real c, Real a, Real b, Real* integral, const char* qzyFile, Real G0,
                             Real att, Real refIndex, Real dndc, Real A2, Real angle, Real sigmaL)
{
    svx::guarded(SVXSIGNA_status(), "LALLS_BERECHNEN", [&] {
        // Three points are needed because the integral leaves out the last one and integrateSpline
        // wants at least two.
        requireCount("LALLS_BERECHNEN", n, 3);
        requireStaged("LALLS_BERECHNEN", n);
        MessView vv(arrayArgument(v, "v"), "v");
        MessView sv(arrayArgument(scatter, "scatter"), "scatter");
        MessView bv(arrayArgument(scatterBase, "scatterBase"), "scatterBase");
        Real* integralOut = resultArgument(integral, "integral");
        const std::string qzyPath = fileArgument(qzyFile, "light-scattering file");

        // The detector settings of the run replace whatever the caller passed.
        const DetectorSettings set = readDetectorSettings(sibling(qzyPath, ".set"));
        G0 = set.g0;
        att = set.att;
        refIndex = set.refIndex;
        dndc = set.dndc;
        A2 = set.a2;
        angle = set.angle;  // read with the others; the low-angle relation does not use it
        (void)angle;
        sigmaL = set.sigmaL;

        G0 = G0.value() * kMilli;  // mV to V
        // Tested after the conversion, so the value compared with 0 is the same one that the loop
        // below divides by.
        if (G0.value() == 0.0L) {
            throw LibError(SVX_ERR_ZERO_DIVISOR, "G0 of the settings file is 0 (division by zero)");
        }
        // With dndc = 0.1 and refIndex = 1.4, K is 4.097E-06*0.01*1.96, about 8.03E-08. For A2 =
        // 0, c = 0.001 and R = 1E-05 the stored value becomes about 124500.
        const Real K = kOpticalConstant * (dndc.value() * dndc.value()) * (refIndex.value() * refIndex.value());

        auto X = newWorkArray();
        auto R = newWorkArray();
        auto M = newWorkArray();
        for (long i = 1; i <= n; ++i) {
            (*X)[i] = vv[i];
            (*R)[i] = att.value() * sigmaL.value() * std::fabs(sv[i].value() - bv[i].value()) / G0.value();
        }
        for (long i = 1; i <= n; ++i) {
            const long double r = (*R)[i].value();
            // Turns negative once 2*A2*R exceeds K while c is positive. Only an exact 0 is an
            // error; a negative result is stored and written like the others. lallsFitRange later
            // skips grid points where the interpolated curve is not above 0.
            const long double denominator = c.value() * (K.value() - 2.0L * A2.value() * r);
            if (denominator == 0.0L) {
                throw LibError(SVX_ERR_ZERO_DIVISOR, "the light-scattering relation has the denominator 0 at point " +
                                                         std::to_string(i) + " (injected mass 0, or K = 2*A2*R there)");
            }
            (*M)[i] = r / denominator;
        }
        Real area;
        // Integrates points 1 to n - 1, whereas the file below receives all n points.
        integrateSpline(X->first(), M->first(), n - 1, a, b, area);

        std::vector<Lalls> records(static_cast<std::size_t>(n));
        for (long i = 1; i <= n; ++i) records[static_cast<std::size_t>(i - 1)] = Lalls{(*X)[i], (*M)[i]};
        writeLallsFile(qzyPath, records);
        *integralOut = area;
    });
}

// Builds the distribution from a signal that is already extrapolated: no baseline is subtracted,
// no area is normalised and no file is written. Leaving out the normalisation does not affect Mn,
// Mw and Mz, since each is a ratio of two sums that scale alike, but the distribution returned
// keeps the scale of the signal.
SVX_API void EXTRAPOLATED_MMD(PMess* v, PMess* signal, PMess* masses, PMess* distribution, int16_t n, Real vA, Real vB,
                              Real* Mn, Real* Mw, Real* Mz, const char* calibrationFile, const char* /*otherFile*/)
{
    svx::guarded(SVXSIGNA_status(), "EXTRAPOLATED_MMD", [&] {
        requireCount("EXTRAPOLATED_MMD", n, 2);
        MessView vv(arrayArgument(v, "v"), "v");
        MessView sv(arrayArgument(signal, "signal"), "signal");
        MessView mOut(arrayArgument(masses, "masses"), "masses");
        MessView wOut(arrayArgument(distribution, "distribution"), "distribution");
        Real* mnOut = resultArgument(Mn, "Mn");
        Real* mwOut = resultArgument(Mw, "Mw");
        Real* mzOut = resultArgument(Mz, "Mz");
        const std::string calPath = fileArgument(calibrationFile, "calibration file");

        auto X = newWorkArray();
        auto M = newWorkArray();
        auto W = newWorkArray();
        auto Z = newWorkArray();
        for (long i = 1; i <= n; ++i) (*X)[i] = vv[i];
        const long double dv = vv[2].value() - vv[1].value();
        const CalibrationLine line = calibrationFromFile(calPath);
        massesFromLine(line, X->first(), n, M->first());
        // The mass difference keeps its sign here, negative where masses fall with volume. The
        // absolute value is taken over the whole product instead, so a negative signal value also
        // contributes as a positive one.
        for (long i = 2; i <= n; ++i) {
            (*Z)[i] = massStep(dv, (*M)[i].value() - (*M)[i - 1].value(), i);
            (*W)[i] = std::fabs(sv[i].value() * (*M)[i].value() * (*Z)[i].value());
        }
        const Averages avg = averagesOver(X->first(), M->first(), W->first(), 2, n, vA, vB);

        // The inputs have been read completely by now, so writing the results cannot alter a value
        // that is still needed.
        for (long i = 1; i <= n; ++i) mOut[i] = (*M)[i];
        for (long i = 2; i <= n; ++i) wOut[i] = (*W)[i];
        *mnOut = avg.mn;
        *mwOut = avg.mw;
        *mzOut = avg.mz;
    });
}

namespace {

// The two files of the light-scattering distribution on the concentration
// grid: B, C from the ".qzx", D the light-scattering values of the ".qzy"
// interpolated at B by the natural spline through them, and the points the
// line ln M(v) is fitted over.
struct MwdData {
    std::unique_ptr<Mess> B = newWorkArray();  // volumes of the concentration grid
    std::unique_ptr<Mess> C = newWorkArray();  // E(v)
    std::unique_ptr<Mess> D = newWorkArray();  // light-scattering values on the concentration grid
    // m1 counts the light-scattering records and m2 the concentration records. B, C and D are
    // filled from 1 to m2, and the indices in peaks and range refer to that grid.
    long m1 = 0, m2 = 0;
    PeakMaxima peaks;
    FitRange range;
};

// Loads and checks everything the light-scattering distribution needs. MWD_BERECHNEN and
// MWD_FITRANGE both go through it, so the range reported by one is the range fitted by the other
// for the same files. The order matters: rising volumes are confirmed before the spline, the
// spline supplies D for the peak search, and the peaks determine the range.
MwdData readMwdData(const std::string& sample)
{
    const std::vector<Lalls> lalls = readLallsFile(sibling(sample, ".qzy"));
    const std::vector<EV> eluogram = readEvFile(sibling(sample, ".qzx"));
    MwdData m;
    m.m1 = static_cast<long>(lalls.size());
    m.m2 = static_cast<long>(eluogram.size());
    // peakMaxima searches from point 10 to last - 10; 20 records leave exactly one candidate and
    // fewer leave none.
    constexpr long kMinRecords = 20;
    if (m.m1 < kMinRecords || m.m2 < kMinRecords) {
        throw LibError(SVX_ERR_ARGUMENT, "the light-scattering file holds " + std::to_string(m.m1) +
                                             " and the elution volume file " + std::to_string(m.m2) +
                                             " records; both need at least 20");
    }
    auto A = newWorkArray();  // volumes of the light-scattering values
    auto E = newWorkArray();  // light-scattering values
    auto G = newWorkArray();  // spline second derivatives
    for (long i = 1; i <= m.m1; ++i) {
        (*A)[i] = lalls[static_cast<std::size_t>(i - 1)].x;
        (*E)[i] = lalls[static_cast<std::size_t>(i - 1)].y;
    }
    for (long i = 1; i <= m.m2; ++i) {
        (*m.B)[i] = eluogram[static_cast<std::size_t>(i - 1)].x;
        (*m.C)[i] = eluogram[static_cast<std::size_t>(i - 1)].y;
    }
    requireIncreasing("the volumes of the light-scattering file", A->first(), m.m1);
    // lallsFitRange walks the grid by comparing volumes and stops at the first one past a limit,
    // which is valid only on a rising grid.
    requireIncreasing("the volumes of the elution volume file", m.B->first(), m.m2);
    naturalSpline(A->first(), E->first(), m.m1, G->first());
    for (long i = 1; i <= m.m2; ++i) (*m.D)[i] = splineValue(A->first(), E->first(), G->first(), m.m1, (*m.B)[i]);

    // The shorter count bounds the search: 30 light-scattering records and 100 concentration
    // records leave points 10 to 20 of the concentration grid.
    m.peaks = peakMaxima(m.B->first(), m.C->first(), m.D->first(), std::min(m.m1, m.m2));
    if (!m.peaks.foundD || !m.peaks.foundC) {
        throw LibError(SVX_ERR_ARGUMENT, std::string("no maximum of the ") +
                                             (m.peaks.foundD ? "concentration" : "light-scattering") +
                                             " curve lies between point 10 and the 10th point from the end");
    }
    // Equal volumes are accepted; a narrow sample can have both maxima on one point, and
    // lallsFitRange then widens the range.
    if (m.peaks.vD.value() > m.peaks.vC.value()) {
        throw LibError(SVX_ERR_ARGUMENT, "the light-scattering maximum at " + numberText(m.peaks.vD) +
                                             " ml lies behind the concentration maximum at " + numberText(m.peaks.vC) +
                                             " ml; no point lies between them");
    }
    m.range = lallsFitRange(m.B->first(), m.C->first(), m.D->first(), m.m2, m.peaks);
    // Counts every point of the range that has a molar mass, including the closing point that a
    // range without widening keeps out of the fit.
    const long usable = m.range.last - m.range.first + 1 - m.range.skipped;
    if (usable < 3) {
        // An empty range can end at index 0, so the indices are raised to 1 before a volume is
        // looked up for the message.
        throw LibError(SVX_ERR_ARGUMENT,
                       "the range from " + numberText((*m.B)[std::max(m.range.first, 1L)]) + " to " +
                           numberText((*m.B)[std::max(m.range.last, 1L)]) +
                           " ml around the light-scattering maximum at " + numberText(m.peaks.vD) +
                           " ml and the concentration maximum at " + numberText(m.peaks.vC) + " ml holds " +
                           std::to_string(std::max(usable, 0L)) +
                           " point(s) with a molar mass (both values above 0); the line fit needs at least three");
    }
    return m;
}

}  // namespace

// Derives the distribution from the two sample files without a calibration file: ln(D/C) is fitted
// as a straight line over the selected points, and that line then supplies a mass for every volume
// of the grid. The fitted line and the three curves are written beside the sample before the
// averages are handed back.
SVX_API void MWD_BERECHNEN(Real* Mn, Real* Mw, Real* Mz, Real* vA, Real* vB, Real* /*flowRate*/, const char* sampleFile)
{
    svx::guarded(SVXSIGNA_status(), "MWD_BERECHNEN", [&] {
        Real* mnOut = resultArgument(Mn, "Mn");
        Real* mwOut = resultArgument(Mw, "Mw");
        Real* mzOut = resultArgument(Mz, "Mz");
        // The limits arrive through pointers but are input only; they are copied here and not
        // written back.
        const Real lower = *resultArgument(vA, "vA");
        const Real upper = *resultArgument(vB, "vB");
        const std::string sample = fileArgument(sampleFile, "sample file");
        const MwdData m = readMwdData(sample);
        const long m2 = m.m2;
        const Mess& B = *m.B;
        const Mess& C = *m.C;
        const Mess& D = *m.D;

        // Used twice: it holds the logarithms in 1..cnt for the fit and is then overwritten with
        // masses in 1..m2. Slope and intercept must both be computed before the second use.
        auto F = newWorkArray();  // ln M of the fit points, later the fitted M
        auto J = newWorkArray();  // volumes of the fit points
        auto H = newWorkArray();  // dv / |dM|
        auto I = newWorkArray();  // distribution
        const long double dv = B[2].value() - B[1].value();
        // Only the points of the fit need a molar mass ln(D / C).
        long cnt = 0;
        // Packs the selected points without gaps, as the regression expects indices 1 to cnt.
        // lallsFitRange listed only points with C and D above 0, so the quotient and its logarithm
        // are defined; D = 1000 and C = 0.01 give ln 100000, about 11.51.
        for (long i : m.range.points) {
            ++cnt;
            (*J)[cnt] = B[i];
            (*F)[cnt] = std::log(D[i].value() / C[i].value());
        }
        const Real slope = lineSlope(J->first(), F->first(), cnt);
        const Real intercept = lineIntercept(J->first(), F->first(), cnt, slope);

        // The fit was made in natural logarithms, so no factor of 2.302585 is needed, and the
        // slope keeps its sign, unlike in fitCalibrationLine.
        for (long i = 1; i <= m2; ++i) (*F)[i] = std::exp(slope.value() * B[i].value() + intercept.value());
        for (long i = 2; i <= m2; ++i) {
            (*H)[i] = massStep(dv, std::fabs((*F)[i].value() - (*F)[i - 1].value()), i);
            (*I)[i] = C[i].value() * (*F)[i].value() * (*H)[i].value();
        }
        // Starts at point 1, whose distribution value is still the 0 of a fresh work array. It
        // adds nothing to the sums but counts as a point inside the limits, so limits that hold
        // only point 1 are reported as a sum of 0.
        const Averages avg = averagesOver(m.B->first(), F->first(), I->first(), 1, m2, lower, upper);

        std::vector<SignalData> trace(static_cast<std::size_t>(m2));
        // Stores the measured concentration and the interpolated scattering values, not the fitted
        // masses.
        for (long i = 1; i <= m2; ++i) trace[static_cast<std::size_t>(i - 1)] = SignalData{B[i], C[i], D[i]};
        // Both files are written before the averages are assigned, so a failed write leaves Mn, Mw
        // and Mz unchanged.
        writeLineFile(sibling(sample, ".pka"), slope, intercept);
        writeSignalFile(sibling(sample, ".qzz"), trace);
        *mnOut = avg.mn;
        *mwOut = avg.mw;
        *mzOut = avg.mz;
    });
}

// Reports which volumes the fit covers, without fitting or writing a file. vTo is the last point
// of the range even when that point stays out of the fit, so points and skipped together can be
// one less than the points between vFrom and vTo.
SVX_API void MWD_FITRANGE(Real* vFrom, Real* vTo, int16_t* points, int16_t* widened, int16_t* skipped,
                          const char* sampleFile)
{
    svx::guarded(SVXSIGNA_status(), "MWD_FITRANGE", [&] {
        Real* fromOut = resultArgument(vFrom, "vFrom");
        Real* toOut = resultArgument(vTo, "vTo");
        int16_t* pointsOut = resultArgument(points, "points");
        int16_t* widenedOut = resultArgument(widened, "widened");
        int16_t* skippedOut = resultArgument(skipped, "skipped");
        // A successful return guarantees at least three usable points, so first and last are valid
        // grid indices. The readers allow at most 1000 records, so the counts fit into 16 bits.
        const MwdData m = readMwdData(fileArgument(sampleFile, "sample file"));
        *fromOut = (*m.B)[m.range.first];
        *toOut = (*m.B)[m.range.last];
        *pointsOut = static_cast<int16_t>(m.range.points.size());
        *widenedOut = m.range.widened ? 1 : 0;
        *skippedOut = static_cast<int16_t>(m.range.skipped);
    });
}
