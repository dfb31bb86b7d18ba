// DESMEAR_SAMPLE of SVXHMM through its exported C entry point.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "libs/svxhmm/svxhmm.h"
#include "libs/svxhmm/tests/hmm_fixture.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

// Defined in a C source, so it needs C linkage to be found. It returns the library status, or -1
// when its arrays cannot be allocated.
extern "C" int desmearFromC(const char* inFile, const char* kalFile, int16_t* n, double* firstVolumeBytes0);
using svxtest::TempDir;

namespace {

// The same D, K and sigma make the synthetic trace and the calibration file, so a run has to find
// them again.
constexpr long double kD = 25, kK = 0.5, kSigma = 0.27L;

// The caller's three arrays, preset with a value no run writes.
struct Arrays {
    std::unique_ptr<Mess> v = std::make_unique<Mess>(), ev = std::make_unique<Mess>(), grev = std::make_unique<Mess>();
    // Initialised from v, ev and grev, which must therefore be declared first. They are members
    // because the entry point takes the address of each pointer.
    PMess pv = v->first(), pev = ev->first(), pgrev = grev->first();
    Integer n = -1;
    Arrays()
    {
        // 4321 is a whole number a Real holds exactly, so untouched() can compare with == and
        // needs no tolerance.
        for (int i = 1; i <= MessCapacity; ++i) (*v)[i] = (*ev)[i] = (*grev)[i] = 4321;
    }
    void call(const std::string& in, const std::string& kal)
    {
        DESMEAR_SAMPLE(in.c_str(), kal.c_str(), &pv, &pev, &pgrev, &n);
    }
    // True only while every element of the three arrays and the count still hold their presets, so
    // a single stray write shows up.
    bool untouched() const
    {
        for (int i = 1; i <= MessCapacity; ++i)
            if ((*v)[i].value() != 4321 || (*ev)[i].value() != 4321 || (*grev)[i].value() != 4321) return false;
        return n == -1;
    }
};

// The smeared sample of 200 points, computed once.
const hmmtest::Trace& smeared()
{
    // A local static, built on the first call, because each of the 200 points costs two integrals
    // of 4000 intervals. The volumes run from 14 to 14 + 199 * 0.05 = 23.95.
    static const hmmtest::Trace t = hmmtest::smearedSample(200, 14.0L, 0.05L, kD, kK, kSigma);
    return t;
}

// One complete input set in a temporary directory of its own, so a test can spoil its files
// without affecting another. The trace is a copy of the shared one, and in names a ".qzc" path
// that is never created, since the library uses only its directory and name.
struct Sample {
    TempDir dir;
    hmmtest::Trace trace = smeared();
    std::string in, kal;
    explicit Sample(bool withQzw = true)
    {
        in = hmmtest::writeSample(dir.path().string(), "sample", trace, withQzw);
        kal = dir.file("ps.kal");
        // Four points exactly on the line, above the minimum of three that a calibration file
        // needs.
        hmmtest::writeKal(kal, kD, kK, {12, 15, 18, 21});
    }
};

}  // namespace

