// Failures: every one ends the call with a status naming the cause, and
// leaves the caller's arrays, its reference results and any older output
// file as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "files/core/evfile.h"
#include "files/core/lallsfile.h"
#include "libs/svxsigna/signa_io.h"
#include "libs/svxsigna/svxsigna.h"
#include "libs/svxsigna/tests/signa_fixture.h"
#include "tests/support/testsupport.h"

using signatest::mess;

namespace {

// A whole number, so it survives the conversion to Real unchanged and the checks can compare with
// exact equality. Anything stored over it by a failing call shows up as a difference.
constexpr long double kSentinel = -12345.0L;

// GoogleTest builds a new fixture object for each test, so tests do not share the temporary
// folder. The cases inside one test do share it, and must rewrite or remove what an earlier case
// left behind.
class Failure : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    std::string path(const std::string& name) const { return dir.file(name); }
    // Reads the last status, so call it directly after the export under test, before another
    // export can replace it. It uses EXPECT, not ASSERT, so a wrong code in one case still lets
    // the remaining cases of a table run.
    void expectFailure(int code, const char* what)
    {
        EXPECT_EQ(SVXSIGNA_LASTERROR(), code) << what << ": " << SVXSIGNA_LASTERRORTEXT();
        EXPECT_STRNE(SVXSIGNA_LASTERRORTEXT(), "") << what;
    }
};

// --- E_V_BERECHNEN -------------------------------------------------------

struct EvInput {
    // Far fewer than the 1200 points filled in below, so a case can raise n to 1001 and still have
    // real data behind every point.
    long n = 60;
    std::vector<long double> v, signal, baseline;
    long double vA = 10.6L, vB = 12.4L;
    EvInput()
    {
        // The first 60 volumes run from 10.00 to 12.95. Signal minus baseline is a Gaussian of
        // height 1 at 11.5, and the limits 10.6 and 12.4 lie 0.9, or three widths of 0.3, to
        // either side. The net signal there is down to exp(-9), about 0.0001, so the unchanged
        // input holds the whole peak.
        for (long i = 1; i <= 1200; ++i) {
            const long double vi = 10.0L + 0.05L * (i - 1);
            v.push_back(vi);
            baseline.push_back(0.01L);
            signal.push_back(0.01L + std::exp(-std::pow((vi - 11.5L) / 0.3L, 2)));
        }
    }
};

