// The trace of a signal window without any window: loading one detector
// column of a raw-data file, resampling it onto the 0.05 min grid with the
// natural cubic spline of SVXMATH3, the chart scaling derived from it, the
// writing back of a changed trace onto the file's own time grid, and the
// points of a baseline region.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace elvano::signals {

enum class SignalKind { Concentration, Lalls };

// Which column of a SignalData record a kind shows: y for the concentration
// signal, z for the light-scattering signal.
Real signalColumn(const SignalData& r, SignalKind kind);

// A raw-data file holds at most this many records for a signal window: the
// last record is never used, so 5000 points remain.
constexpr std::size_t MaxRawRecords = MessCapacity + 1;

// The fixed resampling step in minutes.
constexpr long double GridStep = 0.05L;

// Reported with a code so that the window can tell the user in the language
// of the menus; what() holds an English text with the numbers.
class TraceError : public std::runtime_error {
public:
    enum Code {
        TooManyRecords,      // the file holds more than MaxRawRecords records
        TooManyPoints,       // the resampled trace would exceed 5000 points
        TimesNotIncreasing,  // two neighbouring times are equal or decrease
        TooFewRecords,       // Save: fewer than two usable records
        SplineFailed,        // the interpolation library refused (its text)
        SignalOutOfRange,    // a value in mV beyond the 16-bit range of the chart set-up
    };
    TraceError(Code code, long count, const std::string& text) : std::runtime_error(text), code_(code), count_(count) {}
    Code code() const noexcept { return code_; }
    // The number the message is about (records, points or the index).
    long count() const noexcept { return count_; }

private:
    Code code_;
    long count_;
};

// Called with the number of points done so far.
using Progress = std::function<void(int count)>;

// One curve in two owned Mess arrays, elements 1..n.
struct Trace {
    std::unique_ptr<Mess> times = std::make_unique<Mess>();
    std::unique_ptr<Mess> signal = std::make_unique<Mess>();
    Integer n = 0;
};

// The records of a raw-data file that a signal window uses: all but the
// last.  Throws files::FileError (Open, Read) and TraceError
// (TooManyRecords).
std::vector<SignalData> readUsedRecords(const std::string& path);

// Resamples (times[i], values[i]), i = 0..n-1 (strictly increasing times),
// onto the 0.05 min grid: t starts at times[0] - 0.05 and, while the second
// last time is not below t, advances by 0.05 and takes the spline value at
// t.  Where t is a raw time the raw value is taken (the spline's value there
// to the bit), and the spline is solved only once a grid point falls between
// raw points.  With fewer than two points there is nothing to interpolate and
// the points are taken as they are.  Throws TraceError (TooManyPoints before
// the 5001st point, TimesNotIncreasing, SplineFailed).
Trace resample(const Real* times, const Real* values, int n, const Progress& progress = {});

// Reads the kind's column of a raw-data file and resamples it.
Trace loadTrace(const std::string& path, SignalKind kind, const Progress& progress = {});

// The lowering of the signal minimum (volts) to a multiple of 5 mV: for
// k = 0..4, m = Trunc(minimum in mV - k); when m is divisible by 5 the
// minimum becomes m / 1000 and the later steps start from it.
Real lowerToMultipleOf5(Real minimum);

// What a signal window derives from its trace for the chart.
struct SignalScale {
    Integer timeOrigin = 0;  // Trunc(times[1])
    Integer timeExtent = 0;  // Trunc(times[n] - time origin)
    Real minimum = 0;        // lowered to a multiple of 5 mV
    Real maximum = 0;
    Integer base = 0;     // Round(minimum in mV)
    Integer span = 0;     // Round(Int(maximum in mV) - minimum in mV)
    Integer yOrigin = 0;  // Trunc(minimum in mV)
    Real xStep = 2.5;
    Real yStep = 20;  // 250 when the span exceeds the threshold
};

// Over points 0..n-1.  wideThreshold: 300 mV for the concentration signal,
// 400 mV for the light scattering signal.  An empty trace gives all zeros.
SignalScale scaleFor(const Real* times, const Real* signal, int n, int wideThreshold);

// The chart point of a trace point: (t - time origin, (s - minimum) x 1000).
Real chartX(const SignalScale& s, Real t);
Real chartY(const SignalScale& s, Real value);

// Save and Save as: reads the used records of `source` again, builds a
// spline through the window's (times, signal) with the window's point count
// and one through the file's other column, and writes `target` from the
// file's own time grid (step |x[2] - x[1]|, while x[n] is not below t): the
// kind's column from the window's curve, the other column from the file.
// Returns the number of records written.  Throws FileError and TraceError;
// the target is replaced only once the new content is complete.
long saveTrace(const std::string& source, const std::string& target, const Real* times, const Real* signal, int n,
               SignalKind kind, const Progress& progress = {});

// Where the measurement as first recorded is kept once its raw-data file is
// replaced: NAME.orig.qzc beside NAME.qzc.
std::string keptOriginalPath(const std::string& rawPath);
// Copies the raw-data file to keptOriginalPath() unless a kept original is
// already there (it is never replaced).  Returns false when there is
// nothing to keep or the copy exists already; throws FileError when the copy
// cannot be made whole.
bool keepOriginal(const std::string& rawPath);

// The points of a baseline region, from <= t <= to, in time order.
struct Region {
    std::vector<Real> times;
    std::vector<Real> values;
};
Region regionPoints(const Real* times, const Real* values, int n, Real from, Real to);

}  // namespace elvano::signals
