/*
 * Reads text exported by chromatography data systems, finds out its layout, and turns chosen
 * columns into raw-data records. parseInstrumentTable tries a list of dialects, keeps the one
 * whose numbers start first, and fills an InstrumentTable with metadata, column names, columns and
 * the source line of each row. headerParameters and suggestedMapping interpret that table;
 * MappingOverrides puts a user's choices over the suggestion. rawRecords checks mapping and rows
 * before it converts, mergeDetectorRuns joins two runs on one time axis, and writeImportedRun
 * stores the records with a header file beside them. Refusals of a table's content carry an
 * English and a German text.
 */
#include "files/core/instrumentimport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "files/core/fileio.h"
#include "files/core/rawdatafile.h"
#include "files/core/textfile.h"
#include "types/scitext.h"

namespace elvano::files {

namespace {

resources::Message refusalLine(const std::string& path, std::size_t line, const resources::MessageArg& detail)
{
    if (line) return {resources::Msg::InstrumentAtLine, {path, std::to_string(line), detail}};
    return {resources::Msg::InstrumentAt, {path, detail}};
}

}  // namespace

InstrumentImportError::InstrumentImportError(Kind kind, std::string path, std::size_t line, std::string detail,
                                             std::string german)
    : resources::MessageError(refusalLine(path, line, resources::MessageArg(detail, german))),
      kind_(kind),
      path_(std::move(path)),
      line_(line),
      detail_(std::move(detail), std::move(german))
{
}

// Builds the long form, with a heading that depends on the kind. The heading is passed as a
// message word and not as finished text, because the language is applied in the last step;
// instrumentImportLine gives the short form without it.
std::string instrumentImportMessage(const InstrumentImportError& e, int languageOffset)
{
    using resources::Msg;
    Msg head = Msg::InstrumentUnreadable;
    switch (e.kind()) {
    case InstrumentImportError::Kind::Unreadable: head = Msg::InstrumentUnreadable; break;
    case InstrumentImportError::Kind::Format: head = Msg::InstrumentFormat; break;
    case InstrumentImportError::Kind::Mapping: head = Msg::InstrumentMapping; break;
    case InstrumentImportError::Kind::Capacity: head = Msg::InstrumentCapacity; break;
    case InstrumentImportError::Kind::Write: head = Msg::InstrumentWrite; break;
    }
    const resources::MessageArg detail(e.detail(0), e.detail(100));
    const resources::Message m =
        e.line() > 0
            ? resources::Message{Msg::InstrumentRefusalAtLine,
                                 {resources::MessageArg::word(head), e.path(), std::to_string(e.line()), detail}}
            : resources::Message{Msg::InstrumentRefusal, {resources::MessageArg::word(head), e.path(), detail}};
    return m.text(languageOffset);
}

std::string instrumentImportLine(const InstrumentImportError& e, int languageOffset)
{
    return e.message(languageOffset);
}

namespace {

using Kind = InstrumentImportError::Kind;

std::string trim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

// A field without its surrounding double quotes ("" inside stands for one).
std::string unquote(const std::string& f)
{
    // A single quote mark is both front and back, so the length test keeps it from being taken for
    // an empty quoted field.
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') {
        std::string out;
        for (std::size_t i = 1; i + 1 < f.size(); ++i) {
            out += f[i];
            // Of a doubled quote the first is copied and the second skipped, so "a""b" gives a"b.
            // The bound keeps the closing quote out of the pair.
            if (f[i] == '"' && i + 2 < f.size() && f[i + 1] == '"') ++i;
        }
        return out;
    }
    return f;
}

bool isQuoted(const std::string& f) { return f.size() >= 2 && f.front() == '"' && f.back() == '"'; }

// Fields of a line: split at the delimiter outside double quotes (a blank
// delimiter: at runs of blanks and tabs), each trimmed, quotes kept.
// Trailing empty fields (a delimiter ending the line) are dropped.
std::vector<std::string> splitFields(std::string_view line, char delimiter)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        // A doubled quote inside a quoted field switches twice and so leaves the state as it was;
        // delimiters around it stay protected.
        if (c == '"') quoted = !quoted;
        const bool sep = !quoted && (delimiter == ' ' ? (c == ' ' || c == '\t') : c == delimiter);
        if (sep) {
            // With blanks as delimiter a run counts as one separator and leading blanks give no
            // field; with another delimiter two in a row enclose an empty field.
            if (delimiter == ' ') {
                if (any) out.push_back(trim(cur));
                cur.clear();
                any = false;
            } else {
                out.push_back(trim(cur));
                cur.clear();
            }
        } else {
            cur += c;
            if (c != ' ' && c != '\t') any = true;
        }
    }
    if (delimiter != ' ' || any) out.push_back(trim(cur));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// One field as a number; a decimal comma excludes points in the field.
bool fieldNumber(const std::string& field, bool decimalComma, long double& v)
{
    std::string f = isQuoted(field) ? unquote(field) : field;
    // The wrong mark is refused, not reinterpreted: 1.5 fails with a decimal comma and 1,5 with a
    // decimal point. This is what lets findStart tell two dialects with the same delimiter apart.
    if (decimalComma) {
        if (f.find('.') != std::string::npos) return false;
        std::replace(f.begin(), f.end(), ',', '.');
    } else if (f.find(',') != std::string::npos) {
        return false;
    }
    // Infinity and NaN are refused even if the parser accepts them, so the comparisons of times
    // later on stay meaningful.
    return svx::parseNumber(f, v) && std::isfinite(v);
}

