/*
 * Picks numbers from fixed line positions of a settings text. Each public reader loads the lines
 * once; concentrationFrom and detectorFrom then fill their structures through first and pair,
 * which fetch a line with lineOf, parse it as long double and narrow it with toReal. A missing or
 * malformed line throws from there, so a partly filled structure does not reach the caller.
 */
#include "files/core/settingsfile.h"

#include "files/core/textfile.h"

namespace elvano::files {

namespace {

const std::string& lineOf(const std::vector<std::string>& lines, std::size_t n, std::size_t needed,
                          const std::string& path)
{
    if (lines.size() < n)
        throw FileError(FileErrorKind::Format, path,
                        "the settings file has " + std::to_string(lines.size()) + " lines; line " + std::to_string(n) +
                            " is missing (at least " + std::to_string(needed) + " lines are needed)");
    return lines[n - 1];
}

Real toReal(long double v, std::size_t line, const std::string& path)
{
    Real r;
    if (!Real::tryFrom(v, &r))
        throw FileError(FileErrorKind::Format, path, "line " + std::to_string(line) + " holds a number out of range");
    return r;
}

Real first(const std::vector<std::string>& lines, std::size_t n, std::size_t needed, const std::string& path)
{
    long double v = 0;
    if (!readLeadingNumber(lineOf(lines, n, needed, path), v))
        throw FileError(FileErrorKind::Format, path, "line " + std::to_string(n) + " does not start with a number");
    return toReal(v, n, path);
}

// A null target skips storing and the range check, but its number must still parse.
void pair(const std::vector<std::string>& lines, std::size_t n, std::size_t needed, const std::string& path, Real* a,
          Real* b)
{
    long double x = 0, y = 0;
    if (!readNumberCharNumber(lineOf(lines, n, needed, path), x, y))
        throw FileError(FileErrorKind::Format, path,
                        "line " + std::to_string(n) + " does not hold two numbers separated by one character");
    if (a) *a = toReal(x, n, path);
    if (b) *b = toReal(y, n, path);
}

}  // namespace

namespace {

ConcentrationSettings concentrationFrom(const std::vector<std::string>& lines, const std::string& path)
{
    ConcentrationSettings s;
    s.flowRate = first(lines, 6, 9, path);
    s.loopVolume = first(lines, 7, 9, path);
    s.concentration = first(lines, 8, 9, path);
    pair(lines, 9, 9, path, nullptr, &s.detectorLag);
    return s;
}

DetectorSettings detectorFrom(const std::vector<std::string>& lines, const std::string& path)
{
    DetectorSettings s;
    pair(lines, 3, 12, path, nullptr, &s.G0);
    pair(lines, 4, 12, path, nullptr, &s.attenuation);
    pair(lines, 6, 12, path, nullptr, &s.refractiveIndex);
    pair(lines, 7, 12, path, nullptr, &s.dndc);
    pair(lines, 8, 12, path, nullptr, &s.A2);
    pair(lines, 11, 12, path, nullptr, &s.angle);
    pair(lines, 12, 12, path, nullptr, &s.sigmaL);
    return s;
}

}  // namespace

ConcentrationSettings readConcentrationSettings(const std::string& path)
{
    return concentrationFrom(readTextLines(path), path);
}

DetectorSettings readDetectorSettings(const std::string& path) { return detectorFrom(readTextLines(path), path); }

RunSettings readRunSettings(const std::string& path)
{
    const std::vector<std::string> lines = readTextLines(path);
    if (lines.size() < 12) lineOf(lines, lines.size() + 1, 12, path);  // throws
    RunSettings s;
    s.detector = detectorFrom(lines, path);
    s.conc = concentrationFrom(lines, path);
    return s;
}

}  // namespace elvano::files
