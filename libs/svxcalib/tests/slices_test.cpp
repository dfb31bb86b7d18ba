// The evaluation of a sliced eluogram through a calibration model: the line
// against the evaluation library bit for bit, the published benchmark of
// Gavrilov and Monteiro through its fifth-order calibration, a log-normal
// sample on a cubic column against its closed forms, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "files/core/calibrationfile.h"
#include "libs/svxcalib/svxcalib.h"
#include "libs/svxsigna/svxsigna.h"
#include "libs/svxsigna/tests/signa_fixture.h"
#include "tests/support/testsupport.h"

namespace {

using signatest::kLn10Decimal;
using signatest::mess;

// Owns a model returned by a fit export and frees it at the end of its scope, also when an ASSERT
// returns early. Copying is deleted because two handles on one pointer would free the model twice.
struct ModelHandle {
    SvxCalibModel* m = nullptr;
    explicit ModelHandle(SvxCalibModel* p) : m(p) {}
    ~ModelHandle() { SVXCALIB_FREE(m); }
    ModelHandle(const ModelHandle&) = delete;
    ModelHandle& operator=(const ModelHandle&) = delete;
};

// Stores the points from last to first, so volumes that rise in v fall down the file. lg is read
// at the indices of v and must be at least as long.
void writeKal(const std::string& path, const std::vector<long double>& v, const std::vector<long double>& lg)
{
    std::vector<elvano::files::CalibrationPoint> pts;
    for (std::size_t i = v.size(); i-- > 0;) pts.push_back({Real(v[i]), Real(lg[i])});
    elvano::files::writeCalibrationFile(path, pts, elvano::files::CalibrationLayout::Dialog);
}

// Result of one evaluation: M and W own the arrays that the export fills, indexed from 1, and avg
// starts zeroed.
struct Slices {
    std::unique_ptr<Mess> M = mess({}), W = mess({});
    SvxSliceAverages avg{};
};

// Hands the result back without looking at the status, so a refused call also returns a Slices and
// callers must read SVXCALIB_LASTERROR before using it. n is narrowed to int16_t and must not
// exceed 32767. With a left null no viscosity average is expected.
Slices slices(SvxCalibModel* m, Mess& v, Mess& h, long n, long double vA, long double vB, const double* a = nullptr)
{
    Slices s;
    SVXCALIB_SLICES(m, v.first(), h.first(), static_cast<int16_t>(n), vA, vB, a, s.M->first(), s.W->first(), &s.avg);
    return s;
}

bool sameBits(const Real& a, const Real& b) { return std::memcmp(&a, &b, sizeof(Real)) == 0; }

// Sends one eluogram down two paths: E_V_BERECHNEN takes the raw signal, the baseline and the
// calibration file, while slices takes heights already normalised and a line fitted from that same
// file. A different rounding on either path would show in the last bit.
TEST(LineModel, GivesTheEvaluationLibrarysResultsBitForBit)
{
    // Standards on lg M = 11 - 0.5 v; a Gaussian eluogram on a 0.01 ml grid.
    svxtest::TempDir dir;
    std::vector<long double> cv, cl;
    for (int i = 0; i < 8; ++i) {
        cv.push_back(8.0L + i);
        cl.push_back(11.0L - 0.5L * cv.back());
    }
    writeKal(dir.file("line.kal"), cv, cl);
    const long n = 700;
    const long double mu = std::log(2.0e5L), sigma = 0.35L, K = 0.5L * kLn10Decimal;
    // The line falls by K, about 1.151 in ln M per ml. The peak for M = 200000 (lg M 5.301) thus
    // sits at (11 - 5.301) / 0.5 = 11.398 ml, and a sigma of 0.35 becomes a width of 0.304 ml.
    const long double centre = (11.0L * kLn10Decimal - mu) / K, width = sigma / K;
    std::vector<long double> v, s, b;
    for (long i = 0; i < n; ++i) {
        v.push_back(centre - 3.5L + 0.01L * i);
        const long double z = (v.back() - centre) / width;
        s.push_back(0.3L + 0.002L * i + std::exp(-0.5L * z * z));
        b.push_back(0.3L + 0.002L * i);
    }
    auto V = mess(v), S = mess(s), B = mess(b), M = mess({}), W = mess({});
    PMess pv = V->first(), ps = S->first(), pb = B->first(), pm = M->first(), pw = W->first();
    // Forty points are cut off at each end. The limits still lie about 3.1 ml from the centre,
    // roughly ten widths, so the peak loses no noticeable area.
    const Real vA = v[40], vB = v[n - 41];
    Real mn, mw, mz;
    E_V_BERECHNEN(&pv, &ps, &pb, &pm, &pw, static_cast<int16_t>(n), 0, 0, 0, vA, vB, &mn, &mw, &mz,
                  dir.file("line.kal").c_str(), dir.file("s.qzx").c_str());
    ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();

    // The eluogram as the evaluation normalises it: twice by its area.
    auto H = mess({});
    // Heights come from the stored Real values, not from the long double vectors, so they start
    // from the same rounded inputs as the evaluation.
    for (long i = 1; i <= n; ++i) (*H)[i] = std::fabs((*S)[i].value() - (*B)[i].value());
    // The second area is already close to 1, but dividing by it can still move the last bit. The
    // area covers vA to vB, while the division applies to all n points.
    for (int pass = 0; pass < 2; ++pass) {
        Real area;
        INTEGRATION(V->first(), H->first(), vA, vB, &area, static_cast<int16_t>(n));
        for (long i = 1; i <= n; ++i) (*H)[i] = (*H)[i].value() / area.value();
    }
    ModelHandle line(SVXCALIB_FIT_FILE(dir.file("line.kal").c_str(), SVXCALIB_LINEAR));
    ASSERT_NE(line.m, nullptr) << SVXCALIB_LASTERRORTEXT();
    const double a = 0.7;
    const Slices r = slices(line.m, *V, *H, n, vA, vB, &a);
    ASSERT_EQ(SVXCALIB_LASTERROR(), 0) << SVXCALIB_LASTERRORTEXT();
    EXPECT_TRUE(sameBits(r.avg.Mn, mn));
    EXPECT_TRUE(sameBits(r.avg.Mw, mw));
    EXPECT_TRUE(sameBits(r.avg.Mz, mz));
    for (long i = 1; i <= n; ++i) ASSERT_TRUE(sameBits((*r.M)[i], (*M)[i])) << i;
    for (long i = 2; i <= n; ++i) ASSERT_TRUE(sameBits((*r.W)[i], (*W)[i])) << i;
    // The mode and the viscosity average of the log-normal distribution.
    EXPECT_NEAR_REL(r.avg.Mp.value(), std::exp(mu), 1e-4L);
    ASSERT_EQ(r.avg.hasMv, 1);
    EXPECT_NEAR_REL(r.avg.Mv.value(), std::exp(mu + a * sigma * sigma / 2), 2e-4L);
    // With sigma squared at 0.1225 the closed forms give about 188100 for Mn, 208800 for Mv and
    // 212600 for Mw; an exponent between 0 and 1 puts Mv between the other two.
    EXPECT_LT(mn.value(), r.avg.Mv.value());
    EXPECT_LT(r.avg.Mv.value(), mw.value());
}

TEST(PublishedBenchmark, FifthOrderCalibrationReproducesThePublishedAverages)
{
    // Gavrilov & Monteiro (2015): the raw RI eluogram and its calibration
    // lg M = a V^5 + ... + f; published Mn 3298.23, Mw 9602.17.  Baseline 0,
    // limits the whole eluogram, the calibration fitted with degree 5 to
    // standards sampled from the published coefficients.
    std::ifstream in(svxtest::dataFile("gavrilov_monteiro_2015_benchmark.csv"));
    ASSERT_TRUE(in) << "cannot read the benchmark file";
    std::string line;
    long double c5[6] = {};
    std::vector<long double> ve, h;
    while (std::getline(in, line)) {
        // This test must precede the one that skips lines starting with '#', which would drop the
        // coefficients. Each item is cut after its '=', and the values fill c5 from the highest
        // power down.
        if (line.rfind("# a=", 0) == 0) {
            std::istringstream ls(line.substr(2));
            std::string item;
            int k = 0;
            while (ls >> item && k < 6) c5[k++] = std::stold(item.substr(item.find('=') + 1));
            continue;
        }
        if (line.empty() || line[0] == '#' || line[0] == 'V') continue;
        const auto comma = line.find(',');
        ve.push_back(std::stold(line.substr(0, comma)));
        h.push_back(std::stold(line.substr(comma + 1)));
    }
    ASSERT_EQ(ve.size(), 325u);
    auto lgM = [&](long double v) { return ((((c5[0] * v + c5[1]) * v + c5[2]) * v + c5[3]) * v + c5[4]) * v + c5[5]; };
    std::vector<long double> cv, cl;
    // Twelve standards run evenly from the first to the last volume, both included, so the
    // evaluation does not extrapolate.
    for (int i = 0; i <= 11; ++i) {
        cv.push_back(ve.front() + (ve.back() - ve.front()) * i / 11);
        cl.push_back(lgM(cv.back()));
    }
    svxtest::TempDir dir;
    writeKal(dir.file("gm.kal"), cv, cl);
    auto V = mess(ve), H = mess(h);
    const long n = static_cast<long>(ve.size());

    ModelHandle poly5(SVXCALIB_FIT_FILE(dir.file("gm.kal").c_str(), 5));
    ASSERT_NE(poly5.m, nullptr) << SVXCALIB_LASTERRORTEXT();
    const Slices r = slices(poly5.m, *V, *H, n, ve.front(), ve.back());
    ASSERT_EQ(SVXCALIB_LASTERROR(), 0) << SVXCALIB_LASTERRORTEXT();
    EXPECT_NEAR_REL(r.avg.Mn.value(), 3298.23L, 1e-3L);
    EXPECT_NEAR_REL(r.avg.Mw.value(), 9602.17L, 1e-3L);
    EXPECT_LT(r.avg.Mw.value(), r.avg.Mz.value());
    EXPECT_EQ(r.avg.hasMv, 0);

    // The straight line through the same standards misses them.
    ModelHandle linear(SVXCALIB_FIT_FILE(dir.file("gm.kal").c_str(), SVXCALIB_LINEAR));
    const Slices l = slices(linear.m, *V, *H, n, ve.front(), ve.back());
    ASSERT_EQ(SVXCALIB_LASTERROR(), 0) << SVXCALIB_LASTERRORTEXT();
    EXPECT_GT(std::fabs(l.avg.Mn.value() / 3298.23L - 1), 0.02L);
}

// A log-normal sample (normal in ln M with mu, sigma) on a cubic column
// lg M = 6 - 0.45 t + 0.02 t^2 - 0.004 t^3, t = v - 15: the eluogram is
// h(v) = phi((ln M(v) - mu)/sigma)/sigma * |d ln M/dv|, the closed forms are
// Mn = e^(mu - s^2/2), Mw = e^(mu + s^2/2), Mz = e^(mu + 3 s^2/2), Mp = e^mu,
// Mv = e^(mu + a s^2/2).
TEST(CubicColumn, CurveModelsRecoverTheClosedForms)
{
    auto lg = [](long double v) {
        const long double t = v - 15;
        return 6 - 0.45L * t + 0.02L * t * t - 0.004L * t * t * t;
    };
    // The discriminant 0.04^2 - 4 * 0.012 * 0.45 = -0.02 is negative, so this derivative has no
    // zero and lg M falls at every volume.
    auto dlg = [](long double v) {
        const long double t = v - 15;
        return -0.45L + 0.04L * t - 0.012L * t * t;
    };
    const long double mu = std::log(2.0e5L), sigma = 0.6L, a = 0.72L;
    std::vector<long double> v, h;
    // The range reaches about nine standard deviations of ln M to either side of the mode, so its
    // ends cost the averages next to nothing. Rounding builds up in x, which is why n is taken
    // from the vector afterwards.
    for (long double x = 12.0L; x <= 21.5L; x += 0.01L) {
        v.push_back(x);
        const long double z = (kLn10Decimal * lg(x) - mu) / sigma;
        h.push_back(std::exp(-0.5L * z * z) / (sigma * std::sqrt(2 * std::numbers::pi_v<long double>)) * kLn10Decimal *
                    std::fabs(dlg(x)));
    }
    const long n = static_cast<long>(v.size());
    auto V = mess(v), H = mess(h);
    std::vector<long double> cv, cl;
    // The standards end at 20 ml while the eluogram runs on to about 21.5 ml. At 20 ml lg M is
    // 3.75, some six standard deviations below the mode at 5.30, so the extrapolated tail carries
    // hardly any weight.
    for (int i = 0; i <= 9; ++i) {
        cv.push_back(11.0L + i);
        cl.push_back(lg(cv.back()));
    }
    const double ad = static_cast<double>(a);
    const long double s2 = sigma * sigma;
    struct Case {
        int model;
        long double tol;
    };
    // The degree 3 model has the form of the column itself and gets the tight tolerance. The
    // spline meets the column at the standards but bends differently between them, and its natural
    // ends force a zero second derivative that the column does not have there.
    for (const Case& c : {Case{3, 2e-4L}, Case{SVXCALIB_SPLINE, 5e-3L}}) {
        std::vector<double> dv(cv.begin(), cv.end()), dl(cl.begin(), cl.end());
        ModelHandle m(
            SVXCALIB_FIT(dv.data(), dl.data(), static_cast<int32_t>(dv.size()), static_cast<int16_t>(c.model)));
        ASSERT_NE(m.m, nullptr) << SVXCALIB_LASTERRORTEXT();
        const Slices r = slices(m.m, *V, *H, n, v.front(), v.back(), &ad);
        ASSERT_EQ(SVXCALIB_LASTERROR(), 0) << SVXCALIB_LASTERRORTEXT();
        // For sigma squared 0.36 the expected values are about 167100 for Mn, 239400 for Mw,
        // 343200 for Mz and 227700 for Mv.
        EXPECT_NEAR_REL(r.avg.Mn.value(), std::exp(mu - s2 / 2), c.tol) << c.model;
        EXPECT_NEAR_REL(r.avg.Mw.value(), std::exp(mu + s2 / 2), c.tol) << c.model;
        EXPECT_NEAR_REL(r.avg.Mz.value(), std::exp(mu + 3 * s2 / 2), c.tol) << c.model;
        EXPECT_NEAR_REL(r.avg.Mp.value(), std::exp(mu), c.tol) << c.model;
        EXPECT_NEAR_REL(r.avg.Mv.value(), std::exp(mu + a * s2 / 2), c.tol) << c.model;
        // The distribution per ln M is the normal density itself.
        const long i = n / 2;
        // z is taken from the returned M, so W is checked against the molar mass reported for the
        // same point. The middle point lies near 16.7 ml, close to the top of the distribution.
        const long double z = (std::log((*r.M)[i].value()) - mu) / sigma;
        EXPECT_NEAR_REL((*r.W)[i].value(),
                        std::exp(-0.5L * z * z) / (sigma * std::sqrt(2 * std::numbers::pi_v<long double>)), c.tol)
            << c.model;
    }
    // The straight line misses the averages by far more than 0.5 %.
    std::vector<double> dv(cv.begin(), cv.end()), dl(cl.begin(), cl.end());
    ModelHandle line(SVXCALIB_FIT(dv.data(), dl.data(), static_cast<int32_t>(dv.size()), SVXCALIB_LINEAR));
    const Slices l = slices(line.m, *V, *H, n, v.front(), v.back());
    ASSERT_EQ(SVXCALIB_LASTERROR(), 0) << SVXCALIB_LASTERRORTEXT();
    // The larger of the two deviations counts, so the check holds even if one average happens to
    // land near its closed form.
    EXPECT_GT(std::max(std::fabs(l.avg.Mn.value() / std::exp(mu - s2 / 2) - 1),
                       std::fabs(l.avg.Mw.value() / std::exp(mu + s2 / 2) - 1)),
              0.005L);
}

TEST(Slices, RefuseWhatTheyCannotEvaluate)
{
    // A quadratic column whose slope turns at 16 ml, inside the sample.
    std::vector<double> cv, cl;
    for (int i = 0; i <= 6; ++i) {
        cv.push_back(12.0 + i);
        // lg M climbs from 4.4 at 12 ml to 6 at 16 ml and drops back to 5.6 at 18 ml.
        cl.push_back(6.0 - (cv.back() - 16.0) * (cv.back() - 16.0) / 10.0);
    }
    ModelHandle turning(SVXCALIB_FIT(cv.data(), cl.data(), 7, 2));
    ASSERT_NE(turning.m, nullptr);
    std::vector<long double> v, h;
    for (int i = 0; i < 300; ++i) {
        v.push_back(12.0L + 0.02L * i);
        h.push_back(1.0L);
    }
    auto V = mess(v), H = mess(h);
    // The limits 12 to 17.98 ml enclose the turn at 16 ml. Only the status matters here, so the
    // returned Slices is dropped.
    slices(turning.m, *V, *H, 300, v.front(), v.back());
    EXPECT_EQ(SVXCALIB_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_NE(std::string(SVXCALIB_LASTERRORTEXT()).find("changes sign at 16 ml"), std::string::npos)
        << SVXCALIB_LASTERRORTEXT();
    EXPECT_EQ(SVXCALIB_CHECK_FALLING(turning.m, 12, 18), 0);
    // The same model is accepted once the range starts beyond its turn, so the answer depends on
    // the range and not on the model alone.
    EXPECT_EQ(SVXCALIB_CHECK_FALLING(turning.m, 16.5, 18), 1);

    ModelHandle line(SVXCALIB_FIT(cv.data(), cl.data(), 7, SVXCALIB_LINEAR));
    slices(line.m, *V, *H, 300, 30, 40);
    EXPECT_EQ(SVXCALIB_LASTERROR(), SVX_ERR_ARGUMENT) << "no point inside the limits";
    for (double bad : {0.0, -0.5, 2.5}) {
        slices(line.m, *V, *H, 300, v.front(), v.back(), &bad);
        EXPECT_EQ(SVXCALIB_LASTERROR(), SVX_ERR_ARGUMENT) << bad;
    }
    slices(nullptr, *V, *H, 300, v.front(), v.back());
    EXPECT_EQ(SVXCALIB_LASTERROR(), SVX_ERR_ARGUMENT);
}

}  // namespace
