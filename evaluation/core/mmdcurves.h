// Stored molar mass distributions as the distribution windows show them.
//
// A ".qzm" file holds MMD records (x = |ln M|, y = distribution per unit
// ln M) in the order of increasing elution volume, that is decreasing molar
// mass.  The windows turn it into points over the decimal logarithm of M in
// increasing order: the last record and record 1 are left out, ln M becomes
// lg M (divided by 2.302585) and the distribution is taken per unit lg M
// (multiplied by 2.302585).  The abscissae are then moved up by one place,
// so that each distribution value - formed from the molar mass step to its
// neighbour at the next smaller volume - stands at that neighbour's lg M.
// A file of c records gives c - 3 points.
//
// The distribution window normalises the curve to unit area; the graphics
// editor overlays up to ten curves as stored.  Both scale their charts from
// the points as given here.  Nothing in this file touches a widget.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/core/messageerror.h"
#include "types/svxtypes.h"

namespace elvano::evaluation {

// ln 10 as the program writes it.
constexpr long double LnTen = 2.302585L;

// A window reads a distribution file through a buffer of this many records.
constexpr std::size_t MmdRecordCapacity = 1000;
// Fewer records leave no point once the first and last are dropped and the
// abscissae are shifted.
constexpr std::size_t MmdMinimumRecords = 4;
// Points each window needs: the distribution window integrates over all
// points but the last (at least two), the graphics editor scales from the
// second point of each file.
constexpr int DistributionMinimumPoints = 3;
constexpr int EditorMinimumPoints = 2;

// The graphics editor shows at most ten files.
constexpr int EditorFileCapacity = 10;
// Distribution values of this size and more are not drawn by the editor.
constexpr long double EditorValueLimit = 5.0L;

// Why a distribution cannot be shown, in both languages of the program.
class MmdError : public resources::MessageError {
public:
    using resources::MessageError::MessageError;
    std::string english() const { return message(0); }
    std::string german() const { return message(100); }
    // 0 English, 100 German.
    std::string text(int languageOffset) const { return message(languageOffset); }
};

// Converts the records of a distribution file (in file order) into points:
// x and y point to element 1 of arrays with room for records.size() values.
// Returns the point count: c - 3 for c >= 4 records, else the number of
// converted points (c - 2, never below 0).  Throws RealRangeError when a
// converted value does not fit a Real.
int convertMmdRecords(std::span<const MMD> records, Real* x, Real* y);

// Reads and converts one file for a window.  x and y point to element 1 of
// arrays of at least MmdRecordCapacity values.  Throws MmdError when the file
// cannot be opened or read, holds fewer than 4 or more than 1000 records, or
// holds values that are no distribution over lg M.
int readMmdCurve(const std::string& path, Real* x, Real* y);

// Lowers a smallest value to a multiple of 0.005 in five passes: pass i
// (1..5) takes t := Trunc(Ymin * 1000 - (i - 1)) and, when t is divisible by
// 5, sets Ymin := t / 1000; each pass starts from the Ymin the previous one
// left.
Real lowerToFiveThousandths(Real ymin);

// The scaling of a distribution chart.  Values are drawn multiplied by 1000
// and shifted by the origin and Ymin.
struct MmdScaling {
    int xOrigin = 0;
    int xRange = 0;
    Real yMin{};
    Real yMax{};
    long ySpan = 0;  // Round(Int(Ymax * 1000) - Ymin * 1000)

    static constexpr long double XIncrement = 2.5L;
    // The chart's construction ranges: y from Trunc(Ymin * 1000) (also the
    // label offset), y to Round((Ymax - Ymin) * 1000), y increment 20, or
    // 250 when (Ymax - Ymin) * 1000 is above 300.
    long yFrom() const;
    long yTo() const;
    long double yIncrement() const;
    // A point of a curve in chart coordinates.
    long double chartX(long double x) const { return x - xOrigin; }
    long double chartY(long double y) const;
};

long ySpanOf(Real yMin, Real yMax);

// The distribution window's scaling of n points (1-based x and y given by
// element 1): x origin Trunc(X[2]), x range Trunc(X[n] - x origin), Ymin and
// Ymax over Y[2..n] with Ymin lowered to a multiple of 0.005.
MmdScaling distributionScaling(const Real* x, const Real* y, int n);

// One stored distribution for the distribution window: the points over lg M
// normalised to unit area over X[1]..X[n - 1] with INTEGRATION.
struct DistributionCurve {
    Mess X{};
    Mess Y{};
    int n = 0;
    Real area{};  // the integral the values were divided by
    MmdScaling scaling;
};

// Reads, converts, normalises and scales a file.  Throws MmdError.
std::unique_ptr<DistributionCurve> loadDistribution(const std::string& path);

// The averages of a distribution w(lg M) given by points (x = lg M, in any
// order of x, from element 0): with the weight fraction w d lgM of each
// trapezoid between neighbours (negative w counted as 0), Mn = 1 / sum(w/M),
// Mw = sum(w M), Mz = sum(w M^2) / sum(w M), each over the total weight; Mp
// is the molar mass of the highest point.  Nothing without weight.
struct DistributionAverages {
    long double Mn = 0, Mw = 0, Mz = 0, Mp = 0;
};
std::optional<DistributionAverages> distributionAverages(const Real* x, const Real* y, int n);
// The cumulative weight fraction at each point, in the order of rising lg M
// (0 at the lowest, 1 at the highest); the result is in the points' order.
std::vector<long double> cumulativeWeight(const Real* x, const Real* y, int n);

// The curves of the graphics editor, as stored (no normalisation).
using EditorArray = svx::Array<Real, 1, static_cast<int>(MmdRecordCapacity)>;
struct EditorCurves {
    std::array<EditorArray, EditorFileCapacity> X{};
    std::array<EditorArray, EditorFileCapacity> Y{};
    std::array<int, EditorFileCapacity> n{};
    int k = 0;                                          // curves held
    std::array<std::string, EditorFileCapacity> paths;  // the files shown
    EdArray legend{};                                   // name and extension of each file
    MmdScaling scaling;
};

// A file the editor could not show, with the reason.
struct EditorFailure {
    std::string path;
    MmdError error;
};

struct EditorLoad {
    std::unique_ptr<EditorCurves> curves;  // null when no file could be read
    std::vector<EditorFailure> failures;
};

// Reads the files in the order given (at most ten); a file that cannot be
// read is reported in failures and the others are kept, in their order.
EditorLoad loadEditorCurves(const std::vector<std::string>& paths);

// The editor's scaling over all k curves: Ymin and Ymax over the points
// 2..n_h - 1 of each file starting from Y(1, 2); integer bounds of lg M over
// the points 2..n_h of each file starting from Trunc(X(1, 2)).
MmdScaling editorScaling(const EditorCurves& c);

// The legend text of a file: its name and extension without the directory,
// cut to the 128 characters of a legend entry.
std::string legendName(const std::string& path);

// Whether the editor draws a distribution value.
inline bool editorDraws(long double y) { return y < EditorValueLimit; }

// The status-strip readout of the editor: "X: " x (width 3, 2 decimals)
// "  Y: " y (width 4, 2 decimals), cut to 20 characters.
std::string editorReadout(long double x, long double y);

}  // namespace elvano::evaluation
