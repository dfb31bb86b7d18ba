/*
 * Turns plain long double vectors into the blocks and text files the evaluation routines read, and
 * computes expected results without calling the library. LogNormalSample derives both sides from
 * the same fields: density() and writeCalibrationFile() give the input, truth() the averages that
 * belong to it, so changing a field moves input and expectation together. No state is kept between
 * calls.
 */
#include "libs/svxsigna/tests/signa_fixture.h"

#include <numbers>
#include <stdexcept>

#include "tests/support/testsupport.h"
#include "types/scitext.h"

namespace signatest {

std::unique_ptr<Mess> mess(const std::vector<long double>& vals)
{
    auto m = std::make_unique<Mess>();
    // Mess elements count from 1, so vals[0] lands in element 1; an empty vector sets nothing.
    for (std::size_t i = 0; i < vals.size(); ++i) (*m)[static_cast<long>(i + 1)] = vals[i];
    return m;
}

std::vector<long double> values(const Mess& m, long first, long last)
{
    std::vector<long double> out;
    // Both ends are included; first > last gives an empty vector.
    for (long i = first; i <= last; ++i) out.push_back(m[i].value());
    return out;
}

void writeCalibration(const std::string& path, const std::vector<std::pair<long double, long double>>& lines)
{
    std::string text;
    // The conversion to Real comes before formatting, so the file holds the rounded value, not the
    // long double passed in.
    for (const auto& [v, lg] : lines) text += svx::formatSci(Real(v)) + " " + svx::formatSci(Real(lg)) + "\r\n";
    svxtest::writeText(path, text);
}

void writeSettings(const std::string& path, const Settings& s)
{
    auto line = [](long double first, long double second) {
        return svx::formatFixed(first, 1, 6) + " " + svx::formatFixed(second, 1, 9) + "\r\n";
    };
    auto sci = [](long double first, long double second) {
        return svx::formatSci(Real(first)) + " " + svx::formatSci(Real(second)) + "\r\n";
    };
    std::string text;
    // The lines marked as not read are still written, to keep the later ones at their positions.
    text += line(1, 1);             // 1 not read
    text += line(2, 2);             // 2 not read
    text += sci(3, s.g0);           // 3 G0
    text += sci(4, s.att);          // 4 attenuation
    text += line(5, 5);             // 5 not read
    text += sci(1.0L, s.refIndex);  // 6 flow rate, refractive index
    text += sci(100.0L, s.dndc);    // 7 loop volume, dn/dc
    text += sci(1.0L, s.a2);        // 8 concentration, A2
    text += line(9, 0);             // 9 detector lag
    text += line(10, 10);           // 10 not read
    text += sci(11, s.angle);       // 11 angle
    text += sci(12, s.sigmaL);      // 12 1/(sigma' L')
    svxtest::writeText(path, text);
}

std::vector<std::pair<long double, long double>> readPairs(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = svxtest::readBytes(path);
    // A record is two Reals of 6 bytes, at offsets 0 and 6. An empty file passes and gives no
    // pairs.
    if (bytes.size() % 12 != 0) throw std::runtime_error(path + " does not hold whole 12-byte records");
    std::vector<std::pair<long double, long double>> out;
    for (std::size_t r = 0; r < bytes.size(); r += 12) {
        out.emplace_back(Real::fromBytes(&bytes[r]).value(), Real::fromBytes(&bytes[r + 6]).value());
    }
    return out;
}

std::pair<long double, long double> leastSquares(const std::vector<long double>& x, const std::vector<long double>& y)
{
    // Centred sums, so the reference does not share the textbook formula's
    // cancellation.
    const long double n = static_cast<long double>(x.size());
    long double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    long double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    // x must hold two distinct values, or sxx is 0. Example: x = 1, 2, 3 and y = 2, 4, 7 give sxy
    // = 5 and sxx = 2, so the slope is 2.5.
    const long double slope = sxy / sxx;
    return {slope, my - slope * mx};
}

Moments referenceAverages(const std::vector<long double>& v, const std::vector<long double>& m,
                          const std::vector<long double>& w, std::size_t first, std::size_t last, long double vA,
                          long double vB)
{
    long double s0 = 0, sm1 = 0, s1 = 0, s2 = 0;
    // first and last are zero-based and both included, and points exactly on vA or vB count.
    for (std::size_t i = first; i <= last; ++i) {
        if (v[i] < vA || v[i] > vB) continue;
        s0 += w[i];
        sm1 += w[i] / m[i];
        s1 += w[i] * m[i];
        s2 += w[i] * m[i] * m[i];
    }
    // Example: masses 1 and 3 with weight 1 each give sums 2, 4/3, 4 and 10, so Mn = 1.5, Mw = 2
    // and Mz = 2.5.
    return {s0 / sm1, s1 / s0, s2 / s1};
}

long double LogNormalSample::density(long double v) const
{
    // With the default fields the peak lies near v = 12.0 and its width is about 0.347.
    const long double z = (v - centre()) / width();
    return std::exp(-0.5L * z * z) / (width() * std::sqrt(2.0L * std::numbers::pi_v<long double>));
}

Moments LogNormalSample::truth() const
{
    const long double s2 = sigma * sigma;
    return {std::exp(mu - s2 / 2), std::exp(mu + s2 / 2), std::exp(mu + 3 * s2 / 2)};
}

void LogNormalSample::writeCalibrationFile(const std::string& path) const
{
    std::vector<std::pair<long double, long double>> lines;
    // With the default line, lg M runs from 7 at v = 8 down to 3.5 at v = 15.
    for (int i = 0; i < 8; ++i) {
        const long double v = 8.0L + i;
        lines.emplace_back(v, lgIntercept + lgSlope * v);
    }
    writeCalibration(path, lines);
}

}  // namespace signatest