TEST(DesmearSample, SmearedSampleEndToEnd)
{
    Sample s;
    Arrays a;
    a.call(s.in, s.kal);
    ASSERT_EQ(SVXHMM_LASTERROR(), SVX_OK) << SVXHMM_LASTERRORTEXT();
    EXPECT_STREQ(SVXHMM_LASTERRORTEXT(), "");
    // The start index is 0 for this rising column, so only the last 16 of the 200 records are
    // dropped.
    EXPECT_EQ(a.n, 184);

    long double D = 0, K = 0, sigma = 0;
    std::string why;
    ASSERT_TRUE(hmmtest::readPka(s.dir.file("sample.pka"), D, K, sigma, why)) << why;
    // writeKal divides by the same 2.302585 that the library multiplies by, so D and K come back
    // almost exactly. Sigma comes from the simplex fit and gets a wider tolerance.
    EXPECT_NEAR_REL(D, kD, 1e-9L);
    EXPECT_NEAR_REL(K, kK, 1e-9L);
    EXPECT_TRUE(std::isfinite(double(sigma)));
    EXPECT_NEAR(double(sigma), double(kSigma), 2e-3);
    // 71 characters, then CR LF.
    EXPECT_EQ(svxtest::readText(s.dir.file("sample.pka")).size(), 73u);

    // Volumes as in the file; the light-scattering column unshifted (it rises
    // at the start) with zeros after the records.
    for (int i = 1; i <= 200; ++i) {
        EXPECT_EQ((*a.v)[i].value(), Real(s.trace.v[std::size_t(i - 1)]).value());
        EXPECT_EQ((*a.grev)[i].value(), Real(s.trace.G[std::size_t(i - 1)]).value());
    }
    for (int i = 201; i <= 300; ++i) EXPECT_EQ((*a.grev)[i].value(), 0) << i;
    // The zeroed stretch after the records is 100 elements long, so element 301 is the first to
    // keep its preset.
    EXPECT_EQ((*a.grev)[301].value(), 4321);
    // With the broadening recovered, the corrected trace is close to the
    // broadened eluogram of the file (the trace the correction started from).
    for (int i = 1; i <= 184; ++i) EXPECT_NEAR_REL((*a.ev)[i].value(), s.trace.E[std::size_t(i - 1)], 2e-2L) << i;
}

