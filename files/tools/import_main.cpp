// elvano-import: instrument text exports into raw-data files ".qzc".
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "files/core/family.h"
#include "files/core/instrumentimport.h"
#include "types/scitext.h"

namespace {

namespace fs = std::filesystem;
using namespace elvano::files;

// Printed together with MappingOptionsUsage, both for --help and after a usage error, so the
// options handled by MappingOverrides::parse() are not listed here.
const char* const Usage =
    "usage: elvano-import [options] SOURCE|FOLDER...\n"
    "Converts instrument text exports (.arw, .csv, .txt, .tsv, .asc; a folder:\n"
    "every such file in it) into raw-data files .qzc beside them, the header\n"
    "fields into a .hdr beside each.  Nothing is written for a source that\n"
    "cannot be read.\n"
    "  --preview            show what would be read (header, columns, first\n"
    "                       rows, mapping) and write nothing\n"
    "  --output FILE.qzc    where to write (one source only)\n"
    "  --lalls-file FILE    a second run of the same injection holding the\n"
    "                       light-scattering detector, merged onto the time grid\n"
    "  --offset MIN         the light-scattering trace is moved later by MIN\n"
    "                       before the merge (default 0)\n"
    "  --lalls-file-column N  its detector column (default: as it suggests)\n";

// Puts a mapping into one line of text. The mapping counts columns from 0 and the text counts from
// 1, as index 0 is shown as "column 1".
std::string describe(const ColumnMapping& m, const InstrumentTable& t)
{
    // The mapping may name a column the table does not have, since options can override the
    // suggestion; such an index gives "?" instead of a read outside columnNames.
    auto name = [&](int c) {
        return c >= 0 && static_cast<std::size_t>(c) < t.columnNames.size() ? t.columnNames[static_cast<std::size_t>(c)]
                                                                            : std::string("?");
    };
    std::string s =
        "time: column " + std::to_string(m.time + 1) + " \"" + name(m.time) + "\" in " + unitName(m.timeUnit);
    s += "; concentration: column " + std::to_string(m.conc + 1) + " \"" + name(m.conc) + "\" in " +
         unitName(m.concUnit);
    // A negative index means that no light-scattering column is used.
    if (m.lalls >= 0)
        s += "; light scattering: column " + std::to_string(m.lalls + 1) + " \"" + name(m.lalls) + "\" in " +
             unitName(m.lallsUnit);
    else
        s += "; no light-scattering column";
    return s;
}

// Shows a source the way an import would read it, with the overrides already applied to the
// suggested mapping. A read error is not caught here but goes to the handler around the loop in
// main().
void preview(const std::string& source, const MappingOverrides& o)
{
    const InstrumentTable t = readInstrumentTable(source);
    // A table without rows has no first line number, so 0 is shown instead of calling front() on
    // an empty vector.
    std::cout << source << ": " << (t.layout == TextLayout::Arw ? "arw export" : "delimited text") << ", " << t.rows()
              << " rows from line " << (t.rowLines.empty() ? 0 : t.rowLines.front()) << ", " << t.columns.size()
              << " columns\n";
    for (const auto& [k, v] : t.metadata) std::cout << "  " << k << ": " << v << "\n";
    std::cout << "  columns:";
    for (const std::string& n : t.columnNames) std::cout << " \"" << n << "\"";
    std::cout << "\n";
    // Values are stored column by column, so one output row takes element i of each column. A
    // table of three rows shows three, a longer one stops after five.
    for (std::size_t i = 0; i < std::min<std::size_t>(5, t.rows()); ++i) {
        std::cout << "  line " << t.rowLines[i] << ":";
        for (const auto& c : t.columns) std::cout << " " << svx::formatSci(c[i]);
        std::cout << "\n";
    }
    std::cout << "  " << describe(o.over(suggestedMapping(t)), t) << "\n";
}

}  // namespace

