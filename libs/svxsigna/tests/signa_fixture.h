// Shared helpers of the evaluation library tests: curves in Mess blocks,
// calibration and settings files written the way the measurement family
// holds them, a synthetic sample with a known distribution, and plain
// long double reference sums.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "types/svxtypes.h"

namespace signatest {

constexpr long double kLn10Decimal = 2.302585L;  // the divisor of the calibration files

// A Mess on the heap, elements 1..values.size() set from values (rest 0).
std::unique_ptr<Mess> mess(const std::vector<long double>& values);
std::vector<long double> values(const Mess& m, long first, long last);

// A calibration file of (v, lg M) lines in the dialog layout (one blank).
void writeCalibration(const std::string& path, const std::vector<std::pair<long double, long double>>& lines);

// A settings file of twelve lines "first<blank>second".
struct Settings {
    long double g0 = 1000.0L;  // mV
    long double att = 2.0L;
    long double refIndex = 1.4L;
    long double dndc = 0.185L;
    long double a2 = 2.0E-04L;
    long double angle = 6.5L;
    long double sigmaL = 1.0E-05L;
};
void writeSettings(const std::string& path, const Settings& s);

// The records of a two-value record file (EV or Lalls), decoded byte by byte.
std::vector<std::pair<long double, long double>> readPairs(const std::string& path);

// Least-squares line y = slope*x + intercept in long double.
std::pair<long double, long double> leastSquares(const std::vector<long double>& x, const std::vector<long double>& y);

// Plain sums of w, w/M, w*M, M*M*w over first..last with vA <= v <= vB.
struct Moments {
    long double mn, mw, mz;
};
Moments referenceAverages(const std::vector<long double>& v, const std::vector<long double>& m,
                          const std::vector<long double>& w, std::size_t first, std::size_t last, long double vA,
                          long double vB);

// A sample whose weight distribution over ln M is normal (a log-normal
// distribution in M) with mean mu and deviation sigma, seen through the
// calibration line ln M = D - K*v: E(v) is then a normal density in v with
// mean (D - mu)/K and deviation sigma/K, and the true averages are
// Mn = e^(mu - sigma^2/2), Mw = e^(mu + sigma^2/2), Mz = e^(mu + 3 sigma^2/2).
struct LogNormalSample {
    // Calibration line lg M = lgIntercept + lgSlope*v in the file's decimal
    // logarithm; D = lgIntercept*2.302585, K = -lgSlope*2.302585.
    long double lgIntercept = 11.0L;
    long double lgSlope = -0.5L;
    long double mu = std::log(1.0E5L);
    long double sigma = 0.4L;
    long double v1 = 9.5L;
    long double dv = 0.01L;
    long n = 501;
    long double vA = 9.8L;
    long double vB = 14.2L;

    long double D() const { return lgIntercept * kLn10Decimal; }
    long double K() const { return -lgSlope * kLn10Decimal; }
    long double centre() const { return (D() - mu) / K(); }
    long double width() const { return sigma / K(); }
    // The normalised concentration density E(v) (unit area over all v).
    long double density(long double v) const;
    long double mass(long double v) const { return std::exp(D() - K() * v); }
    long double volume(long i) const { return v1 + static_cast<long double>(i - 1) * dv; }
    Moments truth() const;
    // Calibration lines on the line, eight standards from 8 to 15 ml.
    void writeCalibrationFile(const std::string& path) const;
};

}  // namespace signatest
