/*
 * Turns a three-column text recording into a raw-data file beside it. importMeasurement drives the
 * steps: it compares source and target, readImportSource parses the lines into three columns of
 * equal length, convertImport turns millivolts into volts, and the records are written last, so a
 * source that can't be converted leaves an existing target as it was. Failures leave as
 * ImportError, whose user message is chosen at construction from the kind, the line and the count
 * of lines.
 */
#include "files/core/import.h"

#include <sys/stat.h>

#include "files/core/family.h"
#include "files/core/rawdatafile.h"
#include "files/core/textfile.h"
#include "types/scitext.h"

namespace elvano::files {

namespace {

// The message of an import failure for the user.
resources::Message importMessage(ImportError::Kind kind, const std::string& path, const std::string& detail,
                                 std::size_t lines, std::size_t line)
{
    using resources::Msg;
    // path and detail reach the user only with WriteFailed; the other kinds show fixed text with
    // numbers at most.
    switch (kind) {
    case ImportError::Kind::UnknownFormat:
        // Say what the import expects, and where the file departs from it.
        if (line > 0) return {Msg::ImportUnknownFormatAtLine, {std::to_string(line)}};
        return {Msg::ImportUnknownFormat, {}};
    case ImportError::Kind::TooLarge:
        // lines is 0 when the file was too large to be counted.
        if (lines > 0) return {Msg::ImportTooLargeCounted, {std::to_string(lines), std::to_string(ImportCapacity)}};
        return {Msg::ImportTooLarge, {std::to_string(ImportCapacity)}};
    case ImportError::Kind::SameFile: return {Msg::ImportSameFile, {}};
    case ImportError::Kind::WriteFailed: return {Msg::ImportWriteFailed, {path, detail}};
    }
    return {};
}

}  // namespace

ImportError::ImportError(Kind kind, std::string path, std::string detail, std::size_t lines)
    : ImportError(kind, std::move(path), std::move(detail), lines, 0)
{
}

// The message is chosen in the base initialiser, before path and detail are moved into the
// members.
ImportError::ImportError(Kind kind, std::string path, std::string detail, std::size_t lines, std::size_t line)
    : resources::MessageError(importMessage(kind, path, detail, lines, line)),
      kind_(kind),
      path_(std::move(path)),
      detail_(std::move(detail)),
      lines_(lines),
      line_(line)
{
}

ImportError ImportError::badLine(std::string path, std::string detail, std::size_t line)
{
    return ImportError(Kind::UnknownFormat, std::move(path), std::move(detail), 0, line);
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Three numbers separated by blanks; whatever follows the third blank-ended
// number is ignored.
bool readAsciiLine(std::string_view line, long double* v)
{
    std::size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        if (!svx::readNumber(line, pos, v[k])) return false;
        // A number has to end at a blank or at the end of the line: 1 2 3 x passes, 1 2 3x does
        // not.
        if (pos < line.size() && !isBlank(line[pos])) return false;
    }
    return true;
}

[[noreturn]] void unknown(const std::string& path, const std::string& detail)
{
    throw ImportError(ImportError::Kind::UnknownFormat, path, detail);
}

}  // namespace

