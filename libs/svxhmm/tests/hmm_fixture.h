// Sample files for the desmearing tests: a known distribution broadened by a
// known Gaussian, with the light-scattering trace computed from it by
// quadrature, written as the files the desmearing library reads.
#pragma once

#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace hmmtest {

// One combined trace on an equidistant volume grid (0-based vectors).
struct Trace {
    std::vector<long double> v, E, G;
    int count() const { return int(v.size()); }
};

// The true distribution W(y): two Gaussian peaks.
long double trueDistribution(long double y);

// A sample of `count` points from v0 in steps dv, with the calibration line
// ln M = D - K v, broadened by a Gaussian of standard deviation sigma:
//   E(v) = integral of W(y) g(v - y) dy            (the broadened eluogram)
//   G(v) = integral of W(y) e^(D - K y) g(v - y) dy (the light-scattering trace)
// both by Simpson quadrature over y in v +- 10 sigma.
Trace smearedSample(int count, long double v0, long double dv, long double D, long double K, long double sigma);

// Writes the combined trace as a typed file of SignalData records.
void writeQzz(const std::string& path, const Trace& t);
// A concentration result file of the evaluation window's shape.
void writeQzw(const std::string& path);
// A calibration file in the dialog's layout (volume, blank, lg M) with points
// on lg M = (D - K v) / 2.302585 at the given volumes (every line is fitted).
void writeKal(const std::string& path, long double D, long double K, const std::vector<long double>& volumes);

// Writes name.qzz (and name.qzw when withQzw) into dir and returns the path of
// name.qzc, the sample's data file (which itself need not exist).
std::string writeSample(const std::string& dir, const std::string& name, const Trace& t, bool withQzw = true);

// The ".pka" line read back: three numbers, false when the layout is not
// three 23-character scientific fields separated by single blanks and ended
// by CR LF.
bool readPka(const std::string& path, long double& D, long double& K, long double& sigma, std::string& why);

}  // namespace hmmtest