struct Dialect {
    char delimiter;
    bool decimalComma;
};
// The order settles ties, the earlier entry winning. Tab must stand before blank, which splits at
// tabs too and would match the same rows. A comma can't be delimiter and decimal mark at once, so
// that pair is left out.
constexpr Dialect Dialects[] = {{'\t', false}, {'\t', true}, {';', false}, {';', true},
                                {',', false},  {' ', false}, {' ', true}};

std::string delimiterWords(char d)
{
    switch (d) {
    case '\t': return "tabs";
    case ';': return "semicolons";
    case ',': return "commas";
    default: return "blanks";
    }
}

std::string delimiterWordsDe(char d)
{
    switch (d) {
    case '\t': return "Tabulatoren";
    case ';': return "Semikolons";
    case ',': return "Kommas";
    default: return "Leerzeichen";
    }
}

std::string expectationDe(std::size_t columns, const Dialect& d)
{
    return "erwartet werden " + std::to_string(columns) + " durch " + delimiterWordsDe(d.delimiter) +
           " getrennte Zahlen mit " + (d.decimalComma ? "Dezimalkomma" : "Dezimalpunkt");
}

std::string expectation(std::size_t columns, const Dialect& d)
{
    return "expected " + std::to_string(columns) + " numbers separated by " + delimiterWords(d.delimiter) +
           (d.decimalComma ? " with a decimal comma" : " with a decimal point");
}

// The numbers of a row, or nothing when any field is not one.
std::optional<std::vector<long double>> numericRow(std::string_view line, const Dialect& d)
{
    // A line without fields is no row; otherwise one field that is not a number rejects the whole
    // line, which keeps headings with numbers in them out of the data.
    const std::vector<std::string> f = splitFields(line, d.delimiter);
    if (f.empty()) return std::nullopt;
    std::vector<long double> v(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        if (!fieldNumber(f[i], d.decimalComma, v[i])) return std::nullopt;
    return v;
}

bool isSectionLine(std::string_view line)
{
    const std::string t = trim(line);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

struct Start {
    std::size_t index = 0;
    std::size_t columns = 0;
    Dialect dialect{'\t', false};
};

// The first line (from `from`) where a run of numeric rows of at least two
// columns begins in this dialect: the row and the next non-blank line (when
// there is one) both hold that many numbers.
std::optional<Start> findStart(const std::vector<std::string>& lines, std::size_t from, const Dialect& d)
{
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (isBlankLine(lines[i])) continue;
        const auto row = numericRow(lines[i], d);
        // One column can't hold both time and signal.
        if (!row || row->size() < 2) continue;
        std::size_t j = i + 1;
        while (j < lines.size() && isBlankLine(lines[j])) ++j;
        // The next non-blank line has to agree, so a header line such as 12 5 above text is not
        // taken for data. A row at the very end of the file stands alone and is accepted.
        if (j < lines.size()) {
            const auto next = numericRow(lines[j], d);
            if (!next || next->size() != row->size()) continue;
        }
        return Start{i, row->size(), d};
    }
    return std::nullopt;
}

std::string describeField(const std::string& f, bool de = false)
{
    if (f.empty()) return de ? "ein leeres Feld" : "an empty field";
    // Long fields are cut to 40 bytes to keep the message readable.
    std::string s = f.size() > 40 ? f.substr(0, 40) + "..." : f;
    return "\"" + s + "\"";
}

// The leading lines as header fields: "[Section]" headings, "key: value",
// "key=value" and "key<delimiter>value" lines.
void readHeaderFields(InstrumentTable& t, std::size_t count, char delimiter)
{
    // A heading stays in force for the lines after it until the next one; lines before the first
    // heading get keys without a prefix.
    std::string section;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string line = trim(t.leadingLines[i]);
        if (line.empty()) continue;
        if (isSectionLine(line)) {
            section = trim(std::string_view(line).substr(1, line.size() - 2));
            continue;
        }
        std::string key, value;
        const std::size_t colon = line.find_first_of(":=");
        const std::size_t firstDelimiter = delimiter == ' ' ? line.find_first_of(" \t") : line.find(delimiter);
        const std::vector<std::string> f = splitFields(line, delimiter);
        // "key: value" where the colon comes before any delimiter (with
        // blanks as delimiter a colon always wins: "Flow rate: 1 ml/min").
        const bool colonFirst = colon != std::string::npos && colon > 0 &&
                                (delimiter == ' ' || firstDelimiter == std::string::npos || colon < firstDelimiter);
        // With ';' as delimiter, Flow: 1;2 is split at the colon, while Sample;A:1 has its
        // delimiter first and goes to the next branch, giving the key Sample and the value A:1.
        if (colonFirst) {
            key = trim(std::string_view(line).substr(0, colon));
            value = unquote(trim(std::string_view(line).substr(colon + 1)));
        } else if (f.size() >= 2 && !f[0].empty()) {
            key = unquote(f[0]);
            for (std::size_t k = 1; k < f.size(); ++k) value += (k > 1 ? " " : "") + unquote(f[k]);
            if (!key.empty() && key.back() == ':') key.pop_back();
        } else if (colon != std::string::npos && colon > 0) {
            key = trim(std::string_view(line).substr(0, colon));
            value = unquote(trim(std::string_view(line).substr(colon + 1)));
        } else {
            continue;
        }
        key = trim(key);
        if (key.empty()) continue;
        // Under [Run] the key Flow becomes Run/Flow, which field() finds by either form. Repeated
        // keys are kept as separate entries in file order.
        t.metadata.emplace_back(section.empty() ? key : section + "/" + key, trim(value));
    }
}

bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading bits of the first byte give the length of the sequence; 0 marks a
        // continuation byte or a value that can't start one. The test below also refuses a
        // sequence cut off by the end of the line.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += n;
    }
    return true;
}

// A line that is not UTF-8 is taken as Latin-1 (as older data systems write
// "µV" or "°C") and converted, so that names and metadata are UTF-8.
std::string asUtf8(std::string line)
{
    if (validUtf8(line)) return line;
    std::string out;
    for (unsigned char c : line) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Latin-1 codes equal the Unicode code points, so two bytes suffice: 0xB5 becomes 0xC0
            // | 2 = 0xC2 and 0x80 | 0x35 = 0xB5.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> splitAllLines(const std::string& text)
{
    std::string_view s(text);
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB &&
        static_cast<unsigned char>(s[2]) == 0xBF)
        s.remove_prefix(3);
    std::vector<std::string> lines = splitTextLines(s);
    for (std::string& l : lines) l = asUtf8(std::move(l));
    return lines;
}

}  // namespace

std::optional<std::string> InstrumentTable::field(const std::string& name) const
{
    const std::string want = lowerAscii(name);
    // The first entry in file order wins, whether it matches by its full key or by the part after
    // the last slash.
    for (const auto& [k, v] : metadata) {
        const std::string key = lowerAscii(k);
        const std::size_t slash = key.rfind('/');
        if (key == want || (slash != std::string::npos && key.substr(slash + 1) == want)) return v;
    }
    return std::nullopt;
}