ImportSource readImportSource(const std::string& path, ImportLayout layout)
{
    std::vector<std::string> lines;
    try {
        lines = readTextLines(path);
    } catch (const FileError& e) {
        // A text of many megabytes holds far more lines than one import takes.
        if (e.kind() == FileErrorKind::Capacity)
            throw ImportError(ImportError::Kind::TooLarge, path, "the file is too large to be a measurement");
        // A missing or unreadable file is reported as an unknown format too, with the reader's own
        // reason as detail.
        unknown(path, e.detail());
    }
    ImportSource src;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isBlankLine(lines[i])) continue;
        long double v[3];
        const bool ok =
            layout == ImportLayout::Ascii ? readAsciiLine(lines[i], v) : readNumbersOneCharApart(lines[i], 3, v);
        if (!ok)
            throw ImportError::badLine(path, "line " + std::to_string(i + 1) + " does not hold three numbers", i + 1);
        // Reached with a good line in hand, so 3500 lines pass and the next one fails. The rest
        // are counted without being parsed: with 3 non-blank lines from here on, total is 3503.
        if (src.time.size() == ImportCapacity) {
            std::size_t total = src.time.size();
            for (std::size_t j = i; j < lines.size(); ++j)
                if (!isBlankLine(lines[j])) ++total;
            throw ImportError(ImportError::Kind::TooLarge, path,
                              "the file holds " + std::to_string(total) + " measurement lines; at most " +
                                  std::to_string(ImportCapacity) + " can be converted",
                              total);
        }
        // The three values are converted before the first push_back, so the columns keep the same
        // length.
        Real r[3];
        for (int k = 0; k < 3; ++k)
            if (!Real::tryFrom(v[k], &r[k]))
                throw ImportError::badLine(path, "line " + std::to_string(i + 1) + " holds a number out of range",
                                           i + 1);
        src.time.push_back(r[0]);
        src.conc.push_back(r[1]);
        src.lalls.push_back(r[2]);
    }
    if (src.time.empty()) unknown(path, "the file holds no measurement lines");
    return src;
}

// The first value decides for the whole column. A column starting at -500 gets 2000, and -500
// becomes (-500 + 2000 + 1000) * 0.001 = 2.5 V; one starting at 250 gets 0 and gives 1.25 V.
long double importColumnOffset(long double firstValue) { return firstValue < 0 ? 2000.0L : 0.0L; }

long double importVolts(long double millivolts, long double offset) { return (millivolts + offset + 1000.0L) * 0.001L; }

std::vector<SignalData> convertImport(const ImportSource& source)
{
    std::vector<SignalData> out;
    // front() below needs at least one value.
    if (source.time.empty()) return out;
    const long double offC = importColumnOffset(source.conc.front());
    const long double offL = importColumnOffset(source.lalls.front());
    out.reserve(source.time.size());
    for (std::size_t i = 0; i < source.time.size(); ++i) {
        SignalData r;
        r.x = source.time[i];
        // The path is not known here and stays empty; importMeasurement catches the error and
        // throws it again with the source. The number counts measurement lines, which differs from
        // the line in the file when blank lines come before.
        if (!Real::tryFrom(importVolts(source.conc[i], offC), &r.y) ||
            !Real::tryFrom(importVolts(source.lalls[i], offL), &r.z))
            throw ImportError(ImportError::Kind::UnknownFormat, "",
                              "measurement line " + std::to_string(i + 1) + " holds a number out of range");
        out.push_back(r);
    }
    return out;
}

std::string importTargetPath(const std::string& source) { return companionPath(source, ext::RawData); }

namespace {
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    // A target that does not exist yet can't be the source. Device and inode are compared instead
    // of the names, so links and other spellings of the path are recognised.
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
}  // namespace

std::string importMeasurement(const std::string& source, ImportLayout layout)
{
    const std::string target = importTargetPath(source);
    if (sameFile(source, target))
        throw ImportError(ImportError::Kind::SameFile, source,
                          "the file already has the extension .qzc; converting it would overwrite it");
    const ImportSource src = readImportSource(source, layout);
    std::vector<SignalData> records;
    try {
        records = convertImport(src);
    } catch (const ImportError& e) {
        throw ImportError(e.kind(), source, e.detail());
    }
    try {
        writeRawData(target, records);
    } catch (const FileError& e) {
        // Here the path is the target, since that is the file that failed.
        throw ImportError(ImportError::Kind::WriteFailed, target, e.detail());
    }
    return target;
}

ImportMessage importErrorMessage(const ImportError& error, int languageOffset)
{
    return {error.message(languageOffset), resources::messageText(resources::Msg::WordError, languageOffset)};
}

}  // namespace elvano::files
