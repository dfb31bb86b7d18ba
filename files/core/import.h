// Import of measurements recorded by earlier acquisition software.
//
// A source is a text file with one sampling instant per line and three
// numbers per line: time in minutes, the concentration signal and the
// light-scattering signal, each signal in millivolts relative to an
// instrument offset.  Two layouts exist:
//   - ASCII: the three numbers separated by blanks;
//   - old SVX: every number followed by one separator character, lines in
//     blocks of three.
// The result is a raw-data file ".qzc" beside the source (same directory and
// name).  Each signal column is converted to volts as
//   volts = (millivolts + offset + 1000) * 0.001,
// where the column's offset is 0 when its first value is 0 or more and 2000
// when it is negative.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "resources/core/messageerror.h"
#include "types/svxtypes.h"

namespace elvano::files {

enum class ImportLayout { Ascii, OldSvx };

// Sampling instants one import converts at most (the output buffer).
constexpr std::size_t ImportCapacity = 3500;

// The three columns as read (signals in millivolts), each value stored as a
// Real as the measurement arrays hold it.
struct ImportSource {
    std::vector<Real> time, conc, lalls;
};

// A source that cannot be converted; message(offset) is the text for the
// user in the language of the offset.
class ImportError : public resources::MessageError {
public:
    enum class Kind {
        UnknownFormat,  // the source cannot be read as the layout
        TooLarge,       // more sampling instants than the output buffer holds
        SameFile,       // the source already is the ".qzc" it would become
        WriteFailed,    // the ".qzc" could not be written (nothing was left)
    };
    ImportError(Kind kind, std::string path, std::string detail, std::size_t lines = 0);
    // An unknown format found at a line of the source (1-based).
    static ImportError badLine(std::string path, std::string detail, std::size_t line);
    Kind kind() const noexcept { return kind_; }
    // The source line that could not be read (1-based), 0 when none.
    std::size_t line() const noexcept { return line_; }
    const std::string& path() const noexcept { return path_; }
    const std::string& detail() const noexcept { return detail_; }
    std::size_t lines() const noexcept { return lines_; }

private:
    ImportError(Kind kind, std::string path, std::string detail, std::size_t lines, std::size_t line);
    Kind kind_;
    std::string path_;
    std::string detail_;
    std::size_t lines_;
    std::size_t line_ = 0;
};

// Reads every sampling instant of a source.  Blank lines are passed over.
// Throws ImportError UnknownFormat (missing or unreadable file, an empty file,
// a line that does not hold three numbers in the layout, a number out of the
// range of a Real) or TooLarge (more than ImportCapacity lines).
ImportSource readImportSource(const std::string& path, ImportLayout layout);

// 0 when the first value of a column is 0 or more, 2000 when it is negative.
long double importColumnOffset(long double firstValue);
// (millivolts + offset + 1000) * 0.001.
long double importVolts(long double millivolts, long double offset);

// The raw-data records of a source (time, converted concentration, converted
// light scattering); throws ImportError UnknownFormat when a converted value
// is out of the range of a Real.
std::vector<SignalData> convertImport(const ImportSource& source);

// The source's directory and name with the extension ".qzc".
std::string importTargetPath(const std::string& source);

// The whole import: read, convert, write the ".qzc" (replacing an older one;
// written whole, so a failed write leaves no partial file and the old one
// intact).  Returns the path written.  Throws ImportError.
std::string importMeasurement(const std::string& source, ImportLayout layout);

// The message box of a failed import: text and caption in the language of the
// offset (0 English, 100 German); the icon is always the stop icon.
struct ImportMessage {
    std::string text;
    std::string caption;
};
ImportMessage importErrorMessage(const ImportError& error, int languageOffset);

}  // namespace elvano::files
