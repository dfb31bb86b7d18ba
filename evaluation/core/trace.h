// The trace of one detector as the signal windows hold it: the raw-data
// file's records without the last one, resampled on an even 0.05 min grid by
// the natural cubic spline of SVXMATH3.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace elvano::evaluation {

enum class Detector { Concentration, LightScattering };

// A raw-data file is read in full up to one record more than a curve holds
// (its last record is not used), as the signal windows read it, so that a
// measurement the windows show can also be evaluated.
constexpr long RawRecordCapacity = MessCapacity + 1;
// The step of the resampled time grid in minutes.
constexpr long double ResampleStep = 0.05L;

struct Trace {
    std::unique_ptr<Mess> time = std::make_unique<Mess>();    // min, 1..n
    std::unique_ptr<Mess> signal = std::make_unique<Mess>();  // V, 1..n
    Integer n = 0;
};

// Loads the concentration (y) or light-scattering (z) column of a ".qzc"
// file.  Throws files::FileError for an unreadable file, svx::CapacityError
// for more than 5001 records or more than 5000 resampled points, and
// std::runtime_error for fewer than three records or times that do not
// increase.
Trace loadTrace(const std::string& rawDataFile, Detector detector);

// The same from records already in memory (as a raw-data file holds them).
Trace traceFromRecords(const std::vector<SignalData>& records, Detector detector);

// Resamples (t[1..n], y[1..n]) onto the grid t[1] - 0.05 + k*0.05,
// k = 1, 2, ... as long as the point before does not pass t[n - 1] (the time
// advances as a Real, rounded after each step): signals::resample, the one
// resampling of the signal windows, the eluogram windows and the batch, with
// this module's exceptions.
Trace resample(const Real* t, const Real* y, long n);

}  // namespace elvano::evaluation
