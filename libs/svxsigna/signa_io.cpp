/*
 * Connects the evaluation code to the shared measurement file readers and writers, and adds the
 * library's own limits and argument checks. Records travel as whole vectors: a reader returns the
 * complete file, and a record writer checks the size before it passes the vector on. Calibration
 * points are split into two parallel columns, and a settings file is reduced to the seven numbers
 * a light-scattering run needs. Nothing is kept between calls.
 */
#include "libs/svxsigna/signa_io.h"

#include "files/core/calibrationfile.h"
#include "files/core/evfile.h"
#include "files/core/family.h"
#include "files/core/lallsfile.h"
#include "files/core/peakfile.h"
#include "files/core/textfile.h"
#include "files/core/tracefile.h"
#include "types/svxstatus.h"

namespace svx::signa {

namespace {

void requireStagedRecords(const std::string& path, std::size_t count)
{
    // Uses the same limit as the readers: 1000 records pass and 1001 are refused before the writer
    // is called, so no file is produced that readEvFile or readLallsFile would reject for its
    // size.
    if (count > static_cast<std::size_t>(kRecordBuffer)) {
        throw LibError(SVX_ERR_CAPACITY, path + ": " + std::to_string(count) + " records exceed the " +
                                             std::to_string(kRecordBuffer) + " records of the file buffer");
    }
}

}  // namespace

std::string sibling(const std::string& path, const char* extension)
{
    return elvano::files::companionPath(path, extension);
}

std::string fileArgument(const char* name, const char* role)
{
    if (name == nullptr || *name == '\0') {
        throw LibError(SVX_ERR_ARGUMENT, std::string("the name of the ") + role + " is missing");
    }
    return name;
}

std::vector<EV> readEvFile(const std::string& path)
{
    return elvano::files::readEvFile(path, static_cast<std::size_t>(kRecordBuffer));
}

std::vector<Lalls> readLallsFile(const std::string& path)
{
    return elvano::files::readLallsFile(path, static_cast<std::size_t>(kRecordBuffer));
}

void writeEvFile(const std::string& path, const std::vector<EV>& records)
{
    requireStagedRecords(path, records.size());
    elvano::files::writeEvFile(path, std::span<const EV>(records));
}

void writeLallsFile(const std::string& path, const std::vector<Lalls>& records)
{
    requireStagedRecords(path, records.size());
    elvano::files::writeLallsFile(path, std::span<const Lalls>(records));
}

void writeSignalFile(const std::string& path, const std::vector<SignalData>& records)
{
    requireStagedRecords(path, records.size());
    elvano::files::writeDesmearTrace(path, std::span<const SignalData>(records));
}

void writeLineFile(const std::string& path, Real slope, Real intercept)
{
    elvano::files::writePeakLine(path, {slope, intercept});
}

CalibrationPoints readCalibration(const std::string& path)
{
    const std::vector<elvano::files::CalibrationPoint> points = elvano::files::readCalibrationFile(path);
    CalibrationPoints out;
    out.volume.reserve(points.size());
    out.lgMass.reserve(points.size());
    // Both columns grow together, so the same index in volume and lgMass belongs to one
    // calibration point.
    for (const elvano::files::CalibrationPoint& p : points) {
        out.volume.push_back(p.volume);
        out.lgMass.push_back(p.lgMp);
    }
    return out;
}

DetectorSettings readDetectorSettings(const std::string& path)
{
    // The text is read from the resolved path, while the errors raised below name the path that
    // was asked for.
    const std::string actual = elvano::files::resolveExisting(path);
    const std::vector<std::string> lines = elvano::files::readTextLines(actual);
    // The second number of each line that carries a setting.
    auto second = [&](std::size_t line) -> Real {
        // Line numbers count from 1, so second(3) reads lines[2]. A file of 11 lines passes the
        // first six settings and fails at second(12), with both numbers in the message.
        if (lines.size() < line) {
            throw elvano::files::FileError(elvano::files::FileErrorKind::Format, path,
                                           "the settings file has " + std::to_string(lines.size()) + " lines; line " +
                                               std::to_string(line) + " is missing");
        }
        long double first = 0, value = 0;
        // Both numbers must parse, although the first one is then dropped.
        if (!elvano::files::readNumberCharNumber(lines[line - 1], first, value)) {
            throw elvano::files::FileError(elvano::files::FileErrorKind::Format, path,
                                           "line " + std::to_string(line) + " does not hold two numbers");
        }
        return value;
    };
    DetectorSettings s;
    // Settings are fetched in rising line order, so the error names the first line that is missing
    // or unreadable.
    s.g0 = second(3);
    s.att = second(4);
    s.refIndex = second(6);
    s.dndc = second(7);
    s.a2 = second(8);
    s.angle = second(11);
    s.sigmaL = second(12);
    return s;
}

}  // namespace svx::signa