InstrumentTable parseInstrumentTable(const std::string& text, const std::string& path)
{
    const std::vector<std::string> lines = splitAllLines(text);
    // last is the number of the last line with content, used in the message when no numbers are
    // found.
    std::size_t last = lines.size();
    while (last > 0 && isBlankLine(lines[last - 1])) --last;
    if (last == 0)
        throw InstrumentImportError(
            Kind::Format, path, 1, "the file is empty; expected header lines and rows of time and signal values",
            "die Datei ist leer; erwartet werden Kopfzeilen und Zeilen mit Zeit- und Signalwerten");

    InstrumentTable t;
    t.path = path;
    std::size_t from = 0;

    // The ".arw" header: quoted names, then as many values.
    const std::vector<std::string> names = splitFields(lines[0], '\t');
    // Only a first line with two or more fields, quoted without exception, opens this layout.
    bool arw = names.size() >= 2 && std::all_of(names.begin(), names.end(), isQuoted);
    if (arw) {
        if (lines.size() < 2)
            throw InstrumentImportError(Kind::Format, path, 2,
                                        "the file ends after the row of field names; expected a row of " +
                                            std::to_string(names.size()) + " values separated by tabs",
                                        "die Datei endet nach der Zeile der Feldnamen; erwartet wird eine Zeile mit " +
                                            std::to_string(names.size()) + " durch Tabulatoren getrennten Werten");
        std::vector<std::string> values = splitFields(lines[1], '\t');
        // Quoted column titles look just like field names. A second row of as many numbers decides
        // against the header: "Time" and "Signal" over 0.5 and 1.2 is a plain table.
        if (numericRow(lines[1], Dialects[0]) && values.size() == names.size())
            arw = false;  // a header row over numbers: ordinary delimited text
        else {
            // More values than names can't be assigned; fewer are possible, because splitFields
            // drops empty fields at the end, and resize fills those up with empty text.
            if (values.size() > names.size())
                throw InstrumentImportError(Kind::Format, path, 2,
                                            "the row of values holds " + std::to_string(values.size()) +
                                                " fields; expected at most " + std::to_string(names.size()) +
                                                " (one per field name of line 1) separated by tabs",
                                            "die Zeile der Werte hat " + std::to_string(values.size()) +
                                                " Felder; erwartet werden höchstens " + std::to_string(names.size()) +
                                                " (eines je Feldname der Zeile 1), durch Tabulatoren getrennt");
            values.resize(names.size());
            t.layout = TextLayout::Arw;
            for (std::size_t k = 0; k < names.size(); ++k)
                t.metadata.emplace_back(unquote(names[k]), unquote(values[k]));
            t.leadingLines = {lines[0], lines[1]};
            // The search for numbers starts below the two header rows, so their values can't be
            // mistaken for data.
            from = 2;
        }
    }

    // The dialect whose numbers start first (then: more columns, then the
    // order of the list).
    std::optional<Start> best;
    // Rows like 0,5;1,2 show how the list is narrowed: tab and blank leave one field, ';' with a
    // point refuses the comma, ',' yields the piece 5;1, and just ';' with a decimal comma gives
    // two numbers. The strict comparisons below keep the earlier dialect on a full tie.
    for (const Dialect& d : Dialects) {
        const auto s = findStart(lines, from, d);
        if (!s) continue;
        if (!best || s->index < best->index || (s->index == best->index && s->columns > best->columns)) best = s;
    }
    if (!best)
        throw InstrumentImportError(Kind::Format, path, last,
                                    "the file ends at line " + std::to_string(last) +
                                        " without a row of numbers; expected rows of at least two numbers (time "
                                        "and signal) separated by tabs, semicolons, commas or blanks",
                                    "die Datei endet in Zeile " + std::to_string(last) +
                                        " ohne eine Zeile mit Zahlen; erwartet werden Zeilen mit mindestens zwei "
                                        "Zahlen (Zeit und Signal), getrennt durch Tabulatoren, Semikolons, Kommas "
                                        "oder Leerzeichen");
    t.delimiter = best->dialect.delimiter;
    t.decimalComma = best->dialect.decimalComma;
    const std::size_t columns = best->columns;

    if (t.layout == TextLayout::Delimited) {
        t.leadingLines.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(best->index));
        // Column names: the last leading line with one field per column.
        std::size_t nameLine = best->index;
        // Just the nearest non-blank line above the numbers is looked at, hence the break. If it
        // has a different number of fields, it counts as a header line like the others and the
        // columns get default names.
        for (std::size_t i = best->index; i-- > 0;) {
            if (isBlankLine(lines[i])) continue;
            const std::vector<std::string> f = splitFields(lines[i], t.delimiter);
            if (f.size() == columns) {
                for (const std::string& n : f) t.columnNames.push_back(unquote(n));
                nameLine = i;
            }
            break;
        }
        // Stops short of the line of names, which would otherwise turn up as a key with values.
        readHeaderFields(t, nameLine, t.delimiter);
    }
    if (t.columnNames.empty()) {
        for (std::size_t c = 0; c < columns; ++c) {
            // The unit in this name is read back by suggestedMapping, which sets the time unit to
            // minutes from it.
            if (t.layout == TextLayout::Arw && c == 0)
                t.columnNames.push_back("Time (min)");
            else if (t.layout == TextLayout::Arw && columns == 2) {
                const auto ch = t.field("Channel Description");
                t.columnNames.push_back(ch && !ch->empty() ? *ch : std::string("Signal"));
            } else
                t.columnNames.push_back("column " + std::to_string(c + 1));
        }
    }

    t.columns.assign(columns, {});
    for (std::size_t i = best->index; i < lines.size(); ++i) {
        if (isBlankLine(lines[i])) continue;
        // A new section heading after the numbers ends the table; what follows it is not read.
        if (isSectionLine(lines[i])) break;
        const std::size_t lineNo = i + 1;
        const std::vector<std::string> f = splitFields(lines[i], t.delimiter);
        // Rows are held to the width found at the start, so the columns stay equally long and
        // share one row index.
        if (f.size() != columns)
            throw InstrumentImportError(Kind::Format, path, lineNo,
                                        "the line holds " + std::to_string(f.size()) +
                                            (f.size() == 1 ? " field; " : " fields; ") +
                                            expectation(columns, best->dialect),
                                        "die Zeile hat " + std::to_string(f.size()) +
                                            (f.size() == 1 ? " Feld; " : " Felder; ") +
                                            expectationDe(columns, best->dialect));
        for (std::size_t c = 0; c < columns; ++c) {
            long double v = 0;
            if (!fieldNumber(f[c], t.decimalComma, v))
                throw InstrumentImportError(Kind::Format, path, lineNo,
                                            "column " + std::to_string(c + 1) + " (" + t.columnNames[c] + ") holds " +
                                                describeField(f[c]) + ", not a number; " +
                                                expectation(columns, best->dialect),
                                            "Spalte " + std::to_string(c + 1) + " (" + t.columnNames[c] + ") enthält " +
                                                describeField(f[c], true) + ", keine Zahl; " +
                                                expectationDe(columns, best->dialect));
            t.columns[c].push_back(v);
        }
        // Keeps the source line for the row, since skipped blank lines make the two differ; later
        // checks name it in their messages.
        t.rowLines.push_back(lineNo);
        // Tested after the row is added, so exactly MaxTableRows rows pass.
        if (t.rowLines.size() > MaxTableRows)
            throw InstrumentImportError(Kind::Capacity, path, lineNo,
                                        "more than " + std::to_string(MaxTableRows) + " rows of numbers",
                                        "mehr als " + std::to_string(MaxTableRows) + " Zeilen mit Zahlen");
    }
    return t;
}

InstrumentTable readInstrumentTable(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(path, MaxTextBytes);
    } catch (const FileError& e) {
        throw InstrumentImportError(e.kind() == FileErrorKind::Capacity ? Kind::Capacity : Kind::Unreadable, path, 0,
                                    e.detail());
    }
    return parseInstrumentTable(std::string(bytes.begin(), bytes.end()), path);
}

std::vector<std::string> firstLines(const std::string& path, std::size_t count)
{
    // Reads a bounded start of the file, so it is cheap for large files; a line that crosses 64 KB
    // comes back cut. A FileError goes to the caller as it is.
    const std::vector<std::uint8_t> bytes = readFileStart(path, 64 * 1024);
    std::vector<std::string> lines = splitAllLines(std::string(bytes.begin(), bytes.end()));
    if (lines.size() > count) lines.resize(count);
    return lines;
}

