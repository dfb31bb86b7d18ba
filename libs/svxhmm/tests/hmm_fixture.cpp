/*
 * Makes input files for a desmearing run whose answer is known beforehand, and reads the result
 * back. A known distribution is smeared with a Gaussian of width sigma into a trace, which is
 * written as binary records beside a fixed result summary. The calibration file must be written
 * with the D and K used for the trace, otherwise the fit cannot recover sigma.
 */
#include "libs/svxhmm/tests/hmm_fixture.h"

#include <cmath>
#include <fstream>
#include <regex>

#include "tests/support/testsupport.h"
#include "types/scitext.h"

namespace hmmtest {

namespace {
constexpr long double kPi = 3.141592653589793238462643383279502884L;

long double gauss(long double x, long double mu, long double s)
{
    const long double z = (x - mu) / s;
    return std::exp(-0.5L * z * z) / (s * std::sqrt(2.0L * kPi));
}

// Simpson's rule of f over [a, b] with m (even) intervals.
template <class F>
long double simpson(F f, long double a, long double b, int m)
{
    // The weights run 1, 4, 2, ..., 4, 1, which needs an even m; m = 2 gives h/3 * (f(a) + 4f(a +
    // h) + f(b)).
    const long double h = (b - a) / m;
    long double s = f(a) + f(b);
    for (int i = 1; i < m; ++i) s += (i % 2 ? 4.0L : 2.0L) * f(a + i * h);
    return s * h / 3.0L;
}
}  // namespace

// The weights 0.7 and 0.3 add up to 1, so the total area is 1.
long double trueDistribution(long double y) { return 0.7L * gauss(y, 18.5L, 1.2L) + 0.3L * gauss(y, 20.0L, 1.0L); }

// E is the smeared concentration, and G the same integral weighted with the molar mass e^(D -
// K*y). Beyond 10 sigma the Gaussian is negligible; sigma = 0.27 gives a step of 5.4 / 4000 =
// 0.00135.
Trace smearedSample(int count, long double v0, long double dv, long double D, long double K, long double sigma)
{
    Trace t;
    for (int i = 0; i < count; ++i) {
        const long double v = v0 + i * dv;
        const auto conc = [&](long double y) { return trueDistribution(y) * gauss(v - y, 0, sigma); };
        const auto ls = [&](long double y) {
            return trueDistribution(y) * std::exp(D - K * y) * gauss(v - y, 0, sigma);
        };
        t.v.push_back(v);
        t.E.push_back(simpson(conc, v - 10 * sigma, v + 10 * sigma, 4000));
        t.G.push_back(simpson(ls, v - 10 * sigma, v + 10 * sigma, 4000));
    }
    return t;
}

// Raw records without a header, in the order v, E, G; the three vectors must be equally long.
void writeQzz(const std::string& path, const Trace& t)
{
    std::vector<SignalData> recs(std::size_t(t.count()));
    for (std::size_t i = 0; i < recs.size(); ++i) recs[i] = SignalData{Real(t.v[i]), Real(t.E[i]), Real(t.G[i])};
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(recs.data()), std::streamsize(recs.size() * sizeof(SignalData)));
}

void writeQzw(const std::string& path)
{
    svxtest::writeText(path,
                       "C:\\CAL\\PS.KAL\r\n"
                       " 0.150 1.00000000000000E+0000  0.100 100.000\r\n"
                       " 3.000 14.000 24.000 5 5\r\n"
                       " 0.001 1.000\r\n"
                       " 0.002 1.100\r\n"
                       "   150000    300000    450000    1.000 2.00 1.50\r\n");
}

// Stores lg M: D = 25, K = 0.5 and v = 12 give 19 / 2.302585, about 8.2516.
void writeKal(const std::string& path, long double D, long double K, const std::vector<long double>& volumes)
{
    std::string text;
    for (long double v : volumes) text += svx::formatSci(v) + " " + svx::formatSci((D - K * v) / 2.302585L) + "\r\n";
    svxtest::writeText(path, text);
}

std::string writeSample(const std::string& dir, const std::string& name, const Trace& t, bool withQzw)
{
    writeQzz(dir + "/" + name + ".qzz", t);
    if (withQzw) writeQzw(dir + "/" + name + ".qzw");
    return dir + "/" + name + ".qzc";
}

// The whole text must match, so extra lines or a missing CR LF fail. why is set only for a layout
// mismatch.
bool readPka(const std::string& path, long double& D, long double& K, long double& sigma, std::string& why)
{
    const std::string text = svxtest::readText(path);
    static const std::regex layout(
        R"(([ -]\d\.\d{14}E[+-]\d{4}) ([ -]\d\.\d{14}E[+-]\d{4}) ([ -]\d\.\d{14}E[+-]\d{4})\r\n)");
    std::smatch m;
    if (!std::regex_match(text, m, layout)) {
        why = "the peak file does not hold one line of three scientific fields: [" + text + "]";
        return false;
    }
    return svx::parseNumber(m[1].str(), D) && svx::parseNumber(m[2].str(), K) && svx::parseNumber(m[3].str(), sigma);
}

}  // namespace hmmtest
