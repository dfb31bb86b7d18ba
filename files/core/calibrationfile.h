// Calibration file ".kal": one point per line, the elution volume v in ml and
// lg Mp (decimal logarithm of the peak molar mass of a narrow standard), each
// as scientific real text of 23 characters; CR LF lines, no header, at most
// 5000 lines.
//
// Two layouts exist: the calibration values dialog writes one blank between
// the two fields, the calibration window writes them side by side (the blank
// sign position of the second field then separates them).  The reader takes,
// per line, a number, exactly one character and a number, so it reads both.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/core/fileerror.h"
#include "types/svxtypes.h"

namespace elvano::files {

constexpr std::size_t CalibrationCapacity = 5000;

struct CalibrationPoint {
    Real volume;  // elution volume v in ml
    Real lgMp;    // decimal logarithm of Mp in g/mol
};

enum class CalibrationLayout {
    Dialog,  // v, one blank, lg Mp
    Window,  // v directly followed by lg Mp
};

// Every point in file order.  Blank lines are passed over.  Throws FileError:
// Open; Format for a line that does not hold two numbers one character apart
// (the message names the line); Capacity for more than 5000 points.
std::vector<CalibrationPoint> readCalibrationFile(const std::string& path);

// Replaces the file with one line per point, in the given order.  In the
// window layout a negative lg Mp would lose its sign to the one-character
// read rule, so such a line gets the dialog's blank before its second field
// and reads back unchanged.  Throws FileError (Capacity above 5000 points,
// Write).
void writeCalibrationFile(const std::string& path, std::span<const CalibrationPoint> points, CalibrationLayout layout);

// One line of the file in the given layout, without its line end.
std::string calibrationLine(const CalibrationPoint& p, CalibrationLayout layout);

// lg Mp as the calibration files hold it: ln(Mp) / 2.302585 (this decimal
// divisor, not the exact ln 10, so 100000 g/mol gives slightly above 5).
// Throws std::domain_error for Mp <= 0, which has no logarithm.
long double lgMolarMass(long double mp);

// The points of the calibration values dialog: one per row whose volume is
// greater than 0, in row order; rows with volume 0 are skipped.  A filled row
// with a molar mass of 0 or below throws CalibrationRowError naming the row
// (1-based), since it has no logarithm.
class CalibrationRowError : public std::domain_error {
public:
    explicit CalibrationRowError(int row);
    int row() const noexcept { return row_; }

private:
    int row_;
};
std::vector<CalibrationPoint> calibrationPointsFromRows(std::span<const Real> volumes, std::span<const Real> masses);

}  // namespace elvano::files
