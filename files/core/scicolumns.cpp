/*
 * Formats and parses text made of number columns, and also single lines of such numbers. Writing
 * turns columns into rows: the values at one index are gathered in a row buffer, sciLine makes
 * text of them, and writeTextLines gets the finished lines in one call. Reading goes the other
 * way: each line is parsed as long double, narrowed to Real by toReals, and only then stored.
 */
#include "files/core/scicolumns.h"

#include <algorithm>

#include "files/core/peakfile.h"
#include "files/core/textfile.h"
#include "types/scitext.h"

namespace elvano::files {

std::string sciLine(std::span<const Real> values)
{
    std::string line;
    // 23 characters a value and one blank: three values reserve 72 and use 71.
    line.reserve(values.size() * 24);
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k > 0) line += ' ';
        line += svx::formatSci(values[k]);
    }
    return line;
}

void writeSciColumns(const std::string& path, std::span<const std::span<const Real>> columns)
{
    // The shortest column sets the line count: lengths 5, 3 and 4 give three lines. No columns
    // give 0, so columns[0] is not touched.
    std::size_t n = columns.empty() ? 0 : columns[0].size();
    for (const auto& c : columns) n = std::min(n, c.size());
    std::vector<std::string> lines;
    lines.reserve(n);
    std::vector<Real> row(columns.size());
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < columns.size(); ++k) row[k] = columns[k][i];
        lines.push_back(sciLine(row));
    }
    writeTextLines(path, lines);
}

void writeSciColumns(const std::string& path, std::initializer_list<std::span<const Real>> columns)
{
    writeSciColumns(path, std::span<const std::span<const Real>>(columns.begin(), columns.size()));
}

namespace {
// Stops at the first value that Real cannot hold, leaving out partly filled; both callers throw on
// false.
bool toReals(const long double* v, std::size_t n, Real* out)
{
    for (std::size_t k = 0; k < n; ++k)
        if (!Real::tryFrom(v[k], &out[k])) return false;
    return true;
}
}  // namespace

std::vector<std::vector<Real>> readSciColumns(const std::string& path, std::size_t columns, std::size_t maxLines)
{
    const std::vector<std::string> lines = readTextLines(path);
    std::vector<std::vector<Real>> out(columns);
    std::vector<long double> v(columns);
    std::vector<Real> r(columns);
    std::size_t count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isBlankLine(lines[i])) continue;
        // Tested before parsing, so one non-blank line too many gives Capacity even when it is
        // malformed.
        if (count == maxLines)
            throw FileError(FileErrorKind::Capacity, path,
                            "the file holds more than " + std::to_string(maxLines) + " lines");
        if (!readNumbersOneCharApart(lines[i], columns, v.data()) || !toReals(v.data(), columns, r.data()))
            throw FileError(FileErrorKind::Format, path,
                            "line " + std::to_string(i + 1) + " does not hold " + std::to_string(columns) + " numbers");
        // Reached only when the whole line was good, which keeps the columns equally long.
        for (std::size_t k = 0; k < columns; ++k) out[k].push_back(r[k]);
        ++count;
    }
    return out;
}

void writePeakLine(const std::string& path, std::span<const Real> values) { writeTextLines(path, {sciLine(values)}); }

std::vector<Real> readPeakLine(const std::string& path, std::size_t count)
{
    const std::vector<std::string> lines = readTextLines(path);
    std::vector<long double> v(count);
    std::vector<Real> r(count);
    // A blank first line is not passed over here, unlike in readSciColumns.
    if (lines.empty() || !readNumbersOneCharApart(lines[0], count, v.data()) || !toReals(v.data(), count, r.data()))
        throw FileError(FileErrorKind::Format, path,
                        "the first line does not hold " + std::to_string(count) + " numbers");
    return r;
}

}  // namespace elvano::files
