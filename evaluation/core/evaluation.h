// The evaluation run of one sample on one detector: elution volume and
// normalisation, the noise level and the threshold, the threshold limits,
// the baseline segments and the baseline, the peak region and the cut, the
// SVXSIGNA evaluation and the result files.  The eluogram windows and the
// headless evaluator both run it; the windows only ask, show and save.
//
// The SVXSIGNA exports write their files (".qzx"; ".qzy", ".qzz", ".pka") as
// temporaries of the sample's result set (elvano::files::ResultSetWriter, which also
// locks the sample); saveResults() writes the other result files of the run
// beside them and commits the set, so that an evaluation that fails writes
// nothing and leaves an earlier result intact.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/core/modelfit.h"
#include "evaluation/core/peaklimits.h"
#include "evaluation/core/trace.h"
#include "files/core/resultset.h"
#include "files/core/settingsfile.h"
#include "resources/core/messageerror.h"
#include "types/svxtypes.h"

namespace elvano::evaluation {

// The text of a library failure for the user: the names of the routines
// that report it ("E_V_BERECHNEN: ...") taken off its front.
std::string withoutRoutineName(std::string_view libraryText);

// An evaluation that cannot be completed; the message says why in words the
// user understands: what() in English, message(offset) in the language of
// the offset.  The messages of the run are ids of the message table
// (resources/core/messages.h).
class EvaluationError : public resources::MessageError {
public:
    using resources::MessageError::MessageError;
    // A text made elsewhere in both languages (UTF-8); the English one
    // stands for a German one not given.
    explicit EvaluationError(const std::string& english, std::string german = {})
        : resources::MessageError(resources::Msg::Text, {resources::MessageArg(english, std::move(german))})
    {
    }
};

// What the signal window hands over.
struct EvaluationInput {
    Detector detector = Detector::Concentration;
    std::string sampleFile;    // the raw-data file; companions are named from it
    std::vector<Real> time;    // min
    std::vector<Real> signal;  // V
    int leftModel = StraightLine;
    int rightModel = StraightLine;
    Real loopVolume;              // ul
    Real concentration;           // mg/ml
    Real flowRate;                // ml/min
    Real detectorLag;             // ul
    Real snFactor;                // 1.5, 2 or 3
    std::string calibrationFile;  // concentration path
    // Concentration path: the calibration model ("linear", "poly2".."poly7",
    // "spline"; empty: the sample's choice, see curveevaluation.h) and the
    // Mark-Houwink exponent a for Mv (none: the sample's, if any).
    std::string calibrationModel;
    std::optional<long double> markHouwinkA;
    files::DetectorSettings detector7{};  // light-scattering path
    // Limits the user sets in place of the threshold limits.
    std::optional<PeakLimits> userLimits;
    // A dip below the threshold shorter than this (ml) does not end the peak.
    Real peakGap = Real(0.1L);
};

// Where the limits of the averages come from.
enum class LimitsSource { Threshold, Concentration, User };

// The input of a trace, with the run parameters from the sample's ".set" as
// the parameter dialogs take them (the signal/noise factor and the models are
// left at their defaults 1.5 and 5).  Throws files::FileError and the errors
// of loadTrace.
EvaluationInput inputFromSample(const std::string& sampleFile, Detector detector);

// Chooses the two baseline models after the survey of both segments
// ("Select Baseline Type"); leftModel and rightModel hold the models handed
// over and are changed in place.
using ModelChooser = std::function<void(const analysis::ModelSurvey& left, const analysis::ModelSurvey& right,
                                        int& leftModel, int& rightModel)>;

struct EvaluationResult {
    Detector detector = Detector::Concentration;
    std::string sampleFile;
    std::string calibrationFile;
    files::DetectorSettings detector7{};
    // Parameters.
    Real loopVolume, concentration, flowRate, detectorLag, snFactor;
    Real scaledLag;     // detector lag * 1e-6
    Real injectedMass;  // loop volume * concentration * 1e-6, g
    // Noise level and limits.
    Real noiseLevel;  // m, mean of the first 50 points
    Real endLevel;    // light scattering: mean of the last 21 points
    Real sigma;       // noise sigma
    Real threshold;   // factor * sigma
    Real vA, vB;      // threshold limits
    Real vL, vR;      // limits of the peak region
    Real vMax;        // volume of the last maximum of the whole trace
    // The threshold is measured from a straight line through both quiet ends
    // of the run (a drifting baseline): level(v) = drift.a + drift.b * v.
    DriftLine drift;
    // Peaks beyond the limits that the threshold search left out.
    std::vector<SidePeak> sidePeaks;
    // The limits of the averages: vA, vB, except on the light-scattering path
    // after a concentration evaluation of the sample, whose limits are taken.
    Real averageFrom, averageTo;
    LimitsSource averageSource = LimitsSource::Threshold;
    // Light scattering: the range of the line fit ln M(v).
    Real fitFrom, fitTo;
    int fitPoints = 0;
    bool fitWidened = false;
    int fitSkipped = 0;
    // Baseline.
    int leftModel = StraightLine, rightModel = StraightLine;
    analysis::ModelSurvey leftSurvey, rightSurvey;
    analysis::ModelFit leftFit, rightFit;
    // The points of the peak region.
    std::vector<Real> v, y, b;       // volume, signal, baseline
    std::vector<Real> masses;        // concentration path: M[1..n]
    std::vector<Real> distribution;  // concentration path: W[2..n] (element 0 unused)
    // Results.
    Real Mn, Mw, Mz;
    Real integral;  // light scattering: integral of the molar mass curve over [vA, vB]
    // Concentration path: the calibration model used, the molar mass at the
    // maximum of the distribution and, with a Mark-Houwink exponent, Mv.
    std::string calibrationModel = "linear";
    std::optional<long double> markHouwinkA;
    Real Mp;
    std::optional<Real> Mv;
    // Notes on open points decided during the run (shown to the user), in
    // English and, at the same index, in German.
    std::vector<std::string> notes;
    std::vector<std::string> notesGerman;
    // The temporaries and the lock of the result set; released when the set
    // is committed or the result goes.
    std::shared_ptr<files::ResultSetWriter> writer;

