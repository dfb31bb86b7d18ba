#include "evaluation/core/simulate.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "files/core/family.h"
#include "files/core/rawdatafile.h"
#include "files/core/textfile.h"

namespace elvano::evaluation {

namespace {

const long double Ln10 = std::log(10.0L);
const long double Pi = std::acos(-1.0L);

// d lg M / dv of the column.
long double columnSlope(const SimulationParameters& p, long double v)
{
    long double s = 0, pw = 1;
    for (std::size_t j = 1; j < p.calibration.size(); ++j) {
        s += static_cast<long double>(j) * p.calibration[j] * pw;
        pw *= v;
    }
    return s;
}

// The weight fraction per unit ln M at ln M = x of one distribution.
long double weightPerLnM(WeightDistribution kind, long double Mw, long double dispersity, long double x)
{
    if (kind == WeightDistribution::LogNormal) {
        const long double s2 = std::log(dispersity);
        const long double mu = std::log(Mw) - s2 / 2;
        return std::exp(-(x - mu) * (x - mu) / (2 * s2)) / std::sqrt(2 * Pi * s2);
    }
    // Schulz-Zimm: w(M) = M^z e^(-zM/Mn) / (Gamma(z+1) (Mn/z)^(z+1)); per ln M
    // one more factor M.
    const long double z = 1 / (dispersity - 1);
    const long double mn = Mw / dispersity;
    const long double lnScale = std::log(mn / z);
    const long double u = x - lnScale;  // ln(M / scale)
    return std::exp((z + 1) * u - std::exp(u) - std::lgamma(z + 1));
}

// The weight fraction per unit ln M of the whole sample.
long double weightPerLnM(const SimulationParameters& p, long double x)
{
    const long double first = weightPerLnM(p.distribution, p.Mw, p.dispersity, x);
    if (p.secondWeight <= 0) return first;
    return (1 - p.secondWeight) * first +
           p.secondWeight * weightPerLnM(p.distribution, p.secondMw, p.secondDispersity, x);
}

TrueAverages averagesOf(WeightDistribution kind, long double Mw, long double dispersity)
{
    if (kind == WeightDistribution::LogNormal) {
        // ln M normal in weight with variance s2 = ln D: Mw = e^(mu + s2/2),
        // Mn = Mw / D, Mz = Mw * D.
        return {Mw / dispersity, Mw, Mw * dispersity};
    }
    const long double z = 1 / (dispersity - 1);
    return {Mw / dispersity, Mw, Mw * (z + 2) / (z + 1)};
}

std::string number(long double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12Lg", v);
    return buf;
}

// The volume at which the column elutes lg M = target (bisection over the
// run; the calibration falls).
long double volumeOf(const SimulationParameters& p, long double target, long double v0, long double v1)
{
    for (int i = 0; i < 200; ++i) {
        const long double mid = (v0 + v1) / 2;
        if (columnLgM(p, mid) > target)
            v0 = mid;
        else
            v1 = mid;
    }
    return (v0 + v1) / 2;
}

}  // namespace

long double columnLgM(const SimulationParameters& p, long double v)
{
    long double s = 0, pw = 1;
    for (long double c : p.calibration) {
        s += c * pw;
        pw *= v;
    }
    return s;
}

TrueAverages trueAverages(const SimulationParameters& p)
{
    const TrueAverages a = averagesOf(p.distribution, p.Mw, p.dispersity);
    if (p.secondWeight <= 0) return a;
    // Weight fractions f: 1/Mn = sum f/Mn_k, Mw = sum f Mw_k, Mz Mw = sum f Mz_k Mw_k.
    const TrueAverages b = averagesOf(p.distribution, p.secondMw, p.secondDispersity);
    const long double f1 = 1 - p.secondWeight, f2 = p.secondWeight;
    const long double mw = f1 * a.Mw + f2 * b.Mw;
    return {1 / (f1 / a.Mn + f2 / b.Mn), mw, (f1 * a.Mz * a.Mw + f2 * b.Mz * b.Mw) / mw};
}

SimulatedSample simulate(const SimulationParameters& p)
{
    auto need = [](bool ok, const char* what) {
        if (!ok) throw std::invalid_argument(what);
    };
    need(p.Mw > 0, "the weight-average molar mass must be greater than 0");
    need(p.dispersity > 1, "the dispersity Mw/Mn must be greater than 1");
    need(p.calibration.size() >= 2 && p.calibration.size() <= 4,
         "the column calibration needs two to four coefficients (linear to cubic)");
    need(p.flowRate > 0, "the flow rate must be greater than 0");
    need(p.runTime > 0 && p.sampling > 0, "the run time and the sampling interval must be greater than 0");
    const long records = std::lround(p.runTime / p.sampling) + 1;
    need(records >= 80, "the run holds fewer than 80 records; lengthen it or sample more often");
    need(records <= 3000, "the run holds more than 3000 records; shorten it or sample less often");
    need(p.broadening >= 0, "the band broadening must not be negative");
    need(p.concNoise >= 0 && p.lallsNoise >= 0, "the noise must not be negative");
    need(p.loopVolume > 0 && p.concentration > 0, "the loop volume and the concentration must be greater than 0");
    need(p.G0 != 0 && p.attenuation != 0 && p.sigmaL != 0,
         "G0, the attenuation constant and 1/(sigma' L') must not be 0");
    need(p.standards >= 3, "the calibration needs at least three standards");
    need(p.secondWeight >= 0 && p.secondWeight <= 1, "the weight of the second distribution lies from 0 to 1");
    need(p.secondWeight <= 0 || (p.secondMw > 0 && p.secondDispersity > 1),
         "the second distribution needs an Mw above 0 and an Mw/Mn above 1");
    need(p.quantum >= 0, "the quantisation step must not be negative");

    const long double vEnd = p.runTime * p.flowRate;
    for (long double v = 0; v <= vEnd; v += vEnd / 1000)
        need(columnSlope(p, v) < 0, "the column calibration must fall over the whole run");

    const long double mass = p.loopVolume * p.concentration * 1e-6L;  // g
    const long double K = 4.097e-6L * p.dndc * p.dndc * p.refractiveIndex * p.refractiveIndex;

    // E(v) (per ml) and E(v) M(v) on the column's volume axis.
    auto elugram = [&](long double v) {
        const long double x = columnLgM(p, v) * Ln10;
        return weightPerLnM(p, x) * Ln10 * std::fabs(columnSlope(p, v));
    };
    auto massWeighted = [&](long double v) { return elugram(v) * std::exp(columnLgM(p, v) * Ln10); };
    // With band broadening both are convolved with a Gaussian of the given
    // width (the detectors see the local concentration and its mass-weighted
    // sum, each spread alike).
    const long double h = std::min<long double>(0.005L, p.broadening > 0 ? p.broadening / 10 : 0.005L);
    auto broadened = [&](auto f, long double v) {
        if (p.broadening <= 0) return f(v);
        const long double s = p.broadening;
        long double sum = 0;
        for (long double u = v - 8 * s; u <= v + 8 * s; u += h)
            sum += f(u) * std::exp(-(v - u) * (v - u) / (2 * s * s));
        return sum * h / (s * std::sqrt(2 * Pi));
    };

    std::mt19937_64 rng(p.seed);
    std::normal_distribution<long double> concNoise(0, p.concNoise > 0 ? p.concNoise : 1);
    std::normal_distribution<long double> lallsNoise(0, p.lallsNoise > 0 ? p.lallsNoise : 1);

    SimulatedSample out;
    out.records.reserve(records);
    const long double gain = p.G0 * 1e-3L / (p.attenuation * p.sigmaL);
    for (long k = 0; k < records; ++k) {
        const long double t = k * p.sampling;
        const long double vc = t * p.flowRate + p.detectorLag * 1e-6L;
        const long double vl = t * p.flowRate;
        long double y = p.concOffset + p.concDrift * t + p.concResponse * mass * broadened(elugram, vc);
        const long double mp = broadened(massWeighted, vl);
        const long double R = K * mass * mp / (1 + 2 * p.A2 * mass * mp);
        long double z = p.lallsOffset + p.lallsDrift * t + gain * R;
        if (p.concNoise > 0) y += concNoise(rng);
        if (p.lallsNoise > 0) z += lallsNoise(rng);
        if (p.quantum > 0) {
            y = std::round(y / p.quantum) * p.quantum;
            z = std::round(z / p.quantum) * p.quantum;
        }
        out.records.push_back(SignalData{Real(t), Real(y), Real(z)});
    }

    // ".set": number, one blank, number on every line.
    auto line = [](long double a, long double b) { return number(a) + " " + number(b); };
    out.settingsLines = {
        line(0, 0),
        line(0, 0),
        line(0, p.G0),
        line(0, p.attenuation),
        line(0, 0),
        line(p.flowRate, p.refractiveIndex),
        line(p.loopVolume, p.dndc),
        line(p.concentration, p.A2),
        line(0, p.detectorLag),
        line(0, 0),
        line(0, p.angle),
        line(0, p.sigmaL),
    };

    // Narrow standards: evenly spaced in lg M over the range the column
    // covers around the sample, each found at the volume where the column
    // elutes it (a narrow peak keeps its position under band broadening).
    const long double vLow = 0.1L * vEnd, vHigh = 0.9L * vEnd;
    const long double lgHigh = std::min(columnLgM(p, vLow), std::log10(p.Mw) + 2.5L);
    const long double lgLow = std::max(columnLgM(p, vHigh), std::log10(p.Mw) - 2.5L);
    need(lgHigh > lgLow, "the column does not separate the sample's molar masses over the run");
    for (int i = 0; i < p.standards; ++i) {
        const long double lg = lgLow + (lgHigh - lgLow) * i / (p.standards - 1);
        const long double v = volumeOf(p, lg, 0, vEnd);
        out.standards.push_back(files::CalibrationPoint{Real(v), Real(files::lgMolarMass(std::pow(10.0L, lg)))});
    }
    out.averages = trueAverages(p);
    return out;
}

void writeSample(const SimulatedSample& s, const std::string& sampleFile, const std::string& calibrationFile)
{
    files::writeRawData(sampleFile, s.records);
    files::writeTextLines(files::companionPath(sampleFile, files::ext::Settings), s.settingsLines);
    files::writeCalibrationFile(calibrationFile, s.standards, files::CalibrationLayout::Dialog);
}

}  // namespace elvano::evaluation