// ---- header parameters ------------------------------------------------------

namespace {

bool contains(const std::string& haystack, const char* needle) { return haystack.find(needle) != std::string::npos; }

std::optional<long double> leadingNumber(const std::string& value)
{
    std::string v = trim(value);
    std::size_t end = 0;
    while (end < v.size() && (std::isdigit(static_cast<unsigned char>(v[end])) || v[end] == '.' || v[end] == ',' ||
                              v[end] == '-' || v[end] == '+' || v[end] == 'e' || v[end] == 'E'))
        ++end;
    std::string num = v.substr(0, end);
    // Takes the comma as decimal mark when there is no point: 0,5 ml gives 0.5 and 20 ul gives 20.
    if (num.find('.') == std::string::npos) std::replace(num.begin(), num.end(), ',', '.');
    long double x = 0;
    if (!svx::parseNumber(num, x)) return std::nullopt;
    return x;
}

}  // namespace

HeaderParameters headerParameters(const InstrumentTable& t)
{
    HeaderParameters p;
    for (const auto& [k, v] : t.metadata) {
        const std::string key = lowerAscii(k);
        // The unit may stand in the key or in the value, so both are searched.
        const std::string both = key + " " + lowerAscii(v);
        // The order of the tests matters, since an entry goes to the first branch that fits. A
        // single value is taken from the first entry that yields one; a later entry with the same
        // words then falls through to the tests below, while detectors and units collect what they
        // find.
        if (!p.injectionVolume && (contains(key, "injection volume") || contains(key, "inj. vol") ||
                                   contains(key, "injection vol") || contains(key, "injektionsvolumen"))) {
            // Volumes are held in microlitres: 0.1 ml becomes 100.
            if (auto x = leadingNumber(v)) p.injectionVolume = contains(both, "ml") ? *x * 1000.0L : *x;
        } else if (!p.flowRate && (contains(key, "flow") || contains(key, "fluss"))) {
            // Flow is held in ml/min: 500 ul/min becomes 0.5.
            if (auto x = leadingNumber(v))
                p.flowRate = (contains(both, "ul/min") || contains(both, "\xc2\xb5l/min")) ? *x / 1000.0L : *x;
        } else if (!p.concentration && (contains(key, "concentration") || contains(key, "konzentration"))) {
            if (auto x = leadingNumber(v)) p.concentration = *x;
        } else if (!p.sampleName && (key == "samplename" || key == "sample name" || key == "sample" ||
                                     contains(key, "/sample name") || key == "probe")) {
            p.sampleName = v;
        } else if (!p.date && (contains(key, "date") || contains(key, "datum"))) {
            p.date = v;
        } else if ((contains(key, "detector") || contains(key, "channel") || contains(key, "detektor")) && !v.empty()) {
            p.detectors.push_back(v);
        } else if ((contains(key, "unit") || contains(key, "einheit")) && !v.empty()) {
            p.units.push_back(v);
        }
    }
    return p;
}

// ---- units and mapping ------------------------------------------------------

std::optional<TimeUnit> parseTimeUnit(const std::string& text)
{
    const std::string u = lowerAscii(trim(text));
    if (u == "min" || u == "minutes" || u == "minute") return TimeUnit::Minutes;
    if (u == "s" || u == "sec" || u == "seconds" || u == "second") return TimeUnit::Seconds;
    return std::nullopt;
}

std::optional<SignalUnit> parseSignalUnit(const std::string& text)
{
    const std::string u = trim(text);
    // V and mV are compared before lower-casing, so MV is not read as millivolts.
    if (u == "V" || u == "v") return SignalUnit::Volts;
    if (u == "mV" || u == "mv") return SignalUnit::Millivolts;
    // The micro sign in UTF-8 (micro sign or Greek mu) and in Latin-1.
    if (u == "uV" || u == "uv" || u == "\xc2\xb5V" || u == "\xce\xbcV" || u == "\xb5V") return SignalUnit::Microvolts;
    const std::string l = lowerAscii(u);
    if (l == "units" || l == "au" || l == "a.u." || l == "counts" || l == "riu" || l == "lsu")
        return SignalUnit::DetectorUnits;
    return std::nullopt;
}

const char* unitName(TimeUnit unit) { return unit == TimeUnit::Seconds ? "s" : "min"; }

// Each text returned here is one that parseSignalUnit accepts, so a unit can be shown and typed
// back.
const char* unitName(SignalUnit unit)
{
    switch (unit) {
    case SignalUnit::Volts: return "V";
    case SignalUnit::Millivolts: return "mV";
    case SignalUnit::Microvolts: return "\xc2\xb5V";
    case SignalUnit::DetectorUnits: break;
    }
    return "units";
}

namespace {

// The unit in parentheses or brackets at the end of a column name.
std::string nameUnit(const std::string& name)
{
    const std::string n = trim(name);
    if (n.empty()) return {};
    const char close = n.back();
    const char open = close == ')' ? '(' : close == ']' ? '[' : 0;
    if (!open) return {};
    const std::size_t p = n.rfind(open);
    if (p == std::string::npos) return {};
    // For RI (mV) the bracket is at 3 and the size is 7, so the 2 characters from 4 on are taken:
    // mV.
    return trim(std::string_view(n).substr(p + 1, n.size() - p - 2));
}

bool saysTime(const std::string& name)
{
    const std::string l = lowerAscii(name);
    // The single letter counts alone or before a blank, so t (min) is a time and temp is not.
    return contains(l, "time") || contains(l, "zeit") || contains(l, "retention") || l == "t" || l.rfind("t ", 0) == 0;
}

}  // namespace

