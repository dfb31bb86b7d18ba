// The five baseline models of a chromatogram's baseline segments, the model
// survey that fits all of them to one segment, and the checks that keep
// unusable segments away from the regression libraries.
//
// Models are numbered as the regression library numbers them:
//   1  lg y = a + bx        (LOG_REGRESSION_1)
//   2  y = a + b lgx        (LOG_REGRESSION_2)
//   3  lg y = a + b lgx     (LOG_REGRESSION_3)
//   4  y = a + bx + cx ²    (SQUARE_REGRESSION_1)
//   5  y = ax + b           (the straight line of SVXSTAT1)
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "resources/core/messageerror.h"
#include "types/svxtypes.h"

namespace elvano::analysis {

constexpr int FirstModel = 1;
constexpr int LastModel = 5;
constexpr int StraightLine = 5;

// The formula of a model as the dialogs show it ("y = ax + b").
const char* modelFormula(int model);

enum class Side { Left, Right };

// Why a segment cannot be fitted with a model.
struct SegmentProblem {
    enum Kind {
        Empty,         // the segment holds no points
        FewAbscissae,  // fewer distinct abscissae than the model needs
        NonPositiveY,  // a value under a logarithm (models 1 and 3) is 0 or below
        NonPositiveX,  // an abscissa under a logarithm (models 2 and 3) is 0 or below
        FitFailed,     // the regression library reported a failure
        NotEvaluable,  // the fitted curve has no value at an abscissa
    };
    Kind kind = Empty;
    int needed = 0;      // FewAbscissae: the number of distinct abscissae needed
    std::string detail;  // FitFailed / NotEvaluable: what went wrong
};

// The reason in words, in the language of the offset (0 English, 100 German),
// UTF-8.
std::string problemText(const SegmentProblem& p, int languageOffset);

// A segment that cannot be fitted with a model.  The message names the side
// when the thrower knows it; callers that know the side use message(side).
class BaselineError : public resources::MessageError {
public:
    BaselineError(int model, SegmentProblem problem);
    BaselineError(Side side, int model, SegmentProblem problem);
    int model() const noexcept { return model_; }
    const SegmentProblem& problem() const noexcept { return problem_; }
    std::optional<Side> side() const noexcept { return side_; }
    // "The left baseline segment cannot be fitted with the model "...": ..."
    std::string message(Side side, int languageOffset) const;
    // The message with the side given at the throw, if any.
    using resources::MessageError::message;

private:
    int model_;
    SegmentProblem problem_;
    std::optional<Side> side_;
};

// A segment: the points of one baseline region, in the order of the signal.
// x and y are 1-based arrays of the system's capacity (5000 points).
struct Segment {
    std::unique_ptr<Mess> x = std::make_unique<Mess>();
    std::unique_ptr<Mess> y = std::make_unique<Mess>();
    Integer n = 0;

    PMess px() const { return x->first(); }
    PMess py() const { return y->first(); }
    // Appends a point; a full segment throws svx::CapacityError.
    void append(Real xv, Real yv);
};

// The problem of fitting model to the points 1..n, or nothing when the
// segment is usable for it.
std::optional<SegmentProblem> segmentProblem(const Real* x, const Real* y, long n, int model);

// The survey of one segment: per model the sum of squared deviations (shown
// as chi-squared), or the reason why the model cannot be fitted.
struct ModelSurvey {
    svx::Array<Real, 1, 5> chi{};
    svx::Array<bool, 1, 5> available{};
    svx::Array<SegmentProblem, 1, 5> problem{};
};

// Fits all five models to the segment (x, y, n) with the given number of
// histogram classes and fills the survey.  A model the segment is unusable
// for is marked unavailable with its reason; its chi is 0.
void BaselineModelSurvey(PMess x, PMess y, Integer& n, Integer classes, ModelSurvey& chi);

// Coefficients of one fitted model.  Models 1..4: a, b (and c for model 4)
// with the library's sum of squared deviations res and its root sigma;
// model 5: slope k and intercept d.
struct ModelFit {
    int model = StraightLine;
    Real a, b, c;
    Real res, sigma;
    Real k, d;
};

// The two ways the program forms decimal logarithms and powers of ten: the
// baseline of the evaluation uses ln v / 2.302585 and e^(u ln 10); the noise
// statistics use ln v / 2.30259 and e^(u 2.30259).
struct Transcendentals {
    long double lgDivisor;
    long double tenExponent;
};
Transcendentals baselineTranscendentals();
Transcendentals statisticsTranscendentals();

// The value of the fitted curve at x, or nothing when it has none there (a
// logarithm of x <= 0 for models 2 and 3, or a value beyond the range of Real).
std::optional<long double> modelValue(const ModelFit& fit, long double x, const Transcendentals& t);

}  // namespace elvano::analysis
