/*
 * Converts calibration points between text lines, dialog rows and memory. Reading and writing
 * share the same capacity limit, and calibrationLine produces lines that the one-character
 * separator rule of the reader can split again. Dialog rows pass through lgMolarMass before they
 * become points.
 */
#include "files/core/calibrationfile.h"

#include <algorithm>
#include <cmath>

#include "files/core/textfile.h"
#include "types/scitext.h"

namespace elvano::files {

std::vector<CalibrationPoint> readCalibrationFile(const std::string& path)
{
    const std::vector<std::string> lines = readTextLines(path);
    std::vector<CalibrationPoint> points;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isBlankLine(lines[i])) continue;
        // Checked before the point is added: the 5000th is accepted, the next non-blank line
        // throws. Blank lines do not count.
        if (points.size() == CalibrationCapacity)
            throw FileError(FileErrorKind::Capacity, path,
                            "the calibration file holds more than " + std::to_string(CalibrationCapacity) + " points");
        long double v = 0, lg = 0;
        CalibrationPoint p;
        if (!readNumberCharNumber(lines[i], v, lg))
            throw FileError(FileErrorKind::Format, path,
                            "line " + std::to_string(i + 1) + " does not hold two numbers separated by one character");
        // A number may parse as long double and still not fit into Real.
        if (!Real::tryFrom(v, &p.volume) || !Real::tryFrom(lg, &p.lgMp))
            throw FileError(FileErrorKind::Format, path,
                            "line " + std::to_string(i + 1) + " holds a number out of range");
        points.push_back(p);
    }
    return points;
}

std::string calibrationLine(const CalibrationPoint& p, CalibrationLayout layout)
{
    const std::string second = svx::formatSci(p.lgMp);
    // For -0.5 the second text starts with '-', which the reader would consume as the separator
    // and return 0.5. The extra blank prevents that.
    const bool blank = layout == CalibrationLayout::Dialog || second[0] == '-';
    return svx::formatSci(p.volume) + (blank ? " " : "") + second;
}

void writeCalibrationFile(const std::string& path, std::span<const CalibrationPoint> points, CalibrationLayout layout)
{
    // Thrown before writeTextLines is called, so an existing file is not touched.
    if (points.size() > CalibrationCapacity)
        throw FileError(FileErrorKind::Capacity, path,
                        std::to_string(points.size()) + " points exceed the " + std::to_string(CalibrationCapacity) +
                            " lines a calibration file may hold");
    std::vector<std::string> lines;
    lines.reserve(points.size());
    for (const auto& p : points) lines.push_back(calibrationLine(p, layout));
    writeTextLines(path, lines);
}

long double lgMolarMass(long double mp)
{
    // The negated comparison also rejects NaN.
    if (!(mp > 0)) throw std::domain_error("a molar mass of 0 or below has no logarithm");
    return std::log(mp) / 2.302585L;
}

CalibrationRowError::CalibrationRowError(int row)
    : std::domain_error("row " + std::to_string(row) + ": the molar mass must be greater than 0"), row_(row)
{
}

std::vector<CalibrationPoint> calibrationPointsFromRows(std::span<const Real> volumes, std::span<const Real> masses)
{
    std::vector<CalibrationPoint> points;
    // Surplus entries of the longer span are ignored.
    const std::size_t n = std::min(volumes.size(), masses.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Negative and NaN volumes are skipped like 0, and the mass of such a row is never
        // checked.
        if (!(volumes[i].value() > 0)) continue;
        if (!(masses[i].value() > 0)) throw CalibrationRowError(int(i + 1));
        points.push_back({volumes[i], Real(lgMolarMass(masses[i].value()))});
    }
    return points;
}

}  // namespace elvano::files
