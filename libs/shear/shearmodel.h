// The double-reptation model behind BSW (see shear.h for the physics, the
// file formats and the defaults).  Plain numerical code in long double; the
// export rounds the results to Real.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "types/svxtypes.h"

namespace svx::shear {

// Exponent of the terminal time: tau(M) = tau_e (M / M_e)^3.4.
inline constexpr long double TimeExponent = 3.4L;
// Largest x of a distribution record accepted as ln M (M about 1E30 g/mol).
inline constexpr long double MaxLnM = 69.0L;
// The frequency grid: 121 points over six decades.
inline constexpr int GridPoints = 121;
inline constexpr long double GridStep = 0.05L;
inline constexpr long double DecadesBelowTerminal = 3.0L;
// The material file beside a distribution file.
inline constexpr std::string_view MaterialExtension = ".shr";

struct Material {
    long double gn0 = 2.0e5L;    // plateau modulus, Pa
    long double me = 13300.0L;   // entanglement molar mass, g/mol
    long double taue = 1.0e-4L;  // entanglement time, s
    int beta = 2;                // exponent of the mixing rule
};

// One component of the blend: its ln M and weight fraction.
struct Component {
    long double lnM = 0;
    long double w = 0;
};

// One Maxwell mode of G(t): weight (fraction of G_N0) and relaxation time.
struct Mode {
    long double g = 0;
    long double tau = 0;
};

struct Point {
    long double lgOmega = 0;
    long double storage = 0;  // G' / G_N0
    long double loss = 0;     // G'' / G_N0
};

// Weight fractions from distribution records (x = ln M, y per unit ln M) in
// any order: sorted by ln M, negative y as 0, each y times the ln M interval
// of its point, normalised to a sum of 1; components of zero weight are left
// out.  Throws LibError(SVX_ERR_FILE_READ) for no record, an x outside
// [0, MaxLnM], or no positive weight.
std::vector<Component> componentsFromRecords(const std::vector<MMD>& records);

// Merges the components into at most `count` bins of equal ln M width, each
// with the summed weight at the weight-averaged ln M.  Fewer components are
// returned unchanged.
std::vector<Component> condense(const std::vector<Component>& components, std::size_t count);

// The most components the modes are built from for a mixing exponent.
std::size_t componentLimit(int beta);

// tau(M) of the kernel for ln M.
long double relaxationTime(long double lnM, const Material& material);

// The Maxwell modes of the mixing rule for the components (not condensed
// here): one mode per beta-tuple of components, permutations of one tuple
// merged into one mode; ordered by falling tau.
std::vector<Mode> relaxationModes(const std::vector<Component>& components, const Material& material);

// sum g tau^2 / sum g tau.
long double terminalTime(const std::vector<Mode>& modes);

// G' / G_N0 and G'' / G_N0 at angular frequency 10^lgOmega.
Point moduliAt(const std::vector<Mode>& modes, long double lgOmega);

// lg omega of the first crossing of G' over G'' at or above `from` (linear
// interpolation between steps of GridStep); `from` itself when G' >= G''
// there already.
long double firstCrossover(const std::vector<Mode>& modes, long double from);

// The whole result: the grid of shear.h from the modes of the (condensed)
// components.
std::vector<Point> complexModuli(const std::vector<Component>& components, const Material& material);

// One point of BSW's result as it is stored: lg omega, lg (G' / G_N0) and
// lg (G'' / G_N0), each rounded to Real.
struct ReducedPoint {
    Real lgOmega, storage, loss;
};

// complexModuli() with the decimal logarithms of its moduli rounded to Real,
// bit for bit, and failing alike.  Most sums over the modes are taken in
// double with a bound on their distance from the long double ones; a point
// whose Real, or a decision of the grid, that bound does not settle is
// computed the long double way.
std::vector<ReducedPoint> reducedModuli(const std::vector<Component>& components, const Material& material);

// The material of the ".shr" file beside the distribution file, or the
// defaults when there is none.  Throws FileError / LibError as shear.h lists.
Material readMaterial(const std::string& distributionPath);

// Parses the lines of a material file (file names the file in messages).
Material parseMaterial(const std::vector<std::string>& lines, const std::string& file);

// BSW without the C boundary: reads the file and computes the result.
std::vector<Point> moduliOfFile(const std::string& path);
// The same as BSW stores it.
std::vector<ReducedPoint> reducedModuliOfFile(const std::string& path);

}  // namespace svx::shear