ColumnMapping suggestedMapping(const InstrumentTable& t)
{
    ColumnMapping m;
    const int n = static_cast<int>(t.columnNames.size());
    // The first column serves as time when no name speaks of it.
    m.time = 0;
    for (int c = 0; c < n; ++c)
        if (saysTime(t.columnNames[static_cast<std::size_t>(c)])) {
            m.time = c;
            break;
        }
    const std::string tu = nameUnit(t.columnNames[static_cast<std::size_t>(m.time)]);
    if (auto u = parseTimeUnit(tu)) m.timeUnit = *u;
    std::vector<int> others;
    for (int c = 0; c < n; ++c)
        if (c != m.time) others.push_back(c);
    // The first two columns that are not the time become the detectors in file order; -1 stands
    // for a missing one.
    m.conc = others.empty() ? -1 : others[0];
    m.lalls = others.size() >= 2 ? others[1] : -1;
    // Units from the column names, else from units the header names (one
    // for all detectors, or one per detector in column order).
    const HeaderParameters h = headerParameters(t);
    std::vector<SignalUnit> headerUnits;
    for (const std::string& u : h.units)
        if (auto su = parseSignalUnit(u)) headerUnits.push_back(*su);
    // A unit in the column name wins. Otherwise k picks from the header's units, and the clamp
    // lets a lone header unit serve both detectors: k = 1 with one entry gives index 0. With
    // neither, the mapping's default stays.
    auto unitOf = [&](int column, std::size_t k, SignalUnit& out) {
        if (auto u = parseSignalUnit(nameUnit(t.columnNames[static_cast<std::size_t>(column)])))
            out = *u;
        else if (!headerUnits.empty())
            out = headerUnits[std::min(k, headerUnits.size() - 1)];
    };
    if (m.conc >= 0) unitOf(m.conc, 0, m.concUnit);
    if (m.lalls >= 0) unitOf(m.lalls, 1, m.lallsUnit);
    return m;
}

const char* const MappingOptionsUsage =
    "  --time-column N      column of the time (counted from 1)\n"
    "  --conc-column N      column of the concentration detector\n"
    "  --lalls-column N     column of the light-scattering detector, or none\n"
    "  --time-unit min|s    unit of the time column\n"
    "  --conc-unit U        V, mV, uV or units (detector units, taken as they are)\n"
    "  --lalls-unit U       the same for the light-scattering column\n";

// Returns false for an option it doesn't know, leaving it to the caller, and throws
// std::invalid_argument for a known option with a bad value.
bool MappingOverrides::parse(const std::string& option, const std::string& value)
{
    auto column = [&]() {
        long double v = 0;
        // Range and wholeness are tested before the cast to int. Users count from 1, the mapping
        // from 0, so 3 becomes 2.
        if (!svx::parseNumber(value, v) || v < 1 || v > 1000 || v != std::floor(v))
            throw std::invalid_argument(option + " takes a column number from 1, not \"" + value + "\"");
        return static_cast<int>(v) - 1;
    };
    auto signal = [&]() {
        const auto u = parseSignalUnit(value);
        if (!u) throw std::invalid_argument(option + " is V, mV, uV or units, not \"" + value + "\"");
        return *u;
    };
    if (option == "--time-column")
        time = column();
    else if (option == "--conc-column")
        conc = column();
    else if (option == "--lalls-column")
        lalls = value == "none" ? -1 : column();
    else if (option == "--time-unit") {
        const auto u = parseTimeUnit(value);
        if (!u) throw std::invalid_argument(option + " is min or s, not \"" + value + "\"");
        timeUnit = *u;
    } else if (option == "--conc-unit")
        concUnit = signal();
    else if (option == "--lalls-unit")
        lallsUnit = signal();
    else
        return false;
    return true;
}

ColumnMapping MappingOverrides::over(ColumnMapping m) const
{
    if (time) m.time = *time;
    if (conc) m.conc = *conc;
    // -1 is a choice too: none on the command line removes a suggested light-scattering column.
    if (lalls) m.lalls = *lalls;
    if (timeUnit) m.timeUnit = *timeUnit;
    if (concUnit) m.concUnit = *concUnit;
    if (lallsUnit) m.lallsUnit = *lallsUnit;
    return m;
}

