// The steps of the evaluation run (evaluation.h), each on its own: what it
// takes, what it gives back in a small record, and the notes it makes for
// the user.  evaluate() runs them in this order.  Indices are 0-based into
// the trace (volume, signal) after the conversion to elution volume.
// Every step throws EvaluationError with a message of the message table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/baselinemodels.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/core/peaklimits.h"
#include "files/core/resultset.h"
#include "resources/core/messages.h"
#include "types/svxtypes.h"

namespace elvano::evaluation {

// Notes on open points decided by a step, shown to the user.
using Notes = std::vector<resources::Message>;

// The noise level is taken from the first 50 points of the trace, its sigma
// from the first 30 (light scattering: 50), the end level of the
// light-scattering trace from its last 21.
inline constexpr long NoisePoints = 50;
inline constexpr long ConcSigmaPoints = 30;
inline constexpr long EndPoints = 21;
// The fifth point with a non-positive net signal outside a limit bounds the
// peak region.
inline constexpr int RegionCount = 5;
// SVXSIGNA stages its ".qzx" and ".qzy" output in a buffer of 1000 records.
inline constexpr long EvaluationCapacity = 1000;

// The checks of the input before anything is computed: equal lengths, at
// most 5000 points and enough for the noise level, a positive flow rate and
// signal/noise factor, and on the concentration path a calibration file.
void checkInput(const EvaluationInput& in);

// 1. Elution volume and normalisation: the times converted to elution
// volumes (SVXSIGNA ELUATION_VOLUME, shifted by the scaled detector lag on
// the concentration path), and there the signal normalised to the injected
// mass (MASSEN_NORMIERUNG).
struct ElutionTrace {
    std::vector<Real> v, y;
    Real scaledLag;     // detector lag * 1e-6
    Real injectedMass;  // loop volume * concentration * 1e-6, g
};
ElutionTrace elutionTrace(const EvaluationInput& in);

// 2. The index of the last maximum of the signal.
long lastMaximum(const std::vector<Real>& y);

// 3. Noise level and threshold.  The sums are kept as Real after every
// point, as the stored numbers are.  With a drifting baseline the sigma is
// taken about the straight line through both quiet ends (a note says so).
struct NoiseLevel {
    Real level;     // mean of the first 50 points
    Real endLevel;  // light scattering: mean of the last 21 points
    Real sigma;
    Real threshold;  // factor * sigma
    DriftLine drift;
    bool fromEnd = false;  // light scattering: the limits are measured from the end level
    Notes notes;

    // The level the net signal at volume v is measured from.
    long double at(long double v) const
    {
        return drift.active ? drift.at(v) : fromEnd ? endLevel.value() : level.value();
    }
};
NoiseLevel noiseLevel(const std::vector<Real>& v, const std::vector<Real>& y, bool lightScattering, Real snFactor);

// 4. The threshold limits: from the last maximum down and up to the first
// point not above the threshold (light scattering: twice the threshold on the
// right), or the limits the user set.  Side peaks the search left out are
// reported in notes.
struct ThresholdLimits {
    long iL = -1, iR = -1;  // the points of the limits
    Real vA, vB;
    std::vector<SidePeak> sidePeaks;
    Notes notes;
};
ThresholdLimits findThresholdLimits(const std::vector<Real>& v, const std::vector<Real>& y, const NoiseLevel& noise,
                                    bool lightScattering, long imax, const std::optional<PeakLimits>& userLimits,
                                    Real peakGap);

// 5. The baseline segments (all bounds inclusive): the points from the first
// up to vA on the left, from vB to the last on the right; on the right a
// point more than 1 % off the level of the run's start (of the drift line)
// is replaced by that level.
struct BaselineSegments {
    analysis::Segment left, right;
};
BaselineSegments baselineSegments(const std::vector<Real>& v, const std::vector<Real>& y, Real vA, Real vB,
                                  const NoiseLevel& noise);

// 6. The baseline: with a chooser the survey of both segments (50 classes)
// and the choice of the models (changed in place), then the models over
// their ranges and the bridge under the peak.
struct Baseline {
    int leftModel = StraightLine, rightModel = StraightLine;
    analysis::ModelSurvey leftSurvey, rightSurvey;
    analysis::ModelFit leftFit, rightFit;
    std::vector<Real> b;
};
Baseline baseline(const std::vector<Real>& v, const BaselineSegments& segments, Real vA, Real vB, int leftModel,
                  int rightModel, const ModelChooser& chooser);

// 7. The peak region: from each limit outwards to the fifth point on or
// below the baseline, else to the end of the trace (with a note).
struct PeakRegion {
    long from = 0, to = 0;
    Real vL, vR;
    Notes notes;
};
PeakRegion peakRegion(const std::vector<Real>& v, const std::vector<Real>& y, const std::vector<Real>& b, long iL,
                      long iR);

// 8. The points with vL <= v <= vR: at least two, at most 1000.
struct Cut {
    std::vector<Real> v, y, b;
};
Cut cutToRegion(const std::vector<Real>& v, const std::vector<Real>& y, const std::vector<Real>& b, Real vL, Real vR);

// 9. Staging: the result set the run writes its files into as temporaries,
// the one handed over or a new one that locks the sample.
std::shared_ptr<files::ResultSetWriter> stageResults(const std::string& sampleFile,
                                                     std::shared_ptr<files::ResultSetWriter> writer);

// 10. The library path of the concentration trace: the calibration file
// checked, the averages of SVXSIGNA's calibration path, then the chosen
// calibration model (curveevaluation.h).  Fills the results into r.
void concentrationPath(EvaluationResult& r, const EvaluationInput& in, const Cut& cut);

// 10. The library path of the light-scattering trace: the inputs of the
// concentration evaluation checked and shown, the molar masses, the limits
// of the averages, the distribution and the fit range (notes).
void lightScatteringPath(EvaluationResult& r, const EvaluationInput& in, const Cut& cut);

// Light scattering: the limits the averages are taken over.
struct AverageLimits {
    Real from, to;
    LimitsSource source = LimitsSource::Threshold;
};
AverageLimits lightScatteringAverageLimits(const EvaluationInput& in, const files::ResultSetWriter& set, Real vA,
                                           Real vB);

// The averages must be positive and finite.
void requirePositiveAverages(const EvaluationResult& r);

// Throws EvaluationError with the text of the last SVXSIGNA failure of the
// step, told without the name of the routine that reports it.
void checkSigna(resources::Msg step);

}  // namespace elvano::evaluation