    long n() const { return static_cast<long>(v.size()); }
    long double pdMw() const { return Mw.value() / Mn.value(); }
    long double pdMz() const { return Mz.value() / Mw.value(); }
};

// The calibration-path averages of the net heights |signal - baseline| on
// the volumes v (a peak region, at most 1000 points): masses M[1..n] and the
// distribution W[2..n] (element 0 unused) from the calibration file, and the
// averages over vA <= v <= vB.  The normalised eluogram is written to
// qzxFile.  The concentration path evaluates the measured heights with it,
// the band-broadening correction its corrected eluogram.  Throws
// EvaluationError.
struct SliceAverages {
    std::vector<Real> masses, distribution;
    Real Mn, Mw, Mz;
};
SliceAverages calibrationAverages(const std::vector<Real>& v, const std::vector<Real>& signal,
                                  const std::vector<Real>& baseline, Real vA, Real vB,
                                  const std::string& calibrationFile, const std::string& qzxFile);

// Runs the evaluation.  chooser may be empty (the handed-over models are
// used, and the survey of the models is not made: leftSurvey and rightSurvey
// stay empty).  writer: the result set the run writes into (a batch evaluates both
// paths of a sample into one); when empty the run locks the sample itself.
// Throws EvaluationError; nothing is written beside the sample but
// temporaries of the set.
EvaluationResult evaluate(const EvaluationInput& input, const ModelChooser& chooser = {},
                          std::shared_ptr<files::ResultSetWriter> writer = {});

// Writes the result files of a successful run and commits the set with the
// SVXSIGNA files.  Concentration: ".qzx", ".ev" (empty), ".qzm", ".qzw" and
// the companion ".qzwx" (calibration model, averages, Mp, Mv); light
// scattering: ".qzy", ".qzz", ".pka", ".qzr".  With commit false the set is
// only added to the writer (a batch commits it).  Throws files::FileError.
void saveResults(const EvaluationResult& result, bool commit = true);

// The lines of the result summary (".qzw" or ".qzr"), without line ends.
std::vector<std::string> resultSummaryLines(const EvaluationResult& result);

// The input of an evaluation again over the peak limits typed as texts (ml),
// with the baseline models of the shown result.  Throws EvaluationError when
// a text is not a number or the start does not lie before the end.
EvaluationInput inputWithLimits(const EvaluationInput& input, const EvaluationResult& shown,
                                const std::string& startText, const std::string& endText);

// Which limits the averages were taken over, in English (0) or German (100).
std::string limitsUsedText(const EvaluationResult& result, int languageOffset);

// The ".qzm" records: (|ln M[i]|, W[i]) for i = 2..n.
std::vector<MMD> distributionRecords(const EvaluationResult& result);

}  // namespace elvano::evaluation