TEST_F(Failure, CalibrationPathKeepsEverythingOnFailure)
{
    // setup receives the input and both file names by reference and spoils one of them; what it
    // leaves alone keeps its working value, so the expected code can be traced to that single
    // change.
    struct Case {
        const char* what;
        int code;
        std::function<void(EvInput&, std::string& kal, std::string& qzx)> setup;
    };
    const std::string good = path("good.kal");
    signatest::writeCalibration(good, {{9, 7}, {11, 6}, {13, 5}, {15, 4}, {17, 0}});
    signatest::writeCalibration(path("one.kal"), {{9, 7}});
    // The first line is valid and the word stands in the second, so the reader fails after it has
    // already accepted a pair.
    svxtest::writeText(path("word.kal"), " 9.0 7.0\r\n 1.1E+0001 six\r\n 13 5\r\n 15 4\r\n");
    signatest::writeCalibration(path("flat.kal"), {{9, 5}, {11, 5}, {13, 5}, {15, 5}});
    // The second column is a decimal exponent: 70 stands for a mass of 1E70. The steps between
    // neighbours are regular, so only the size of the masses is at issue.
    signatest::writeCalibration(path("huge.kal"), {{9, 70}, {11, 69}, {13, 68}, {15, 67}});

    // The falling-volumes case swaps v[20] = 11.00 and v[21] = 11.05, which lie inside both the
    // first 60 points and the limits. Swapping vA and vB asks for volumes above 12.4 and below
    // 10.6 at once, which no point meets.
    const std::vector<Case> cases = {
        {"missing calibration file", SVX_ERR_FILE_OPEN,
         [&](EvInput&, std::string& k, std::string&) { k = path("none.kal"); }},
        {"one calibration line", SVX_ERR_ARGUMENT,
         [&](EvInput&, std::string& k, std::string&) { k = path("one.kal"); }},
        {"word in the calibration file", SVX_ERR_FILE_READ,
         [&](EvInput&, std::string& k, std::string&) { k = path("word.kal"); }},
        {"flat calibration: equal neighbouring masses", SVX_ERR_ZERO_DIVISOR,
         [&](EvInput&, std::string& k, std::string&) { k = path("flat.kal"); }},
        {"masses beyond the range of Real", SVX_ERR_REAL_RANGE,
         [&](EvInput&, std::string& k, std::string&) { k = path("huge.kal"); }},
        {"net signal 0 everywhere: zero integral", SVX_ERR_ZERO_DIVISOR,
         [](EvInput& in, std::string&, std::string&) { in.signal = in.baseline; }},
        {"limits the wrong way round: no point inside", SVX_ERR_ARGUMENT,
         [](EvInput& in, std::string&, std::string&) { std::swap(in.vA, in.vB); }},
        {"more points than the file buffer", SVX_ERR_CAPACITY,
         [](EvInput& in, std::string&, std::string&) { in.n = 1001; }},
        {"more points than a curve holds", SVX_ERR_CAPACITY,
         [](EvInput& in, std::string&, std::string&) { in.n = 5001; }},
        {"a single point", SVX_ERR_ARGUMENT, [](EvInput& in, std::string&, std::string&) { in.n = 1; }},
        {"falling volumes", SVX_ERR_ARGUMENT,
         [](EvInput& in, std::string&, std::string&) { std::swap(in.v[20], in.v[21]); }},
        {"empty output name", SVX_ERR_ARGUMENT, [](EvInput&, std::string&, std::string& q) { q = ""; }},
        {"output in a missing folder", SVX_ERR_FILE_OPEN,
         [&](EvInput&, std::string&, std::string& q) { q = path("no/such/dir/x.qzx"); }},
    };
    for (const Case& c : cases) {
        EvInput in;
        std::string kal = good, qzx = path("old.qzx");
        // Written afresh for every case, so an output overwritten by one case cannot affect the
        // verdict on the next.
        svxtest::writeText(path("old.qzx"), "older content");
        // Must run before the vectors are copied into the arrays below; a later change to the
        // input would not reach the call.
        c.setup(in, kal, qzx);
        auto V = mess(std::vector<long double>(in.v.begin(), in.v.begin() + std::min<std::size_t>(in.v.size(), 5000)));
        auto S = mess(in.signal), B = mess(in.baseline);
        // Both result arrays are filled to their full 5000 elements, not just to n, so a write
        // beyond the requested count can be noticed too.
        auto M = mess(std::vector<long double>(5000, kSentinel)), W = mess(std::vector<long double>(5000, kSentinel));
        // The export takes the addresses of these pointers, so they need to be named variables.
        // The arrays they point into have to stay alive until the checks below have read them.
        PMess pv = V->first(), ps = S->first(), pb = B->first(), pm = M->first(), pw = W->first();
        Real mn = kSentinel, mw = kSentinel, mz = kSentinel;
        E_V_BERECHNEN(&pv, &ps, &pb, &pm, &pw, static_cast<Integer>(in.n), 0, 0, 0, in.vA, in.vB, &mn, &mw, &mz,
                      kal.c_str(), qzx.c_str());
        expectFailure(c.code, c.what);
        EXPECT_EQ(svxtest::readText(path("old.qzx")), "older content") << c.what;
        EXPECT_EQ(mn.value(), kSentinel) << c.what;
        EXPECT_EQ(mw.value(), kSentinel) << c.what;
        EXPECT_EQ(mz.value(), kSentinel) << c.what;
        // Indices start at 1. A step of 37 samples the array; of the first 60 elements it visits 1
        // and 38, and element 38 belongs to volume 11.85, inside the limits, where a successful
        // call would have a result to store.
        for (long i = 1; i <= 5000; i += 37) {
            EXPECT_EQ((*M)[i].value(), kSentinel) << c.what;
            EXPECT_EQ((*W)[i].value(), kSentinel) << c.what;
        }
        // The failed open must not have created the missing folders on the way.
        EXPECT_FALSE(std::filesystem::exists(path("no"))) << c.what;
    }
}