namespace {

long double signalFactor(SignalUnit u)
{
    // Factors to volts, so 2500 mV becomes 2.5; detector units have no such factor and pass
    // unchanged.
    switch (u) {
    case SignalUnit::Millivolts: return 1e-3L;
    case SignalUnit::Microvolts: return 1e-6L;
    case SignalUnit::Volts:
    case SignalUnit::DetectorUnits: break;
    }
    return 1.0L;
}

void checkColumn(const InstrumentTable& t, int c, const char* what)
{
    // Has to run before a column number is used as an index, as vector access by [] is unchecked.
    // c counts from 0, the message from 1.
    if (c < 0 || static_cast<std::size_t>(c) >= t.columns.size())
        throw InstrumentImportError(Kind::Mapping, t.path, 0,
                                    std::string("the ") + what + " column " + std::to_string(c + 1) +
                                        " does not exist; the file has " + std::to_string(t.columns.size()) +
                                        " columns",
                                    "die gewählte Spalte " + std::to_string(c + 1) + " gibt es nicht; die Datei hat " +
                                        std::to_string(t.columns.size()) + " Spalten");
}

Real toReal(const InstrumentTable& t, std::size_t row, long double v, const char* what)
{
    Real r;
    if (!Real::tryFrom(v, &r))
        throw InstrumentImportError(Kind::Format, t.path, t.rowLines[row],
                                    std::string("the ") + what + " value is out of the range of a stored number",
                                    "ein Wert liegt außerhalb des Bereichs der gespeicherten Zahlen");
    return r;
}

// Times in minutes of a table's time column, strictly increasing.
std::vector<long double> minutes(const InstrumentTable& t, const ColumnMapping& m)
{
    checkColumn(t, m.time, "time");
    const auto& col = t.columns[static_cast<std::size_t>(m.time)];
    std::vector<long double> out(col.size());
    for (std::size_t i = 0; i < col.size(); ++i) {
        out[i] = m.timeUnit == TimeUnit::Seconds ? col[i] / 60.0L : col[i];
        // Equal times are refused as well, as a repeated time gives two signals for one instant.
        // The message quotes the value in the unit of the file.
        if (i > 0 && !(out[i] > out[i - 1]))
            throw InstrumentImportError(Kind::Format, t.path, t.rowLines[i],
                                        "the time does not increase (it was " + svx::formatSci(col[i - 1]) +
                                            " on the row before); expected increasing times in column " +
                                            std::to_string(m.time + 1),
                                        "die Zeit steigt nicht (in der Zeile davor war sie " +
                                            svx::formatSci(col[i - 1]) +
                                            "); erwartet werden steigende Zeiten in Spalte " +
                                            std::to_string(m.time + 1));
    }
    return out;
}

void checkRows(const InstrumentTable& t)
{
    // Rows count from 0, so rowLines[MessCapacity] is the source line of the first row that no
    // longer fits.
    if (t.rows() > static_cast<std::size_t>(MessCapacity))
        throw InstrumentImportError(Kind::Capacity, t.path, t.rowLines[static_cast<std::size_t>(MessCapacity)],
                                    "the file holds " + std::to_string(t.rows()) + " sampling points; at most " +
                                        std::to_string(MessCapacity) + " fit into a measurement",
                                    "die Datei enthält " + std::to_string(t.rows()) +
                                        " Messpunkte; eine Messung fasst "
                                        "höchstens " +
                                        std::to_string(MessCapacity));
    if (t.rows() < 3)
        throw InstrumentImportError(Kind::Format, t.path, t.rowLines.empty() ? 0 : t.rowLines.back(),
                                    "the file holds " + std::to_string(t.rows()) +
                                        " rows of numbers; expected at least 3 sampling points",
                                    "die Datei enthält " + std::to_string(t.rows()) +
                                        " Zeilen mit Zahlen; erwartet werden mindestens 3 Messpunkte");
}

}  // namespace

std::vector<SignalData> rawRecords(const InstrumentTable& t, const ColumnMapping& m)
{
    // The column checks come first, because minutes() and the loop below index with these numbers.
    // A negative lalls means that there is no such detector: it is left out of the comparison and
    // its signal is stored as 0.
    checkColumn(t, m.conc, "concentration");
    if (m.lalls >= 0) checkColumn(t, m.lalls, "light-scattering");
    if (m.conc == m.time || (m.lalls >= 0 && (m.lalls == m.time || m.lalls == m.conc)))
        throw InstrumentImportError(
            Kind::Mapping, t.path, 0, "a column is chosen twice; time and detectors need columns of their own",
            "eine Spalte ist doppelt gewählt; Zeit und Detektoren brauchen je eine eigene Spalte");
    checkRows(t);
    const std::vector<long double> time = minutes(t, m);
    const auto& conc = t.columns[static_cast<std::size_t>(m.conc)];
    const long double fc = signalFactor(m.concUnit);
    const long double fl = signalFactor(m.lallsUnit);
    std::vector<SignalData> out(t.rows());
    for (std::size_t i = 0; i < t.rows(); ++i) {
        out[i].x = toReal(t, i, time[i], "time");
        out[i].y = toReal(t, i, conc[i] * fc, "concentration");
        out[i].z = m.lalls >= 0 ? toReal(t, i, t.columns[static_cast<std::size_t>(m.lalls)][i] * fl, "light-scattering")
                                : Real(0);
    }
    return out;
}

