#include "extrapolation/core/hmmextrapolation.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "files/core/evfile.h"
#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "files/core/mmdfile.h"
#include "files/core/peakfile.h"
#include "files/core/resultset.h"
#include "files/core/scicolumns.h"
#include "libs/svxhmm/svxhmm.h"
#include "libs/svxmath1/svxmath1.h"
#include "libs/svxmath2/svxmath2.h"
#include "libs/svxmath3/svxmath3.h"
#include "libs/svxsigna/svxsigna.h"

namespace elvano::extrapolation {

namespace {

// The program's two spellings of ln 10, each used where the evaluation uses it.
constexpr long double Ln10 = 2.302585L;
constexpr long double Ln10Long = 2.302585093L;
constexpr long double TwoPi = 6.28318530718L;

Averages g_averages;

std::unique_ptr<Mess> mess() { return std::make_unique<Mess>(); }

[[noreturn]] void fail(const std::string& step, const char* libraryText)
{
    throw HmmError(step + ": " + libraryText);
}

void checkSigna(const std::string& step)
{
    if (SVXSIGNA_LASTERROR() != 0) fail(step, SVXSIGNA_LASTERRORTEXT());
}

long double area(Mess& x, Mess& y, long double a, long double b, Integer n)
{
    Real result;
    INTEGRATION(x.first(), y.first(), Real(a), Real(b), &result, n);
    checkSigna("area normalisation");
    if (result.value() == 0) throw HmmError("area normalisation: the curve has no area");
    return result.value();
}

long double bell(long double x, long double median, long double sigma)
{
    return std::exp(-(x - median) * (x - median) / (sigma * sigma)) / (std::sqrt(TwoPi) * sigma);
}

}  // namespace

long double roundMinimum(long double min)
{
    for (int k = 0; k <= 4; ++k) {
        const long double t = std::trunc(min * 1000 - k);
        if (std::fmod(t, 5.0L) == 0) min = t / 1000;
    }
    return min;
}

Integer findJunction(const Mess& Ex, const Mess& f, Integer n)
{
    for (Integer i = 10; i <= n; ++i) {
        if (std::fabs(Ex[i].value() - f[i].value()) <= 0.000001L && f[i].value() >= 0.03L) return i > 100 ? 40 : i;
    }
    return 40;
}

const Averages& lastExtrapolationAverages() { return g_averages; }

HmmResult runHmmExtrapolation(const std::string& sample, const std::string& calibration)
{
    namespace fs = elvano::files;
    HmmResult r;
    auto v = mess(), f = mess(), third = mess();
    auto vx = mess(), Ex = mess();
    auto M = mess(), W = mess();

    // 0. The results this reads must each come from one evaluation; its own
    // files (the desmearing constants, ".pex", ".pkm") are one set, written
    // as temporaries and renamed together at the end.
    for (fs::ResultSetKind kind : {fs::ResultSetKind::Concentration, fs::ResultSetKind::LightScattering}) {
        const fs::ResultSetState state = fs::checkResultSet(sample, kind);
        if (!state.whole()) throw HmmError("result files: " + state.reason);
    }
    for (std::string_view e : {fs::ext::DesmearTrace, fs::ext::ConcResults}) {
        const std::string input = fs::existingCompanion(sample, e);
        if (!std::filesystem::exists(input)) throw HmmError("desmearing: the file " + input + " is missing");
    }
    std::unique_ptr<fs::ResultSetWriter> set;
    try {
        set = std::make_unique<fs::ResultSetWriter>(sample, nullptr);
        set->showInput(fs::ext::DesmearTrace);
        set->showInput(fs::ext::ConcResults);
    } catch (const fs::FileError& e) {
        throw HmmError(std::string("result files: ") + e.what());
    }

    // 1. The desmeared trace.
    Integer n = 0;
    {
        PMess pv = v->first(), pf = f->first(), pt = third->first();
        (void)set->temporary(fs::ext::PeakLine);
        DESMEAR_SAMPLE(set->temporarySample().c_str(), calibration.c_str(), &pv, &pf, &pt, &n);
        if (SVXHMM_LASTERROR() != 0) fail("desmearing", SVXHMM_LASTERRORTEXT());
    }
    if (n < 12) throw HmmError("desmearing: the corrected trace has too few points (" + std::to_string(n) + ")");

    // 2. The measured eluogram of the sample.
    const std::string qzx = fs::existingCompanion(sample, fs::ext::ElutionVolume);
    long m = 0;
    try {
        m = fs::readEvFile(qzx, vx->first(), Ex->first(), 1000);
    } catch (const fs::FileError& e) {
        throw HmmError(std::string("eluogram file: ") + e.what());
    }
    if (m < 12) throw HmmError("eluogram file " + qzx + ": too few records (" + std::to_string(m) + ")");
    const Integer mi = Integer(m);

    // 3. Both curves to unit area.
    const long double I1 = area(*v, *f, (*v)[2].value(), (*v)[n - 2].value(), Integer(n - 3));
    for (Integer i = 1; i <= n; ++i) (*f)[i] = (*f)[i].value() / I1;
    const long double I2 = area(*vx, *Ex, (*vx)[5].value(), (*vx)[mi - 5].value(), Integer(mi - 9));
    for (Integer i = 1; i <= mi; ++i) (*Ex)[i] = (*Ex)[i].value() / I2;

    // 4. The corrected curve on the grid of the eluogram.
    if (n > mi) throw HmmError("desmearing: the corrected trace is longer than the eluogram");
    {
        auto y2 = mess();
        PMess pv = v->first(), pf = f->first(), py2 = y2->first();
        SPLINE(&pv, &pf, n, Real(1e30L), Real(1e30L), &py2);
        if (SVXMATH3_LASTERROR() != 0) fail("resampling", SVXMATH3_LASTERRORTEXT());
        auto fv = mess();
        for (Integer i = 1; i <= n; ++i) {
            const Real x = (*vx)[i];
            (*fv)[i] = SPLINEVALUE(&pv, &pf, &py2, n, x);
            if (SVXMATH3_LASTERROR() != 0) fail("resampling", SVXMATH3_LASTERRORTEXT());
        }
        for (Integer i = 1; i <= n; ++i) {
            (*v)[i] = (*vx)[i];
            (*f)[i] = (*fv)[i];
        }
    }

    // 5. From the junction on the measured eluogram replaces the corrected curve.
    r.junction = findJunction(*Ex, *f, n);
    for (Integer i = r.junction; i <= n; ++i) (*f)[i] = (*Ex)[i];

    // 6. The distribution of the extrapolated trace.
    {
        PMess pv = v->first(), pf = f->first(), pM = M->first(), pW = W->first();
        EXTRAPOLATED_MMD(&pv, &pf, &pM, &pW, n, (*v)[1], (*vx)[n], &r.Mn, &r.Mw, &r.Mz, calibration.c_str(), qzx.c_str());
        checkSigna("extrapolated distribution");
    }

    // 7. Keep the trace in Ex, vx; the distribution over lg M.
    for (Integer i = 1; i <= n; ++i) {
        (*Ex)[i] = (*f)[i];
        (*vx)[i] = (*v)[i];
        if (!((*M)[i].value() > 0)) throw HmmError("extrapolated distribution: a molar mass is not positive");
        (*M)[i] = std::log((*M)[i].value()) / Ln10Long;
        (*W)[i] = (*W)[i].value() * Ln10Long;
    }

    // 8. The measured distribution of the sample.
    const std::string qzm = fs::existingCompanion(sample, fs::ext::Distribution);
    std::vector<MMD> records;
    try {
        records = fs::readMmdFile(qzm, 1000);
    } catch (const fs::FileError& e) {
        throw HmmError(std::string("distribution file: ") + e.what());
    }
    if (records.size() < 40)
        throw HmmError("distribution file " + qzm + ": too few records (" + std::to_string(records.size()) + ")");
    n = Integer(records.size() - 1);
    // The tail adds ten points: M and W must hold them.
    svx::checkCount("distribution with its tail", long(n) + 10);
    for (Integer i = 1; i <= n; ++i) {
        (*v)[i] = records[std::size_t(i - 1)].x;
        const long double y = records[std::size_t(i - 1)].y.value();
        (*f)[i] = y < 0 ? 0.0L : y;
    }

    // 9. Ranges.
    long double mx = (*f)[2].value(), mn = (*f)[2].value();
    for (Integer i = 2; i <= n - 1; ++i) {
        mx = std::max(mx, (*f)[i].value());
        mn = std::min(mn, (*f)[i].value());
    }
    mn = roundMinimum(mn);
    r.max = mx;
    r.min = mn;
    r.xOffset = Integer(std::trunc((*v)[n].value() / Ln10));
    r.xTo = Integer(std::trunc((*v)[1].value() / Ln10 - r.xOffset) + 1);
    r.ySpan = Integer(std::nearbyint(std::trunc(mx * Ln10 * 1000) - mn * 1000));
    r.yIncrement = (mx * 1000 - mn * 1000 > 300) ? 250 : 20;

    // 11. The combined curve: measured from two points before the junction on.
    for (Integer i = 1; i <= n; ++i) {
        if (i >= r.junction - 2) {
            (*M)[i] = (*v)[i].value() / Ln10Long;
            (*W)[i] = (*f)[i].value() * Ln10Long;
        }
    }

    // 12. The low-molar-mass tail from a Gaussian fit of the combined curve.
    {
        auto A = mess(), B = mess();
        for (Integer i = 1; i <= n; ++i) {
            (*A)[i] = (*M)[i];
            (*B)[i] = (*W)[i];
        }
        Real median, width, fitArea;
        PMess pA = A->first(), pB = B->first();
        LOWFRACTION_FIT(&pA, &pB, n, &median, &width, &fitArea);
        if (SVXMATH2_LASTERROR() != 0) fail("low-molar-mass tail", SVXMATH2_LASTERRORTEXT());
        if (!(width.value() > 0)) throw HmmError("low-molar-mass tail: the fitted peak has no width");
        const long double sigma = std::sqrt(width.value());
        for (Integer i = n; i >= n - 35; --i) (*B)[i] = bell((*A)[i].value(), median.value(), sigma);
        long double a = (*A)[1].value();
        for (Integer i = 1; i <= n; ++i)
            if ((*A)[i].value() < a && (*A)[i].value() > 0) a = (*A)[i].value();
        const long double step = std::fabs((*A)[3].value() - (*A)[2].value());
        for (Integer k = 1; k <= 11; ++k) {
            const Integer i = Integer(n - 1 + k);
            (*A)[i] = a - k * step;
            (*B)[i] = bell((*A)[i].value(), median.value(), sigma);
        }
        n = Integer(n + 10);
        for (Integer i = Integer(n - 35); i <= n; ++i) {
            (*M)[i] = (*A)[i];
            (*W)[i] = (*B)[i];
        }
    }

    // 13. Smoothing of both curves; P, Q keep the final combined curve.
    {
        PMess pW = W->first(), pf = f->first();
        SMOOFT(&pW, n, Real(8));
        if (SVXMATH1_LASTERROR() != 0) fail("smoothing", SVXMATH1_LASTERRORTEXT());
        SMOOFT(&pf, Integer(n - 12), Real(8));
        if (SVXMATH1_LASTERROR() != 0) fail("smoothing", SVXMATH1_LASTERRORTEXT());
    }
    r.P = mess();
    r.Q = mess();
    for (Integer i = 1; i <= n; ++i) {
        (*r.P)[i] = (*M)[i];
        (*r.Q)[i] = (*W)[i];
    }

    // 17. The extrapolated distribution file: the combined curve below the
    // junction and in the tail, the measured distribution between.
    std::vector<MMD> pex;
    for (Integer i = 2; i <= n - 1; ++i) {
        if (i < r.junction || i > n - 35)
            pex.push_back(MMD{Real((*M)[i].value() * Ln10), Real((*W)[i].value() / Ln10)});
        else
            pex.push_back(MMD{(*v)[i], (*f)[i]});
    }

    // 18. Averages of the combined curve from its molar masses (M holds lg M).
    long double sW = 0, sWoverM = 0, sWM = 0, sWM2 = 0;
    for (Integer i = 1; i <= n; ++i) {
        const long double mass = std::exp((*M)[i].value() * Ln10Long);
        const long double w = (*W)[i].value();
        sW += w;
        sWoverM += w / mass;
        sWM += w * mass;
        sWM2 += w * mass * mass;
    }
    if (sWoverM != 0 && sW != 0 && sWM != 0) {
        r.curveMn = sW / sWoverM;
        r.curveMw = sWM / sW;
        r.curveMz = sWM2 / sWM;
    }

    // 19. The desmearing constants.
    try {
        const std::vector<Real> pka = fs::readPeakLine(set->temporary(fs::ext::PeakLine), 3);
        r.D = pka[0];
        r.K = pka[1];
        r.sigma = pka[2];
    } catch (const fs::FileError& e) {
        throw HmmError(std::string("desmearing constants: ") + e.what());
    }

    // 17, 20. The files, each written whole.
    try {
        fs::writeMmdFile(set->temporary(fs::ext::ExtrapolatedMmd), pex);
        fs::writeSciColumns(set->temporary(fs::ext::ExtrapolatedText),
                            {std::span<const Real>(r.P->first(), std::size_t(n)),
                             std::span<const Real>(r.Q->first(), std::size_t(n))});
        set->addSet(fs::ResultSetKind::Extrapolation,
                    {fs::ext::ElutionVolume, fs::ext::Distribution, fs::ext::DesmearTrace, fs::ext::ConcResults});
        set->commit();
    } catch (const fs::FileError& e) {
        throw HmmError(std::string("result files: ") + e.what());
    }

    g_averages = {r.curveMn.value(), r.curveMw.value(), r.curveMz.value()};
    r.n = n;
    r.v = std::move(v);
    r.f = std::move(f);
    r.M = std::move(M);
    r.W = std::move(W);
    return r;
}

}  // namespace elvano::extrapolation
