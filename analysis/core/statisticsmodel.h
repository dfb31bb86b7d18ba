// What the statistics window computes from a sample's two noise histograms:
// the cumulative measured distributions, a Gaussian fitted to each histogram
// with its cumulative curve, the axis ends of the histogram charts, and the
// five significance tests with their decisions.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "resources/core/messageerror.h"
#include "types/svxtypes.h"

namespace elvano::analysis {

// The centre and width searches end at the latest after this many steps;
// a step that makes the error grow ends them earlier.
constexpr int MaxGaussSearchSteps = 10000;

struct SideNoise {
    intervall counts{};        // Anzahl of class 1..N
    zahlarray centres{};       // Median of class 1..N (read, not displayed)
    zahlarray histogramSum{};  // H: cumulative measured distribution in percent
    zahlarray gauss{};         // fitted expected count per class
    zahlarray gaussSum{};      // G: cumulative fitted distribution in percent
    Integer maxCount = 0;      // the largest count, later rounded up
    Real yMax;                 // the largest count rounded up to a multiple of 5
    Real total;                // the sum of the counts
    // The fit: centre mu and deviation sigma from the centre search, the
    // width factor w of the width search and the error E after each search.
    Real mu, sigma, width;
    Real startCentre;  // the centre of the first step of the centre search
    Real centreError, widthError;
    int centreSteps = 0, widthSteps = 0;
};

struct NoiseStatistics {
    Integer classes = 0;  // N, from the left file
    SideNoise left, right;
};

// A histogram pair that cannot be evaluated; the window tells the user by
// kind() and side.
class NoiseStatisticsError : public resources::MessageError {
public:
    enum Kind { TooFewClasses, EmptyHistogram, NegativeCount };
    NoiseStatisticsError(Kind kind, bool leftSide, resources::Msg id, std::vector<resources::MessageArg> args = {})
        : resources::MessageError(id, std::move(args)), kind_(kind), left_(leftSide)
    {
    }
    Kind kind() const noexcept { return kind_; }
    bool leftSide() const noexcept { return left_; }

private:
    Kind kind_;
    bool left_;
};

// The largest count rounded up to the next multiple of 5 (a multiple of 5
// stays).
Integer roundUpToFive(Integer count);

// Builds everything from the records of the left and the right file (record
// order is class order; N = the number of left records, at most 100; right
// classes beyond its records count 0).  The right side's centre search
// continues from the left side's final centre and error.  Throws
// NoiseStatisticsError for fewer than 2 classes or a side without counts.
NoiseStatistics computeNoiseStatistics(const std::vector<BaseLineData>& leftRecords,
                                       const std::vector<BaseLineData>& rightRecords);

// ---- tests -----------------------------------------------------------------

enum class NoiseTest { ChiSquare = 47, TTest = 3, FTest = 2, KolmogorovSmirnov = 48, Drift = 49 };

// The results the window keeps.  Each side (or column of the drift test) has
// its statistics; the probability of a column is shared by all tests: the
// last test run overwrites it.
struct NoiseTestResults {
    Real f[2], d[2], freedom[2], chiSquare[2], t[2];
    Real probability[2];
    bool valid[2] = {false, false};  // false when the library found the input outside its domain
};

// What a result dialog shows for one column.
struct TestColumn {
    Real statistic;
    Real probability;
    bool valid = false;
    bool accepted = false;  // probability above the significance level
};

// The significance level of the decisions unless the user sets another.
constexpr long double DefaultSignificanceLevel = 0.05L;

struct TestOutcome {
    NoiseTest test;
    TestColumn column[2];
    long double level = DefaultSignificanceLevel;  // the significance level decided at
};

// Runs a test (left side, then right side; the drift test: Gaussian fits of
// both sides, then histograms of both sides) and records its results.
// The decisions are taken at the significance level (a fraction, 0.05 for 5 %).
TestOutcome runNoiseTest(NoiseTest test, NoiseStatistics& stats, NoiseTestResults& results,
                         long double level = DefaultSignificanceLevel);

// H0 is rejected when the probability of the statistic under H0 is at most
// the significance level, and accepted (not rejected) above it.
inline bool hypothesisAccepted(const Real& probability, long double level) { return probability.value() > level; }

// The texts of the result dialogs: a statistic with 2 decimals and a
// probability with 4, each cut to at most 6 characters.
std::string statisticText(long double v);
std::string probabilityText(long double p);

}  // namespace elvano::analysis
