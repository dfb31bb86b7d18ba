// The data side of the complex-moduli window: the chart ranges made from the
// result of BSW, the zoom selection on (F, G1), the merge of edited storage
// moduli and the three-column export.  No GUI.
#pragma once

#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace elvano::extrapolation {

// Texts of the chart.  The caption buffers start with the first three; the
// chart shows the last three until the Caption command hands it the buffers.
inline constexpr const char* ModuliTitle = "complex Moduli";
inline constexpr const char* ModuliXCaption = "Freq 1/s";
inline constexpr const char* ModuliYCaption = "log G`/G0, log G\"/G0";
inline constexpr const char* ModuliXAxisText = "Freq [1/s]";
inline constexpr const char* ModuliYAxisText = "log G`/G0,log G\"/G0";

// Ranges of the chart for the n >= 1 points of F (ascending) and G1.
struct ModuliLayout {
    Integer xOffset = 0;  // Trunc(F[1])
    Real yBase;           // |G1[1]|
    Real ySpan;           // |G1[n] - y base|
    // The construction ranges, also the label offsets and the print ranges.
    Real xFrom, xTo, yFrom, yTo;
    Real xIncrement;  // 2.5
    Real yIncrement;  // 20, or 250 when y span - y base is above 300
    // The scaling of every resize: 0..6 and 0..y span, increments 1.
    Real scaleXTo, scaleYTo, scaleIncrement;
};
// f and g1 point to element 1.  Throws svx::CapacityError for n outside
// 1..5000.
ModuliLayout moduliLayout(const Real* f, const Real* g1, Integer n);

// The chart point of (F[i], G[i]): (F[i] - x offset, G[i] + y base).
inline long double chartX(const ModuliLayout& l, Real f) { return f.value() - l.xOffset; }
inline long double chartY(const ModuliLayout& l, Real g) { return g.value() + l.yBase.value(); }

// The pairs (F[i], G1[i]) with x1 <= F[i] <= x2 (x1 and x2 exchanged when
// x1 > x2), in index order.  Refused (accepted false) when fewer than 10
// pairs are selected or when G1[1] and the selected G1 values span no more
// than 1.0.
struct ZoomSelection {
    std::vector<Real> x, y;
    bool accepted = false;
};
ZoomSelection selectZoomPoints(const Real* f, const Real* g1, Integer n, long double x1, long double x2);

// The merge of edited data: for every point i and every line j (in order, so
// a later line wins), G1[i] := ordinate[j] when abscissa[j] equals F[i]
// exactly.  Returns the number of points changed.
int mergeEditedStorage(const Real* f, Real* g1, Integer n, const std::vector<Real>& abscissa,
                       const std::vector<Real>& ordinate);

// The lines of the "~tmp.tmp" file: abscissae and ordinates.  Throws
// files::FileError: Open when there is no file, Format for a line that
// is not two numbers, Capacity beyond 5000 lines.
struct EditedData {
    std::vector<Real> abscissa, ordinate;
};
EditedData readEditedData(const std::string& path);

// The export: n lines of F[i], G1[i] and G2[i], each as 23-character
// scientific real text separated by one blank, CR LF.  The file is replaced
// only once it is complete.  Throws files::FileError.
void writeModuliExport(const std::string& path, const Real* f, const Real* g1, const Real* g2, Integer n);

}  // namespace elvano::extrapolation
