// The evaluation of a concentration eluogram through the calibration model
// chosen for the sample: which model and which Mark-Houwink exponent a
// sample is evaluated with, the slice evaluation of any (v, h) eluogram
// through a model of a calibration file (SVXCALIB), and the companion file
// that keeps the values the result summary has no field for.
//
// The model of a sample: the option given to the run, else the key
// `calibration.model` of the sample's ".setx", else that key of the
// calibration file's ".kalx" (the model the calibration window saved), else
// the straight line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace elvano::evaluation {

struct EvaluationResult;

inline constexpr const char* LinearModel = "linear";

// The model names: "linear", "poly2".."poly7", "spline".
bool isCalibrationModel(const std::string& name);
const std::vector<std::string>& calibrationModels();

// The model the sample is evaluated with (see above).  Throws
// EvaluationError for an unknown name in a companion, naming the file, and
// files::FileError for an unreadable companion.
std::string chooseCalibrationModel(const std::string& sampleFile, const std::string& calibrationFile,
                                   const std::string& given = {});
// The Mark-Houwink exponent: the given one, else `mark-houwink.a` of the
// sample's ".setx"; none when neither is there.  Throws EvaluationError for
// a value that is not a number.
std::optional<long double> chooseMarkHouwinkA(const std::string& sampleFile,
                                              std::optional<long double> given = std::nullopt);

// The molar masses, the distribution per unit ln M and the averages of an
// eluogram h on the increasing volumes v (equidistant), through the model
// of the calibration file, over the points 2..n with vA <= v <= vB.  For the
// straight line these are the evaluation library's numbers bit for bit.
struct SliceEvaluation {
    std::vector<Real> masses;        // M[1..n] at index 0..n-1
    std::vector<Real> distribution;  // index 0 unused (0)
    Real Mn, Mw, Mz, Mp;
    std::optional<Real> Mv;
};
// Throws EvaluationError with the library's reason (an unknown model, a
// model that does not fall over the eluogram, too few standards ...).
SliceEvaluation evaluateThroughModel(const std::string& calibrationFile, const std::string& model,
                                     const std::vector<Real>& v, const std::vector<Real>& h, Real vA, Real vB,
                                     std::optional<long double> markHouwinkA = std::nullopt);

// The eluogram h the calibration-path evaluation distributes: the E(v) of
// the ".qzx" file normalised once more by its area between the limits.
std::vector<Real> renormalisedEluogram(const std::vector<Real>& v, const std::vector<Real>& e, Real vA, Real vB);

// Evaluates the concentration result r (after the evaluation library has
// written the staged ".qzx" at qzxPath for the volumes r.v) through the
// sample's calibration model and replaces its masses, distribution and
// averages; sets the model, Mp and Mv.  Throws EvaluationError.
void evaluateThroughSampleModel(EvaluationResult& r, const std::string& qzxPath, const std::string& givenModel,
                                std::optional<long double> givenMarkHouwinkA);

// The settings of the concentration result companion (".qzwx"): the model,
// the averages, Mp, and Mv with the exponent (removed when none is given).
std::map<std::string, std::optional<std::string>> resultExtras(const EvaluationResult& r);

}  // namespace elvano::evaluation
