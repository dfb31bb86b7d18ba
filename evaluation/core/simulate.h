// A simulated size-exclusion run: a weight distribution of molar masses
// eluted through a column with a known calibration, seen by a concentration
// detector and a low-angle light-scattering detector, with band broadening,
// detector noise and baseline drift.  It writes a complete sample (the raw
// data ".qzc" with both traces in volts, its ".set" and a ".kal" of narrow
// standards measured on the same column) and knows the true averages.
//
// Volumes.  The light-scattering detector sees volume v = t * flow; the
// concentration detector's trace is read by the evaluation with the volume
// t * flow + lag * 1e-6, so the simulator places it on that axis.
//
// Light scattering.  The evaluation turns the net scattering signal s into
// R = att * sigmaL * s / G0 and R into the mass value M' = R / (c (K - 2 A2 R))
// with c the injected mass and K = 4.097e-6 dndc^2 n^2; M' is E(v) * M(v)
// (E the concentration elugram normalised to unit area).  The simulator
// inverts that relation: R = K c M' / (1 + 2 A2 c M').
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/core/calibrationfile.h"
#include "types/svxtypes.h"

namespace elvano::evaluation {

enum class WeightDistribution { LogNormal, SchulzZimm };

struct SimulationParameters {
    WeightDistribution distribution = WeightDistribution::LogNormal;
    long double Mw = 100000;     // g/mol
    long double dispersity = 2;  // Mw / Mn, above 1
    // Column calibration lg M = c[0] + c[1] v + c[2] v^2 + c[3] v^3 (v in ml);
    // it must fall over the whole run.
    std::vector<long double> calibration = {12.0L, -0.5L};
    long double flowRate = 1.0;       // ml/min
    long double detectorLag = 100;    // ul
    long double runTime = 30;         // min
    long double sampling = 0.05L;     // min between records
    long double broadening = 0;       // sigma of the Gaussian band broadening, ml
    long double concNoise = 1e-6L;    // V, standard deviation
    long double lallsNoise = 1e-6L;   // V
    long double concOffset = 0.05L;   // V
    long double lallsOffset = 0.02L;  // V
    long double concDrift = 0;        // V/min
    long double lallsDrift = 0;       // V/min
    long double concResponse = 1000;  // V per g/ml
    long double loopVolume = 100;     // ul
    long double concentration = 2;    // mg/ml
    // ".set" constants of the light-scattering detector.
    long double G0 = 100;  // mV
    long double attenuation = 1;
    long double refractiveIndex = 1.4L;
    long double dndc = 0.185L;   // ml/g
    long double A2 = 0;          // ml mol / g^2
    long double angle = 6;       // degrees
    long double sigmaL = 1e-6L;  // 1 / (sigma' L')
    int standards = 8;           // narrow standards in the ".kal"
    // A bimodal sample: this weight fraction (0..1) of the sample has a
    // second distribution of the same kind with its own Mw and Mw/Mn.
    long double secondWeight = 0;
    long double secondMw = 10000;  // g/mol
    long double secondDispersity = 1.5L;
    // Detector values are rounded to multiples of this step (V); 0 keeps them.
    long double quantum = 0;
    std::uint64_t seed = 1;
};

struct TrueAverages {
    long double Mn, Mw, Mz;
};

struct SimulatedSample {
    std::vector<SignalData> records;
    std::vector<std::string> settingsLines;
    std::vector<files::CalibrationPoint> standards;
    TrueAverages averages;
};

// The averages of the weight distribution (closed forms; of a bimodal
// sample from those of its two parts by their weight fractions).
TrueAverages trueAverages(const SimulationParameters& p);

// lg M of the column at volume v.
long double columnLgM(const SimulationParameters& p, long double v);

// Builds the sample.  Throws std::invalid_argument for parameters that give
// no usable run (the message names the parameter).
SimulatedSample simulate(const SimulationParameters& p);

// Writes sampleFile (".qzc"), its ".set" and calibrationFile; throws
// files::FileError.
void writeSample(const SimulatedSample& s, const std::string& sampleFile, const std::string& calibrationFile);

}  // namespace elvano::evaluation