TEST_F(Failure, CalibrationLineOfAMissingFileLeavesTheResults)
{
    Real D = kSentinel, K = kSentinel;
    UNIVERSAL_CALIBRATION(&D, &K, path("missing.kal").c_str());
    expectFailure(SVX_ERR_FILE_OPEN, "missing calibration");
    EXPECT_EQ(D.value(), kSentinel);
    EXPECT_EQ(K.value(), kSentinel);
    UNIVERSAL_CALIBRATION(&D, &K, nullptr);
    expectFailure(SVX_ERR_ARGUMENT, "null name");
    // All volumes equal: the slope has no defined value.
    signatest::writeCalibration(path("same.kal"), {{12, 4}, {12, 5}, {12, 6}, {12, 7}});
    // With every volume at 12 the spread of the volumes is 0, and a slope would need a division by
    // it. The test asks for some failure status, not for a particular one.
    UNIVERSAL_CALIBRATION(&D, &K, path("same.kal").c_str());
    EXPECT_NE(SVXSIGNA_LASTERROR(), 0);
    EXPECT_EQ(K.value(), kSentinel);
}

// --- small exports --------------------------------------------------------

TEST_F(Failure, ArrayExportsLeaveTheArrayOnFailure)
{
    // The next three calls share this array, and the loop after them checks it once for all three.
    // The values are 10 times their index, which is what that loop compares with.
    auto a = mess({10, 20, 30});
    PMess p = a->first();
    MASSEN_NORMIERUNG(&p, 0, 3);
    expectFailure(SVX_ERR_ZERO_DIVISOR, "mass 0");
    ELUATION_VOLUME(&p, 1e37L, 3, 0);
    expectFailure(SVX_ERR_REAL_RANGE, "volume beyond Real");
    // The count is far above the three values supplied, so it has to be refused before any element
    // is touched.
    ELUATION_VOLUME(&p, 1, 5001, 0);
    expectFailure(SVX_ERR_CAPACITY, "count above 5000");
    for (long i = 1; i <= 3; ++i) EXPECT_EQ((*a)[i].value(), 10.0L * i);
    ELUATION_VOLUME(nullptr, 1, 3, 0);
    expectFailure(SVX_ERR_ARGUMENT, "null array");

    // The abscissa 2 occurs twice with the ordinates 2 and 3, which gives an interval of width 0
    // and no single curve value there.
    auto x = mess({1, 2, 2, 3}), y = mess({1, 2, 3, 4});
    Real r = kSentinel;
    INTEGRATION(x->first(), y->first(), 1, 3, &r, 4);
    expectFailure(SVX_ERR_ARGUMENT, "equal abscissae");
    EXPECT_EQ(r.value(), kSentinel);
    INTEGRATION(x->first(), y->first(), 1, 3, nullptr, 2);
    expectFailure(SVX_ERR_ARGUMENT, "null result");
}

// --- LALLS_BERECHNEN ------------------------------------------------------

