// The computations behind the curve commands of the data windows, free of
// any window: FFT smoothing and the Gaussian fit of a curve, the temporary
// file through which a zoom window hands its smoothed points back, the merge
// of those points by abscissa, and the selection and scaling of a zoom
// window.  Curves are 1-based arrays reached through a pointer to element 1
// (a PMess); counts are at most the capacity of a Mess.
#pragma once

#include <QByteArray>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/core/messageerror.h"
#include "types/svxtypes.h"

namespace elvano::chart {

// A failure of a curve command; message(offset) is the text shown to the
// user, what() its English.
class CurveEditError : public resources::MessageError {
public:
    using resources::MessageError::MessageError;
};

// Smoothes y[1..n] in place with SMOOFT, the grade being the smoothing
// window in points.  The library works on a copy, so elements beyond n of
// the caller's array are never touched and a refused call leaves y as it
// was.  Throws CurveEditError.
void smoothCurve(Real* y, Integer n, int grade);

struct GaussianResult {
    std::vector<Real> x, y;  // the fitted curve, index 0 = point 1
    Real median, width, area;
};
// GAUSSIAN_FIT on copies of x[1..n] and y[1..n].  Throws CurveEditError.
GaussianResult fitGaussian(const Real* x, const Real* y, Integer n);

// ---- the temporary file of the zoom window

// "~tmp.tmp" in the working directory of the program.
std::string editedDataPath();

// What a zoom window wrote: the bytes of the file identify it, so that a
// window only takes a file its own zoom window wrote.
using EditedDataStamp = QByteArray;

// Writes one line "X[i] Y[i]" in scientific real text per point, with CR LF,
// the whole file at once (a temporary file renamed over the old one).
// Returns the stamp of what was written.  Throws files::FileError.
EditedDataStamp writeEditedData(const std::string& path, const Real* x, const Real* y, Integer n);

struct EditedData {
    std::vector<Real> x, y;  // abscissa and ordinate of every line
};
struct EditedFile {
    bool exists = false;    // the file could be opened
    EditedDataStamp stamp;  // of its bytes (empty when it does not exist)
};
// Looks at the file: whether it exists and the stamp of its content.
// Throws files::FileError when it exists but cannot be read.
EditedFile inspectEditedData(const std::string& path);
// Reads every line of the file: an abscissa, one separator character and an
// ordinate; at most a Mess of lines.  Throws files::FileError.
EditedData readEditedData(const std::string& path);

// For every point i and every line j in file order: when the line's abscissa
// equals x[i] exactly, y[i] := the line's ordinate (so a later line with the
// same abscissa wins, and every point with that abscissa takes it).  Returns
// the number of points that took a value.
int mergeByAbscissa(const Real* x, Real* y, Integer n, const EditedData& data);

// ---- the zoom window

// The points of a curve with x1 <= X[i] <= x2 (x1 and x2 in either order),
// in index order, and the least and greatest ordinate among Y[1] and the
// selected ones.
struct ZoomSelection {
    std::vector<Real> x, y;
    Real minimum, maximum;
};
ZoomSelection selectForZoom(const Real* x, const Real* y, Integer n, long double x1, long double x2);
// At least 10 points whose ordinates span more than 1 / spanFactor
// (|min * spanFactor - max * spanFactor| > 1; the signal windows use 1000,
// the span in volts then being above 1 mV).
bool zoomSelectionAccepted(const ZoomSelection& s, long double spanFactor = 1000.0L);

// The chart of a zoom window over its points.
struct ZoomScaling {
    Real xOrigin;   // X[1]
    Real xExtent;   // X[n] - X[1]
    Real yMinimum;  // least and greatest of Y[1..n]
    Real yMaximum;
    Real xStep;       // X extent / 5, at least 1.5
    Real yStep;       // (max * 10000 - min * 10000) / 50, raised to 2 when its integer part is below 2
    Real yFrom;       // Trunc(min * 1000)
    Real ySpan;       // Trunc(max * 1000 - min * 1000)
    Real yIncrement;  // Int(y step)
};
ZoomScaling zoomScaling(const Real* x, const Real* y, Integer n);

// The status-strip text of a zoom window at chart values (x already with the
// x origin added): "X: " x (width 3, 2 decimals) "  Y: " y (width 4, 2
// decimals), cut to 20 characters.
std::string zoomReadout(long double x, long double y);

}  // namespace elvano::chart
