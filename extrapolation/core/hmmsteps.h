// The steps of the extrapolation run (hmmextrapolation.h), each on its own.
// The curves are 1-based Mess arrays, as the library calls take them; a step
// works on the arrays it is given (in place where it says so) and gives its
// numbers back in a small record.  Every step throws HmmError with a message
// of the message table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extrapolation/core/hmmextrapolation.h"
#include "files/core/resultset.h"
#include "types/svxtypes.h"

namespace elvano::extrapolation {

// The program's two spellings of ln 10, each used where the evaluation uses it.
inline constexpr long double Ln10 = 2.302585L;
inline constexpr long double Ln10Long = 2.302585093L;

// 0. Staging: the results this run reads must each come from one evaluation
// and the desmeared trace and the summary must exist; its own files (the
// desmearing constants, ".pex", ".pkm") are one set, written as temporaries
// and renamed together at the end.
std::shared_ptr<files::ResultSetWriter> stageExtrapolation(const std::string& sample);

// 1. The desmeared trace of the desmearing library (DESMEAR_SAMPLE) into
// (v, f); at least 12 points.  Returns the number of points.
Integer desmearedTrace(files::ResultSetWriter& set, const std::string& calibration, Mess& v, Mess& f);

// 2. The measured eluogram of the sample (its ".qzx") into (v, e); at least
// 12 records.
struct Eluogram {
    std::string path;
    Integer n = 0;
};
Eluogram measuredEluogram(const std::string& sample, Mess& v, Mess& e);

// 3. Divides y[1..n] by the area of the curve between x[margin] and
// x[n - margin] (SVXSIGNA INTEGRATION over n - 2 margin + 1 points).
// Returns that area.
long double toUnitArea(Mess& x, Mess& y, Integer n, Integer margin);

// 4. The corrected curve (v, f)[1..n] resampled by a cubic spline onto the
// abscissae of the grid, which must hold at least n points; v takes the
// grid's abscissae.
void resampleOnto(Mess& v, Mess& f, Integer n, const Mess& grid, Integer gridPoints);

// 6, 7. The distribution of the extrapolated trace (v, f)[1..n] from the
// calibration (SVXSIGNA EXTRAPOLATED_MMD; its averages), as lg M in M and
// the distribution per lg M in W.
struct Distribution {
    Real Mn, Mw, Mz;
};
Distribution extrapolatedDistribution(Mess& v, Mess& f, Integer n, Mess& M, Mess& W, const std::string& calibration,
                                      const std::string& eluogramFile);

// 8. The measured distribution of the sample (its ".qzm": ln M, the
// distribution, negative values as 0) into (v, f); at least 40 records, of
// which all but the last are taken.  Returns the number of points.
Integer measuredDistribution(const std::string& sample, Mess& v, Mess& f);

// 9. The ranges of the chart of the measured distribution (v, f)[1..n].
struct ChartRanges {
    Real min, max;
    Integer xOffset = 0, xTo = 0, ySpan = 0;
    Real yIncrement;
};
ChartRanges chartRanges(const Mess& v, const Mess& f, Integer n);

// 11. The combined curve: the measured distribution (v: ln M, f) as lg M and
// per lg M in (M, W) from two points before the junction on.
void combineFromJunction(Mess& M, Mess& W, const Mess& v, const Mess& f, Integer n, Integer junction);

// 12. The low-molar-mass tail from a Gaussian fit of the combined curve
// (LOWFRACTION_FIT): its last 36 points replaced by the fitted bell and ten
// points added below the smallest positive lg M.  Returns n + 10.
Integer lowMassTail(Mess& M, Mess& W, Integer n);

// 13. Both curves smoothed (SMOOFT, window 8): W[1..n] and f[1..n - 12].
void smoothCurves(Mess& W, Integer n, Mess& f);

// 17. The records of the extrapolated distribution file: the combined curve
// (as ln M, per ln M) below the junction and in the tail, the measured
// distribution between, for the points 2 .. n - 1.
std::vector<MMD> extrapolatedRecords(const Mess& M, const Mess& W, const Mess& v, const Mess& f, Integer n,
                                     Integer junction);

// 18. The averages of the combined curve from its molar masses (M holds
// lg M); none when a sum is 0.
struct CurveAverages {
    Real Mn, Mw, Mz;
};
std::optional<CurveAverages> curveAverages(const Mess& M, const Mess& W, Integer n);

// 19. The desmearing constants D, K and sigma of the set's ".pka".
struct DesmearingConstants {
    Real D, K, sigma;
};
DesmearingConstants desmearingConstants(files::ResultSetWriter& set);

// 17, 20. The files ".pex" and ".pkm" (the combined curve (P, Q)[1..n] as
// text), then the set committed.
void writeExtrapolation(files::ResultSetWriter& set, const std::vector<MMD>& records, const Mess& P, const Mess& Q,
                        Integer n);

}  // namespace elvano::extrapolation
