// The band-broadening correction of the concentration path: the spreading
// sigma(v) of the column set, kept in the ".kalx" companion of the
// calibration, measured from runs of narrow standards or typed by the user;
// the corrected eluogram of a sample (SVXBROAD) evaluated through the same
// calibration path as the measured heights; and the ".bbx" companion of the
// sample with the corrected averages.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "evaluation/core/evaluation.h"

namespace elvano::evaluation {

// sigma(v) = sigma0 + slope * (v - v0) in ml, not below 0.
struct Spreading {
    long double sigma0 = 0, slope = 0, v0 = 0;
    long double at(long double v) const;
};

// The ".bbx" companion of a sample: "key = value" text of the corrected
// averages of its last concentration evaluation.
namespace ext {
inline constexpr std::string_view BroadeningResults = ".bbx";
}

// The spreading stored beside the calibration (keys spreading.sigma0,
// spreading.slope, spreading.v0 of its ".kalx"), or nothing.  Throws
// EvaluationError for a stored value that is not a number or is negative.
std::optional<Spreading> readSpreading(const std::string& calibrationFile);

// Stores the spreading beside the calibration; source says where it came
// from ("standards" or "typed").  Other keys of the companion are kept.
// Throws files::FileError.
void writeSpreading(const std::string& calibrationFile, const Spreading& s, const std::string& source);

// The spreading measured from runs of narrow standards.
struct StandardSpreading {
    std::string file;
    long double volume = 0;  // first moment of the peak, ml
    long double sigma = 0;   // spreading found there, ml
};
struct SpreadingFromStandards {
    Spreading spreading;
    std::vector<StandardSpreading> standards;
};

// Evaluates each standard's run like a sample (the run parameters of its
// ".set", nothing written beside it) and takes the spreading of its peak
// region: its second central moment in v minus ln(dispersity) / (d ln M/dv)^2,
// the variance the standard's own log-normal distribution of the stated
// dispersity Mw/Mn has through the calibration.  Then fits a constant
// (linear false) or a straight line in v.  Throws EvaluationError naming the
// standard.
SpreadingFromStandards spreadingFromStandards(const std::vector<std::string>& runs, long double dispersity,
                                              const std::string& calibrationFile, bool linear);

// d ln M / dv of the calibration at volume v, through the calibration model
// (the straight line by default; see curveevaluation.h).
long double calibrationLnSlope(const std::string& calibrationFile, long double v, const std::string& model = "linear");

struct BroadeningCorrection {
    Spreading spreading;
    long double noise = 0;        // noise of the net heights used by the stopping rule
    int iterations = 0;           // iterations of the deconvolution
    std::vector<Real> corrected;  // corrected net heights on result.v
    Real Mn, Mw, Mz;              // averages of the corrected eluogram
    // The analytic correction of the measured averages with sigma at the
    // peak and the slope of the calibration there (a cross-check; exact for
    // a linear calibration and a constant spreading).
    long double sigmaAtPeak = 0;
    Real hamielecMn, hamielecMw, hamielecMz;
};

// The noise (standard deviation) of the normalised concentration trace,
// from the differences of neighbouring points outside the peak region.
long double traceNoise(const EvaluationInput& input, const EvaluationResult& result);

// Corrects a concentration evaluation for the spreading.  Throws
// EvaluationError.
BroadeningCorrection correctBroadening(const EvaluationInput& input, const EvaluationResult& result,
                                       const Spreading& s);

// Writes the ".bbx" companion of the sample (the correction given), or
// removes an earlier one (nullopt), so that it never describes another
// evaluation than the ".qzw" beside it.  Throws files::FileError.
void saveBroadeningResults(const EvaluationResult& result, const std::optional<BroadeningCorrection>& c);

}  // namespace elvano::evaluation

namespace elvano::evaluation {

// The CSV fields ",Mn_corr,Mw_corr,Mz_corr" of one evaluation: for the
// concentration path the corrected averages (and the ".bbx" written), for
// the light-scattering path empty.  A failed correction leaves the fields
// empty and adds "name (conc): message" to errors.
// kept, when given, receives the correction.
std::string broadeningCsvFields(const EvaluationInput& input, const EvaluationResult& result, const Spreading& s,
                                std::vector<std::string>& errors, const std::string& name,
                                std::optional<BroadeningCorrection>* kept = nullptr);

// The CSV lines of a spreading measured from standards: "standard,v,sigma"
// and one line per standard, then "sigma0,slope,v0" and the fit.
std::vector<std::string> spreadingReport(const SpreadingFromStandards& s);

}  // namespace elvano::evaluation
