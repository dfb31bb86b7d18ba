// Import of text exports of chromatography data systems, beside the import
// of the earlier acquisition software (import.h), which stays as it is.
//
// Two kinds of source are read:
//   - the ".arw" export: a row of quoted field names, a row of the quoted
//     values (sample name, vial, date acquired, injection volume, ...), then
//     one time/value row per sampling instant, tab-separated;
//   - delimited text: any number of leading lines (free text, "key: value"
//     or "key;value" lines, "[Section]" headings) before the first run of
//     rows that hold only numbers, all with the same number of columns.
//     Fields are separated by tabs, semicolons, commas or blanks; the
//     decimal separator is a point or a comma (never a comma together with
//     comma-separated fields).  The column names come from the last leading
//     line when it has one field per column.
// Line ends may be CR LF, LF or CR alone; a UTF-8 byte order mark is passed
// over; a line that is not UTF-8 is read as Latin-1.  Once the numbers have
// started every further line must be a row of the same kind (blank lines
// are passed over, a "[Section]" line ends the rows); anything else is
// refused with the line named, and nothing is written.
//
// A table becomes the records of a raw-data file ".qzc" through a column
// mapping (time column in min or s, one or two detector columns in V, mV, uV
// or detector units, which are taken as they are).  Two tables of one
// injection, each with one detector, are merged onto the time grid of the
// concentration table.  The header fields are kept as the sample's metadata
// in a companion text file beside the ".qzc" (extension ".hdr", one
// "name<TAB>value" line per field, UTF-8).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "resources/core/messageerror.h"
#include "types/svxtypes.h"

namespace elvano::files {

// The companion of the imported header fields.
inline constexpr const char* ImportHeaderExtension = ".hdr";

// A source that cannot be imported.  line() is the 1-based line of the
// source the refusal is about (0 when it is about the whole file);
// detail() says what was found and what was expected, in English.
// what() is "path: line N: detail" in English, message(offset) the same in
// the language of the offset.
class InstrumentImportError : public resources::MessageError {
public:
    enum class Kind { Unreadable, Format, Mapping, Capacity, Write };
    InstrumentImportError(Kind kind, std::string path, std::size_t line, std::string detail, std::string german = {});
    Kind kind() const noexcept { return kind_; }
    const std::string& path() const noexcept { return path_; }
    std::size_t line() const noexcept { return line_; }
    const std::string& detail() const noexcept { return detail_.english; }
    // The detail in the language of the offset (0 English, 100 German); the
    // English one where there is no German text (a system's own message).
    const std::string& detail(int languageOffset) const noexcept { return detail_.text(languageOffset); }

private:
    Kind kind_;
    std::string path_;
    std::size_t line_;
    resources::MessageArg detail_;
};

// The text of a refusal for a message box, in the language of the offset
// (0 English, 100 German): what failed, the line, and that nothing was
// written.
std::string instrumentImportMessage(const InstrumentImportError& error, int languageOffset);
// One line for a list of refusals: "PATH: line N: detail" in the language.
std::string instrumentImportLine(const InstrumentImportError& error, int languageOffset);

enum class TextLayout { Arw, Delimited };

struct InstrumentTable {
    std::string path;
    TextLayout layout = TextLayout::Delimited;
    char delimiter = '\t';  // ' ' stands for runs of blanks
    bool decimalComma = false;
    // Header fields in file order; a field under a "[Section]" heading is
    // named "Section/field".
    std::vector<std::pair<std::string, std::string>> metadata;
    // The lines before the numbers, as read.
    std::vector<std::string> leadingLines;
    // One name per column ("column 1", ... where the header names none).
    std::vector<std::string> columnNames;
    // columns[c][i]: the value of column c in row i.
    std::vector<std::vector<long double>> columns;
    // The source line of each row (1-based).
    std::vector<std::size_t> rowLines;