// Exit codes: 0 when all went well or help was asked for, 1 when at least one source failed, 2
// when the arguments are wrong. In the last case no source has been read yet.
int main(int argc, char** argv)
{
    MappingOverrides mapping;
    std::optional<int> lallsFileColumn;
    bool previewOnly = false;
    std::string output, lallsFile;
    long double offset = 0;
    std::vector<std::string> sources;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Takes the argument after the option and moves i onto it, so the loop's own ++i then
            // steps past the value. With "--output a.qzc b.arw", i goes from 1 to 2 here and the
            // loop goes on at 3.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "-h" || a == "--help") {
                std::cout << Usage << MappingOptionsUsage;
                return 0;
            } else if (a == "--preview")
                previewOnly = true;
            else if (a == "--output")
                output = value();
            else if (a == "--lalls-file")
                lallsFile = value();
            else if (a == "--offset") {
                const std::string v = value();
                if (!svx::parseNumber(v, offset))
                    throw std::invalid_argument("--offset takes minutes, not \"" + v + "\"");
            } else if (a == "--lalls-file-column") {
                // A scratch mapping borrows the parsing of --conc-column, so the column number is
                // converted by the same rules. The mapping for the main source is not touched.
                MappingOverrides m;
                m.parse("--conc-column", value());
                lallsFileColumn = m.conc;
            } else if (a.rfind("--", 0) == 0) {
                // This branch must stay behind the options named above, because it takes whatever
                // else begins with "--" and uses the next argument as its value.
                if (!mapping.parse(a, value())) throw std::invalid_argument("unknown option " + a);
            } else {
                // With the error code, a path that does not exist does not throw here; it counts
                // as a file and is reported when it is read.
                std::error_code ec;
                if (fs::is_directory(a, ec)) {
                    std::vector<std::string> found;
                    for (const auto& e : fs::directory_iterator(a))
                        if (e.is_regular_file() && isInstrumentSource(e.path().string()))
                            found.push_back(e.path().string());
                    // Directory iteration has no defined order; sorting makes the order of import
                    // and output repeatable. Subfolders are not searched.
                    std::sort(found.begin(), found.end());
                    if (found.empty()) throw std::invalid_argument("the folder " + a + " holds no instrument export");
                    sources.insert(sources.end(), found.begin(), found.end());
                } else {
                    sources.push_back(a);
                }
            }
        }
        // These checks come after folders have been expanded: a folder with one export may be
        // combined with --output, one with two may not.
        if (sources.empty()) throw std::invalid_argument("no source given");
        if (!output.empty() && sources.size() != 1) throw std::invalid_argument("--output takes one source only");
        if (!lallsFile.empty() && sources.size() != 1)
            throw std::invalid_argument("--lalls-file takes one source only");
    } catch (const std::invalid_argument& e) {
        std::cerr << "elvano-import: " << e.what() << "\n" << Usage << MappingOptionsUsage;
        return 2;
    }
    bool failed = false;
    for (const std::string& source : sources) {
        // The handler sits inside the loop, so a source that fails is reported and the remaining
        // ones are still imported.
        try {
            if (previewOnly) {
                preview(source, mapping);
                continue;
            }
            const std::string target = output.empty() ? companionPath(source, ext::RawData) : output;
            if (lallsFile.empty()) {
                importInstrumentRun(source, mapping.over(suggestedMapping(readInstrumentTable(source))), target);
            } else {
                const InstrumentTable conc = readInstrumentTable(source);
                const InstrumentTable ls = readInstrumentTable(lallsFile);
                // Within its own table the light-scattering signal is the "conc" column, as each
                // run brings one detector into the merge. That is why the column option and the
                // light-scattering unit both land in the conc fields of lm.
                ColumnMapping lm = suggestedMapping(ls);
                if (lallsFileColumn) lm.conc = *lallsFileColumn;
                if (mapping.lallsUnit) lm.concUnit = *mapping.lallsUnit;
                const auto records = mergeDetectorRuns(conc, mapping.over(suggestedMapping(conc)), ls, lm, offset);
                writeImportedRun(target, records, mergedMetadata(conc, ls, offset));
            }
            // Standard output gets the path of each file written, while failures go to standard
            // error, so the two can be separated.
            std::cout << target << "\n";
        } catch (const InstrumentImportError& e) {
            std::cerr << "elvano-import: " << e.what() << "\n";
            failed = true;
        }
    }
    return failed ? 1 : 0;
}