// The old file holds only two fields, while readPka demands exactly one line of three, so leftover
// or appended text would fail. The directory is then searched for a temporary file left behind.
TEST(DesmearSample, PeakFileIsReplaced)
{
    Sample s;
    svxtest::writeText(s.dir.file("sample.pka"), "-5.00000000000000E-0001  2.50000000000000E+0001\r\n");
    Arrays a;
    a.call(s.in, s.kal);
    ASSERT_EQ(SVXHMM_LASTERROR(), SVX_OK) << SVXHMM_LASTERRORTEXT();
    long double D = 0, K = 0, sigma = 0;
    std::string why;
    EXPECT_TRUE(hmmtest::readPka(s.dir.file("sample.pka"), D, K, sigma, why)) << why;
    for (const auto& e : fs::directory_iterator(s.dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The path is given with a lower-case extension and the companions are upper case on disk, so
// opening them depends on the lookup ignoring case. The output still gets a lower-case ".pka".
TEST(DesmearSample, CompanionsWithUpperCaseExtensions)
{
    TempDir dir;
    hmmtest::writeQzz(dir.file("RUN.QZZ"), smeared());
    hmmtest::writeQzw(dir.file("RUN.QZW"));
    hmmtest::writeKal(dir.file("ps.kal"), kD, kK, {12, 15, 18, 21});
    Arrays a;
    a.call(dir.file("RUN.qzc"), dir.file("ps.kal"));
    ASSERT_EQ(SVXHMM_LASTERROR(), SVX_OK) << SVXHMM_LASTERRORTEXT();
    EXPECT_EQ(a.n, 184);
    EXPECT_TRUE(fs::exists(dir.file("RUN.pka")));
}

// Only the text after the last dot is the extension: "run.1.qzc" has the name "run.1". Cutting at
// the first dot would make both samples share "run.pka".
TEST(DesmearSample, SamplesWhoseNamesDifferAfterADotKeepTheirOwnFiles)
{
    TempDir dir;
    hmmtest::writeSample(dir.path().string(), "run.1", smeared());
    hmmtest::writeKal(dir.file("ps.kal"), kD, kK, {12, 15, 18, 21});
    Arrays a;
    a.call(dir.file("run.1.qzc"), dir.file("ps.kal"));
    ASSERT_EQ(SVXHMM_LASTERROR(), SVX_OK) << SVXHMM_LASTERRORTEXT();
    EXPECT_TRUE(fs::exists(dir.file("run.1.pka")));
    EXPECT_FALSE(fs::exists(dir.file("run.pka")));
    // "run.2" has no files of its own: it does not borrow those of "run.1".
    Arrays b;
    b.call(dir.file("run.2.qzc"), dir.file("ps.kal"));
    EXPECT_EQ(SVXHMM_LASTERROR(), SVX_ERR_FILE_OPEN);
    EXPECT_FALSE(fs::exists(dir.file("run.2.pka")));
}

// Exactly kMaxQzzRecords records, the largest count accepted; 1000 - 16 = 984 points come back.
// Element 1000 lies beyond the returned count but must still hold its volume.
TEST(DesmearSample, ThousandRecordsAreReadInFull)
{
    TempDir dir;
    const auto trace = hmmtest::smearedSample(1000, 14.0L, 0.01L, kD, kK, kSigma);
    const std::string in = hmmtest::writeSample(dir.path().string(), "long", trace);
    hmmtest::writeKal(dir.file("ps.kal"), kD, kK, {12, 15, 18, 21});
    Arrays a;
    a.call(in, dir.file("ps.kal"));
    ASSERT_EQ(SVXHMM_LASTERROR(), SVX_OK) << SVXHMM_LASTERRORTEXT();
    EXPECT_EQ(a.n, 984);
    EXPECT_EQ((*a.v)[1000].value(), Real(trace.v[999]).value());
}

// Each case starts from a valid sample, spoils one input and expects one status code. The existing
// ".pka" text and the caller's arrays must survive, which holds because input failures are found
// before the arrays are filled.
TEST(DesmearSample, BadInputEndsTheCallAndWritesNothing)
{
    struct Case {
        const char* what;
        std::function<void(Sample&)> spoil;
        int code;
    };
    // Shortens a copy, so s.trace stays whole. The count must not exceed 200, or resize would
    // append zero records.
    auto records = [](Sample& s, int count) {
        hmmtest::Trace t = s.trace;
        t.v.resize(std::size_t(count));
        t.E.resize(std::size_t(count));
        t.G.resize(std::size_t(count));
        return t;
    };
    const Case cases[] = {
        {"no .qzz", [](Sample& s) { fs::remove(s.dir.file("sample.qzz")); }, SVX_ERR_FILE_OPEN},
        {"no .qzw", [](Sample& s) { fs::remove(s.dir.file("sample.qzw")); }, SVX_ERR_FILE_OPEN},
        {"no .kal", [](Sample& s) { fs::remove(s.kal); }, SVX_ERR_FILE_OPEN},
        {"31 records", [&](Sample& s) { hmmtest::writeQzz(s.dir.file("sample.qzz"), records(s, 31)); },
         SVX_ERR_FILE_READ},
        {"an empty .qzz", [](Sample& s) { svxtest::writeText(s.dir.file("sample.qzz"), ""); }, SVX_ERR_FILE_READ},
        {"a partial record",
         [](Sample& s) {
             auto b = svxtest::readBytes(s.dir.file("sample.qzz"));
             // Five bytes are less than one 6-byte Real, so the last record is incomplete while
             // 199 whole ones remain. The file is thus long enough, and only the broken record can
             // cause the failure.
             b.resize(b.size() - 5);
             svxtest::writeBytes(s.dir.file("sample.qzz"), b);
         },
         SVX_ERR_FILE_READ},
        {"1001 records",
         [](Sample& s) {
             hmmtest::Trace t;
             // Volumes increase and the values are ordinary, leaving the count, one above the
             // limit, as the only reason to refuse the file.
             for (int i = 0; i < 1001; ++i) {
                 t.v.push_back(14 + 0.01L * i);
                 t.E.push_back(1);
                 t.G.push_back(1e5L + i);
             }
             hmmtest::writeQzz(s.dir.file("sample.qzz"), t);
         },
         SVX_ERR_CAPACITY},
        {"40 records leave no fit range",
         [&](Sample& s) {
             hmmtest::Trace t = records(s, 40);
             // Every i from 1 to 30 qualifies as a start, and the last one wins. Those 30 places
             // and the 16 dropped records together exceed the 40 available.
             for (int i = 0; i < 40; ++i) t.G[std::size_t(i)] = 1000 - i;  // falling: start index 30
             hmmtest::writeQzz(s.dir.file("sample.qzz"), t);
         },
         SVX_ERR_ARGUMENT},
        {"volumes that do not increase",
         [](Sample& s) {
             hmmtest::Trace t = s.trace;
             // Records 100 and 101 now share a volume. Both lie among the 184 points used, where
             // the volumes must increase.
             t.v[100] = t.v[99];
             hmmtest::writeQzz(s.dir.file("sample.qzz"), t);
         },
         SVX_ERR_ZERO_DIVISOR},
        {"a .qzw of two lines",
         [](Sample& s) { svxtest::writeText(s.dir.file("sample.qzw"), "C:\\PS.KAL\r\n1 2 3 4\r\n"); },
         SVX_ERR_FILE_READ},
        {"a .qzw with a word on line 3",
         [](Sample& s) { svxtest::writeText(s.dir.file("sample.qzw"), "a\r\nb\r\nthree 4\r\n"); }, SVX_ERR_FILE_READ},
        {"a .kal of one line", [](Sample& s) { svxtest::writeText(s.kal, "10 6\r\n"); }, SVX_ERR_FILE_READ},
        {"a word in the .kal", [](Sample& s) { svxtest::writeText(s.kal, "10 6\r\n12 x\r\n14 4\r\n"); },
         SVX_ERR_FILE_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample s;
        // A recognisable old line shows whether a failed run has replaced or emptied the file.
        svxtest::writeText(s.dir.file("sample.pka"), "old line\r\n");
        c.spoil(s);
        Arrays a;
        a.call(s.in, s.kal);
        EXPECT_EQ(SVXHMM_LASTERROR(), c.code) << SVXHMM_LASTERRORTEXT();
        EXPECT_NE(std::string(SVXHMM_LASTERRORTEXT()).find("DESMEAR_SAMPLE"), std::string::npos);
        EXPECT_EQ(svxtest::readText(s.dir.file("sample.pka")), "old line\r\n");
        EXPECT_TRUE(a.untouched());
    }
}

// Tries a missing array and a missing path in turn, then a valid call on the same objects, since a
// status left over from a failure would make a later success look like an error.
TEST(DesmearSample, MissingArgumentsAndRecovery)
{
    Sample s;
    Arrays a;
    DESMEAR_SAMPLE(s.in.c_str(), s.kal.c_str(), &a.pv, nullptr, &a.pgrev, &a.n);
    EXPECT_EQ(SVXHMM_LASTERROR(), SVX_ERR_ARGUMENT);
    DESMEAR_SAMPLE(nullptr, s.kal.c_str(), &a.pv, &a.pev, &a.pgrev, &a.n);
    EXPECT_EQ(SVXHMM_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_TRUE(a.untouched());
    EXPECT_FALSE(fs::exists(s.dir.file("sample.pka")));
    // The next good call clears the status.
    a.call(s.in, s.kal);
    EXPECT_EQ(SVXHMM_LASTERROR(), SVX_OK);
    EXPECT_STREQ(SVXHMM_LASTERRORTEXT(), "");
}

TEST(DesmearSample, PlainCCaller)
{
    Sample s;
    int16_t n = -1;
    double exponent = -1;
    EXPECT_EQ(desmearFromC(s.in.c_str(), s.kal.c_str(), &n, &exponent), SVX_OK);
    EXPECT_EQ(n, 184);
    // The C caller hands back byte 0 of the first volume, compared here with the same byte of the
    // Real made from the trace.
    EXPECT_EQ(exponent, Real(s.trace.v[0]).b[0]);
    // No companions exist under this name, so the zero-filled arrays stay unwritten and the byte
    // is 0, replacing the value from the first call.
    EXPECT_EQ(desmearFromC(s.dir.file("other.qzc").c_str(), s.kal.c_str(), &n, &exponent), SVX_ERR_FILE_OPEN);
    EXPECT_EQ(exponent, 0);
}