TEST_F(Failure, LightScatteringKeepsEverythingOnFailure)
{
    struct Case {
        const char* what;
        int code;
        long n;
        long double c;
        std::function<void()> setup;
    };
    // Writes the default settings, for the cases whose fault lies in the arguments and not in the
    // settings file.
    auto goodSet = [&] { signatest::writeSettings(path("ls.set"), signatest::Settings{}); };
    const std::vector<Case> cases = {
        {"missing settings file", SVX_ERR_FILE_OPEN, 30, 1e-4L, [] {}},
        {"settings file of eight lines", SVX_ERR_FILE_READ, 30, 1e-4L,
         [&] {
             svxtest::writeText(path("ls.set"), "1 1\r\n2 2\r\n3 1000\r\n4 2\r\n5 5\r\n1 1.4\r\n100 0.185\r\n1 0\r\n");
         }},
        {"settings line without its second number", SVX_ERR_FILE_READ, 30, 1e-4L,
         [&] {
             // All twelve lines are present and only the seventh lacks a number, so this fails on
             // the content of a line, unlike the case above, which fails on the number of lines.
             svxtest::writeText(path("ls.set"),
                                "1 1\r\n2 2\r\n3 1000\r\n4 2\r\n5 5\r\n1 1.4\r\n100 x\r\n1 0\r\n"
                                "9 0\r\n10 10\r\n11 6\r\n12 1E-5\r\n");
         }},
        {"G0 of 0", SVX_ERR_ZERO_DIVISOR, 30, 1e-4L,
         [&] {
             signatest::Settings s;
             s.g0 = 0;
             signatest::writeSettings(path("ls.set"), s);
         }},
        {"injected mass 0", SVX_ERR_ZERO_DIVISOR, 30, 0, goodSet},
        {"more points than the file buffer", SVX_ERR_CAPACITY, 1001, 1e-4L, goodSet},
        {"two points (the integral needs n - 1 >= 2)", SVX_ERR_ARGUMENT, 2, 1e-4L, goodSet},
    };
    for (const Case& c : cases) {
        // The cases share one settings name. Without this, the first case's empty setup would
        // depend on its place in the table. Removing a file that does not exist is no error.
        std::filesystem::remove(path("ls.set"));
        c.setup();
        svxtest::writeText(path("ls.qzy"), "older content");
        std::vector<long double> v, s, b;
        // The signal stays between 0.100 and 0.106 over a baseline of 0.05, so the net signal is
        // never 0 and cannot cause a zero divisor itself. The first 30 volumes run from 10.01 to
        // 10.30 and enclose the 10.1 and 10.2 passed below.
        for (long i = 1; i <= 1200; ++i) {
            v.push_back(10 + 0.01L * i);
            s.push_back(0.1L + 0.001L * (i % 7));
            b.push_back(0.05L);
        }
        auto V = mess(v), S = mess(s), B = mess(b);
        Real integral = kSentinel;
        // Only the output name is passed; the settings are looked for beside it under the same
        // stem, as ls.set.
        LALLS_BERECHNEN(V->first(), S->first(), B->first(), static_cast<Integer>(c.n), 1, 0, c.c, 10.1L, 10.2L,
                        &integral, path("ls.qzy").c_str(), 0, 0, 0, 0, 0, 0, 0);
        expectFailure(c.code, c.what);
        EXPECT_EQ(integral.value(), kSentinel) << c.what;
        EXPECT_EQ(svxtest::readText(path("ls.qzy")), "older content") << c.what;
    }
}

// --- MWD_BERECHNEN --------------------------------------------------------