std::vector<SignalData> mergeDetectorRuns(const InstrumentTable& conc, const ColumnMapping& cm,
                                          const InstrumentTable& lalls, const ColumnMapping& lm, long double offset)
{
    ColumnMapping c1 = cm, l1 = lm;
    // Each run is read with a single detector, so the light-scattering signal arrives as the conc
    // column of lm and lies in y of b until it is copied to z of the result.
    c1.lalls = -1;
    l1.lalls = -1;
    const std::vector<SignalData> a = rawRecords(conc, c1);
    const std::vector<SignalData> b = rawRecords(lalls, l1);
    std::vector<SignalData> out;
    std::size_t j = 0;
    for (const SignalData& r : a) {
        const long double t = r.x.value() - offset;  // the time in the light-scattering run
        // Points outside the second run are left out and not extrapolated. b can't be empty, since
        // rawRecords refuses fewer than three rows.
        if (t < b.front().x.value() || t > b.back().x.value()) continue;
        while (j + 1 < b.size() && b[j + 1].x.value() < t) ++j;
        // j only moves forward, since the times in a increase too; b[j] and b[k] now enclose t.
        const std::size_t k = std::min(j + 1, b.size() - 1);
        const long double t0 = b[j].x.value(), t1 = b[k].x.value();
        // With offset 0.5, a point at 10.5 gives t = 10; between neighbours at 9 and 11 the weight
        // is 0.5 and z is the mean of the two signals. Equal stored times give weight 0 in place
        // of a division by zero.
        const long double w = t1 > t0 ? (t - t0) / (t1 - t0) : 0.0L;
        SignalData s = r;
        s.z = Real(b[j].y.value() + w * (b[k].y.value() - b[j].y.value()));
        out.push_back(s);
    }
    if (out.size() < 3)
        throw InstrumentImportError(Kind::Format, lalls.path, 0,
                                    "after the detector offset of " + svx::formatSci(offset) +
                                        " min the two runs overlap in " + std::to_string(out.size()) +
                                        " sampling points; expected at least 3",
                                    "nach dem Detektorversatz von " + svx::formatSci(offset) +
                                        " min überlappen die beiden Läufe in " + std::to_string(out.size()) +
                                        " Messpunkten; erwartet werden mindestens 3");
    return out;
}

std::vector<std::pair<std::string, std::string>> mergedMetadata(const InstrumentTable& conc,
                                                                const InstrumentTable& lalls, long double offset)
{
    auto meta = conc.metadata;
    // The prefix keeps a key that both runs have, such as a flow rate, apart by run.
    for (const auto& [k, v] : lalls.metadata) meta.emplace_back("light scattering/" + k, v);
    meta.emplace_back("Imported from", conc.path);
    meta.emplace_back("Light scattering from", lalls.path);
    meta.emplace_back("Detector offset (min)", svx::formatSci(offset));
    return meta;
}

// ---- writing ----------------------------------------------------------------

namespace {

std::string oneLine(std::string s)
{
    // A tab separates key and value in the header file and a line end closes the entry, so either
    // one inside a text would change how readImportedHeader splits it.
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

void writeImportedRun(const std::string& target, const std::vector<SignalData>& records,
                      const std::vector<std::pair<std::string, std::string>>& metadata)
{
    const std::string header = companionPath(target, ImportHeaderExtension);
    std::error_code ec;
    // Remembered before writing, so that the clean-up below removes just a header this call
    // created.
    const bool hadHeader = std::filesystem::exists(header, ec);
    try {
        if (!metadata.empty()) {
            std::vector<std::string> lines;
            for (const auto& [k, v] : metadata) lines.push_back(oneLine(k) + "\t" + oneLine(v));
            writeTextLines(header, lines);
        }
        // The header goes first. When the raw data then fail, the inner handler takes a new header
        // away again and passes the error on to the outer one, which translates a FileError.
        try {
            writeRawData(target, records);
        } catch (...) {
            if (!metadata.empty() && !hadHeader) std::filesystem::remove(header, ec);
            throw;
        }
    } catch (const FileError& e) {
        throw InstrumentImportError(Kind::Write, e.path().empty() ? target : e.path(), 0, e.detail());
    }
}

std::vector<std::pair<std::string, std::string>> readImportedHeader(const std::string& rawDataFile)
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::string header = existingCompanion(rawDataFile, ImportHeaderExtension);
    std::error_code ec;
    if (!std::filesystem::exists(header, ec)) return out;
    for (const std::string& line : readTextLines(header)) {
        // The first tab splits the line; lines without one are passed over. A missing header file
        // gives an empty list, so raw data from elsewhere cause no error.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return out;
}

bool isInstrumentSource(const std::string& path)
{
    // The extension alone decides; the content is not opened.
    for (const char* e : {".arw", ".csv", ".txt", ".tsv", ".asc"})
        if (hasExtension(path, e)) return true;
    return false;
}

std::string importInstrumentRun(const std::string& source, const ColumnMapping& mapping, const std::string& target)
{
    const std::string out = target.empty() ? companionPath(source, ext::RawData) : target;
    std::error_code ec;
    // The files are compared, not their names, so a link or another spelling of the path is caught
    // too. A target that does not exist yet needs no comparison.
    if (std::filesystem::exists(out, ec) && std::filesystem::equivalent(source, out, ec))
        throw InstrumentImportError(Kind::Write, source, 0,
                                    "the source is the .qzc it would become; it is left as it is",
                                    "die Quelle ist die .qzc-Datei, die entstehen würde; sie bleibt, wie sie ist");
    // Reading and converting are finished before writing starts, so a refused table leaves an
    // existing target untouched.
    const InstrumentTable t = readInstrumentTable(source);
    const std::vector<SignalData> records = rawRecords(t, mapping);
    std::vector<std::pair<std::string, std::string>> meta = t.metadata;
    meta.emplace_back("Imported from", source);
    writeImportedRun(out, records, meta);
    return out;
}

}  // namespace elvano::files