    std::size_t rows() const { return rowLines.size(); }
    // The value of a header field (name compared without regard to case,
    // with or without its section), or nothing.
    std::optional<std::string> field(const std::string& name) const;
};

// Reads a source (throws InstrumentImportError Unreadable, Format, Capacity).
// At most MaxTableRows rows are taken.
constexpr std::size_t MaxTableRows = 100000;
InstrumentTable readInstrumentTable(const std::string& path);
// The same from text already in memory (path only names it in messages).
InstrumentTable parseInstrumentTable(const std::string& text, const std::string& path);

// The first lines of a source as read (line ends of any kind), for a preview.
std::vector<std::string> firstLines(const std::string& path, std::size_t count);

// Run parameters the header names.
struct HeaderParameters {
    std::optional<long double> injectionVolume;  // ul
    std::optional<long double> flowRate;         // ml/min
    std::optional<long double> concentration;    // mg/ml
    std::optional<std::string> sampleName;
    std::optional<std::string> date;
    std::vector<std::string> detectors;  // detector or channel names
    std::vector<std::string> units;      // signal units the header names
};
HeaderParameters headerParameters(const InstrumentTable& table);

enum class TimeUnit { Minutes, Seconds };
enum class SignalUnit { Volts, Millivolts, Microvolts, DetectorUnits };

// Parses "min"/"s" and "V"/"mV"/"uV"/"µV"/"units" (as the command line and
// the settings hold them); nothing for anything else.
std::optional<TimeUnit> parseTimeUnit(const std::string& text);
std::optional<SignalUnit> parseSignalUnit(const std::string& text);
const char* unitName(TimeUnit unit);
const char* unitName(SignalUnit unit);

// Which columns (0-based) are time and detectors.  lalls < 0: no
// light-scattering column (its signal is written as 0).
struct ColumnMapping {
    int time = 0;
    int conc = 1;
    int lalls = -1;
    TimeUnit timeUnit = TimeUnit::Minutes;
    SignalUnit concUnit = SignalUnit::DetectorUnits;
    SignalUnit lallsUnit = SignalUnit::DetectorUnits;
};

// The mapping a table suggests: the first column whose name says time (else
// column 1) in s when its name or unit says so, the next columns as the
// detectors; units from the column names ("Signal (mV)").
ColumnMapping suggestedMapping(const InstrumentTable& table);

// Choices of columns and units given on a command line, laid over the
// mapping a table suggests.  Columns are counted from 1 there.
struct MappingOverrides {
    std::optional<int> time, conc, lalls;  // 0-based; lalls -1: none
    std::optional<TimeUnit> timeUnit;
    std::optional<SignalUnit> concUnit, lallsUnit;

    // Takes "--time-column N", "--conc-column N", "--lalls-column N|none",
    // "--time-unit min|s", "--conc-unit U", "--lalls-unit U".  Returns false
    // for another option; throws std::invalid_argument for a bad value.
    bool parse(const std::string& option, const std::string& value);
    ColumnMapping over(ColumnMapping suggested) const;
    bool any() const { return time || conc || lalls || timeUnit || concUnit || lallsUnit; }
};
// The text of the options for a usage message.
extern const char* const MappingOptionsUsage;

// The raw-data records (time in min, signals in V, each rounded to a Real).
// Throws InstrumentImportError Mapping (a column that does not exist, a
// column used twice), Format (a time that does not increase, a value out of
// the range of a Real; the line named) or Capacity (more than MessCapacity
// rows).
std::vector<SignalData> rawRecords(const InstrumentTable& table, const ColumnMapping& mapping);

// Two single-detector runs of one injection on the concentration run's time
// grid: the light-scattering trace is moved later by offsetMinutes (its value
// at time t is placed at t + offsetMinutes) and interpolated linearly onto
// the grid; grid points outside the moved trace are left out.  The mappings'
// conc columns are used; their lalls columns are ignored.  Throws as
// rawRecords, and Format when fewer than three grid points remain.
std::vector<SignalData> mergeDetectorRuns(const InstrumentTable& conc, const ColumnMapping& concMapping,
                                          const InstrumentTable& lalls, const ColumnMapping& lallsMapping,
                                          long double offsetMinutes);

// The header fields of a merged run: the concentration run's, the
// light-scattering run's under "light scattering/", the two sources and the
// offset.
std::vector<std::pair<std::string, std::string>> mergedMetadata(const InstrumentTable& conc,
                                                                const InstrumentTable& lalls,
                                                                long double offsetMinutes);

// Writes the records as a ".qzc" and the header fields as its ".hdr"
// companion (only when there are any).  Both are written whole; when the
// ".qzc" cannot be written a new ".hdr" is taken back.  Throws
// InstrumentImportError Write.
void writeImportedRun(const std::string& target, const std::vector<SignalData>& records,
                      const std::vector<std::pair<std::string, std::string>>& metadata);

// The header fields of an imported run (empty when it has no ".hdr").
std::vector<std::pair<std::string, std::string>> readImportedHeader(const std::string& rawDataFile);

// Whether the path names a source of this import (".arw", ".csv", ".txt",
// ".tsv", ".asc", letter case ignored).
bool isInstrumentSource(const std::string& path);

// Read, map and write beside the source (or to target when not empty).
// Returns the path written.
std::string importInstrumentRun(const std::string& source, const ColumnMapping& mapping,
                                const std::string& target = {});

}  // namespace elvano::files