// A concentration and a light-scattering file on one grid; `edit` may
// change the records before they are written.
void writeMwdFiles(const std::string& stem, long m1, long m2, long double lsPeak, long double concPeak,
                   const std::function<void(std::vector<EV>&, std::vector<Lalls>&)>& edit = {})
{
    // m1 counts the light-scattering records and m2 the concentration records. The loop runs to
    // the larger one, so both files share the same volumes from the start and the shorter one
    // simply stops earlier.
    std::vector<EV> ev;
    std::vector<Lalls> ls;
    for (long i = 1; i <= std::max(m1, m2); ++i) {
        const long double v = 10.0L + 0.05L * (i - 1);
        // The added 0.001 keeps both curves above 0 far from their peaks; zeros appear only where
        // a case puts them in through edit.
        const long double e = std::exp(-std::pow((v - concPeak) / 0.5L, 2)) + 0.001L;
        const long double d = (std::exp(-std::pow((v - lsPeak) / 0.5L, 2)) + 0.001L) * 1e5L;
        if (i <= m2) ev.push_back(EV{v, e});
        if (i <= m1) ls.push_back(Lalls{v, d});
    }
    if (edit) edit(ev, ls);
    elvano::files::writeEvFile(stem + ".qzx", std::span<const EV>(ev));
    elvano::files::writeLallsFile(stem + ".qzy", std::span<const Lalls>(ls));
}

TEST_F(Failure, LightScatteringDistributionKeepsEverythingOnFailure)
{
    struct Case {
        const char* what;
        int code;
        std::function<void(const std::string& stem)> setup;
        // The default limits enclose the whole grid, which ends at 12.95 for 60 records and at 60
        // for 1001. The last case overrides them with 50 and 60, beyond its 60 records.
        long double vA = 0, vB = 100;
    };
    const std::vector<Case> cases = {
        {"missing light-scattering file", SVX_ERR_FILE_OPEN,
         [](const std::string& s) {
             // Both files are written and one is then deleted, so the other is known to be
             // readable and the status can only concern the deleted one.
             writeMwdFiles(s, 60, 60, 11.0L, 11.6L);
             std::filesystem::remove(s + ".qzy");
         }},
        {"missing elution volume file", SVX_ERR_FILE_OPEN,
         [](const std::string& s) {
             writeMwdFiles(s, 60, 60, 11.0L, 11.6L);
             std::filesystem::remove(s + ".qzx");
         }},
        {"19 records", SVX_ERR_ARGUMENT, [](const std::string& s) { writeMwdFiles(s, 60, 19, 10.4L, 10.7L); }},
        {"file ending inside a record", SVX_ERR_FILE_READ,
         [](const std::string& s) {
             writeMwdFiles(s, 60, 60, 11.0L, 11.6L);
             auto bytes = svxtest::readBytes(s + ".qzx");
             // Cutting five bytes leaves the last record incomplete. It has to be reported as a
             // read error, not taken as a slightly shorter sample.
             bytes.resize(bytes.size() - 5);
             svxtest::writeBytes(s + ".qzx", bytes);
         }},
        {"more records than the buffer", SVX_ERR_CAPACITY,
         [](const std::string& s) { writeMwdFiles(s, 1001, 1001, 30.0L, 40.0L); }},
        {"concentration values of 0 over the whole fit range", SVX_ERR_ARGUMENT,
         [](const std::string& s) {
             writeMwdFiles(s, 60, 60, 11.0L, 11.6L, [](std::vector<EV>& ev, std::vector<Lalls>&) {
                 // Index i lies at volume 10 + 0.05 * i, so 19 to 34 covers 10.95 to 11.70,
                 // including both peak positions, 11.0 and 11.6.
                 for (std::size_t i = 19; i <= 34; ++i) ev[i].y = 0;
             });
         }},
        {"light-scattering values of 0 but two in the fit range", SVX_ERR_ARGUMENT,
         [](const std::string& s) {
             writeMwdFiles(s, 60, 60, 11.0L, 11.6L, [](std::vector<EV>&, std::vector<Lalls>& ls) {
                 // The two values kept, at 11.25 and 11.40, lie between the peaks at 11.0 and
                 // 11.6. Two usable points are expected to be too few for the fit.
                 for (std::size_t i = 0; i < ls.size(); ++i)
                     if (i != 25 && i != 28) ls[i].y = 0;
             });
         }},
        {"light-scattering maximum behind the concentration maximum", SVX_ERR_ARGUMENT,
         [](const std::string& s) { writeMwdFiles(s, 60, 60, 11.6L, 11.0L); }},
        {"no point inside the limits", SVX_ERR_ARGUMENT,
         [](const std::string& s) { writeMwdFiles(s, 60, 60, 11.0L, 11.6L); }, 50, 60},
    };
    for (const Case& c : cases) {
        // The dot in the stem matters: the related names must be formed by replacing the last
        // extension only, or the files written here would not be found.
        const std::string stem = path("run.1");
        std::filesystem::remove(stem + ".qzx");
        std::filesystem::remove(stem + ".qzy");
        c.setup(stem);
        // Older results under the names a successful run would write. They are put in place after
        // setup and before the call, so the checks below show whether the failing call touched
        // them.
        svxtest::writeText(stem + ".pka", "older line");
        svxtest::writeText(stem + ".qzz", "older trace");
        Real mn = kSentinel, mw = kSentinel, mz = kSentinel, unused = 0;
        Real vA = c.vA, vB = c.vB;
        MWD_BERECHNEN(&mn, &mw, &mz, &vA, &vB, &unused, (stem + ".qzy").c_str());
        expectFailure(c.code, c.what);
        EXPECT_EQ(mn.value(), kSentinel) << c.what;
        EXPECT_EQ(svxtest::readText(stem + ".pka"), "older line") << c.what;
        EXPECT_EQ(svxtest::readText(stem + ".qzz"), "older trace") << c.what;
    }
}

