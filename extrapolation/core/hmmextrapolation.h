// The band-broadening correction of one sample: the desmeared trace of the
// desmearing library joined to the measured eluogram, its distribution from
// the calibration line, the measured distribution of the sample's ".qzm", a
// low-molar-mass tail from a Gaussian fit, and the files ".pex" (the
// extrapolated distribution) and ".pkm" (the displayed curve as text).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "resources/core/messageerror.h"
#include "types/svxtypes.h"

namespace elvano::extrapolation {

// A failure of one step; the text names the step and the cause: what() in
// English, message(offset) in the language of the offset.
class HmmError : public resources::MessageError {
public:
    using resources::MessageError::MessageError;
};

struct HmmResult {
    // Measured distribution of the ".qzm" (v: ln M, f: distribution per ln M,
    // negative values shown as 0) and the combined curve (M: lg M, W: per
    // lg M), both 1-based, n points each (M and W: n; v and f: n - 10).
    std::unique_ptr<Mess> v, f, M, W;
    // Copies of the final M, W as written to the ".pkm" and printed.
    std::unique_ptr<Mess> P, Q;
    Integer n = 0;
    Integer junction = 40;
    // Ranges of the chart.
    Real min, max;
    Integer xOffset = 0, xTo = 0, ySpan = 0;
    Real yIncrement;
    // Averages of the extrapolated distribution (shown in the results).
    Real Mn, Mw, Mz;
    // Averages of the combined curve, from its molar masses.
    Real curveMn, curveMw, curveMz;
    // Desmearing constants read back from the ".pka".
    Real D, K, sigma;
};

// Runs the whole evaluation for the raw-data file `sample` and the
// calibration file `calibration` and writes the desmearing constants ".pka"
// and the ".pex" and ".pkm" files, renamed into place together.  Refuses
// results of the sample that are not whole (members of different runs).
// Throws HmmError; then no file of this evaluation has been written.
HmmResult runHmmExtrapolation(const std::string& sample, const std::string& calibration);

// The smallest value rounded down to a multiple of 0.005: the last of the
// five tries Trunc(min * 1000 - k), k = 0..4, that is divisible by 5.
long double roundMinimum(long double min);

// The first index i from 10 to n at which the corrected and the measured
// eluograms meet (|Ex - f| <= 1e-6 with f >= 0.03); 40 when there is none
// or it lies above 100.
Integer findJunction(const Mess& Ex, const Mess& f, Integer n);

// The program-wide averages of the last extrapolation (0 before the first).
struct Averages {
    long double Mn = 0, Mw = 0, Mz = 0;
};
const Averages& lastExtrapolationAverages();

}  // namespace elvano::extrapolation