TEST_F(Failure, SiblingsKeepTheWholeSampleName)
{
    // Two samples whose names agree in their first eight characters and
    // differ after a dot: each evaluation reads and writes its own files.
    writeMwdFiles(path("polystyrene.1"), 60, 60, 11.0L, 11.6L);
    // Only the light-scattering peak moves, from 11.0 to 10.8. That is enough to make the results
    // differ, so equal output would mean one sample had been evaluated with the other's files.
    writeMwdFiles(path("polystyrene.2"), 60, 60, 10.8L, 11.6L);
    Real mn1, mw1, mz1, mn2, mw2, mz2, unused = 0, vA = 0, vB = 100;
    MWD_BERECHNEN(&mn1, &mw1, &mz1, &vA, &vB, &unused, path("polystyrene.1.qzy").c_str());
    // ASSERT ends the test here, because the result variables have no initial value and must not
    // be compared after a failed call.
    ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
    MWD_BERECHNEN(&mn2, &mw2, &mz2, &vA, &vB, &unused, path("polystyrene.2.qzy").c_str());
    ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
    EXPECT_TRUE(std::filesystem::exists(path("polystyrene.1.pka")));
    EXPECT_TRUE(std::filesystem::exists(path("polystyrene.2.pka")));
    EXPECT_TRUE(std::filesystem::exists(path("polystyrene.1.qzz")));
    EXPECT_TRUE(std::filesystem::exists(path("polystyrene.2.qzz")));
    EXPECT_NE(svxtest::readText(path("polystyrene.1.pka")), svxtest::readText(path("polystyrene.2.pka")));
    EXPECT_NE(mw1.value(), mw2.value());
    // The sample may also be named by its raw-data file, and found with an
    // upper-case extension on disk.
    std::filesystem::rename(path("polystyrene.1.qzx"), path("polystyrene.1.QZX"));
    Real mn3, mw3, mz3;
    // No .qzc file is ever written in this test; the name only supplies the stem. On a file system
    // that tells case apart, the renamed .QZX is found only if the lookup ignores case.
    MWD_BERECHNEN(&mn3, &mw3, &mz3, &vA, &vB, &unused, path("polystyrene.1.qzc").c_str());
    ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
    // Exact equality is right here: the same records pass through the same calculation, so the
    // first run serves as the reference.
    EXPECT_EQ(mw3.value(), mw1.value());
}

}  // namespace
