/*
 * These tests hold the instrument importer against real exports and against small texts built in
 * the test. Text goes through parsing to a table, from its column names to a suggested mapping,
 * from table and mapping to records, and in the file tests on to a written run that is read back.
 * For the real runs a second, much simpler reader supplies the expected numbers, so the importer
 * is not compared with itself. The refusal tests check the reported line and text and, where files
 * are involved, that nothing was written. The merge test joins two detector tables on one time
 * grid.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "files/core/family.h"
#include "files/core/instrumentimport.h"
#include "files/core/rawdatafile.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace elvano::files;

namespace {

// A plain reading of an ".arw" export, written for the test: split the bytes
// at CR, take lines 1 and 2 as names and values, and every further line as
// tab-separated numbers read by strtold.
struct PlainArw {
    // The vectors pair up by index: names[k] belongs to values[k], and time[i] to signal[i].
    std::vector<std::string> names, values;
    std::vector<long double> time, signal;
};

// Empty pieces between two separators are kept, but an empty last piece is dropped. A closing CR
// therefore adds no extra line, and "0.3" followed by a tab gives one field, not two.
std::vector<std::string> splitAt(const std::string& s, char c)
{
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
        if (ch == c) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The size check keeps a lone quote character as it is; without it the same character would count
// as both the opening and the closing quote.
std::string stripQuotes(const std::string& s)
{
    return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
}

PlainArw plainArw(const std::string& path)
{
    PlainArw p;
    // Taking the first two lines with at() makes a file that is too short throw instead of reading
    // past the end of the vector.
    const std::vector<std::string> lines = splitAt(svxtest::readText(path), '\r');
    for (const std::string& f : splitAt(lines.at(0), '\t')) p.names.push_back(stripQuotes(f));
    for (const std::string& f : splitAt(lines.at(1), '\t')) p.values.push_back(stripQuotes(f));
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> f = splitAt(lines[i], '\t');
        // A line without exactly two fields is left out of the reference. If the importer counted
        // such a line as a row, the row counts compared later would differ.
        if (f.size() != 2) continue;
        p.time.push_back(std::strtold(f[0].c_str(), nullptr));
        p.signal.push_back(std::strtold(f[1].c_str(), nullptr));
    }
    return p;
}

// The paths are relative to the test data directory and are resolved by svxtest::dataFile. The
// stem of each also names the run written in the temporary directory.
const char* const ArwRuns[] = {
    "gpcreader_waters_THF_PS_ELSD/calib_THF_1.arw", "gpcreader_waters_THF_PS_ELSD/calib_THF_2.arw",
    "gpcreader_waters_THF_PS_ELSD/calib_THF_3.arw", "gpcreader_waters_THF_PS_ELSD/calib_THF_4.arw",
    "gpcreader_waters_THF_PS_ELSD/calib_THF_5.arw", "gpcreader_waters_THF_PS_ELSD/calib_THF_6.arw",
    "gpcreader_waters_THF_PS_ELSD/calib_THF_7.arw", "gpcreader_waters_THF_PS_ELSD/data24766.arw",
    "gpcreader_waters_THF_PS_ELSD/data24772.arw",   "gpcreader_waters_THF_PS_ELSD/data24775.arw",
    "gpcreader_waters_RI_PMMA/calib_1.arw",         "gpcreader_waters_RI_PMMA/calib_2.arw",
    "gpcreader_waters_RI_PMMA/calib_3.arw",         "gpcreader_waters_RI_PMMA/calib_4.arw",
    "gpcreader_waters_RI_PMMA/calib_5.arw",         "gpcreader_waters_RI_PMMA/calib_6.arw",
    "gpcreader_waters_RI_PMMA/calib_7.arw",         "gpcreader_waters_RI_PMMA/calib_8.arw",
};

TEST(InstrumentImport, EveryRealArwRunImportsWithItsHeaderAndEveryPoint)
{
    svxtest::TempDir dir;
    for (const char* rel : ArwRuns) {
        SCOPED_TRACE(rel);
        const std::string src = svxtest::dataFile(rel).string();
        const PlainArw ref = plainArw(src);
        // This lower bound keeps the comparison from passing on next to nothing: a reference that
        // lost its rows through a wrong split stops the test here.
        ASSERT_GE(ref.time.size(), 1200u);
        const InstrumentTable t = readInstrumentTable(src);
        EXPECT_EQ(t.layout, TextLayout::Arw);
        ASSERT_EQ(t.columns.size(), 2u);
        ASSERT_EQ(t.rows(), ref.time.size());
        ASSERT_EQ(t.metadata.size(), ref.names.size());
        for (std::size_t k = 0; k < ref.names.size(); ++k) {
            EXPECT_EQ(t.metadata[k].first, ref.names[k]);
            EXPECT_EQ(t.metadata[k].second, ref.values[k]);
        }
        EXPECT_EQ(t.rowLines.front(), 3u);
        const HeaderParameters hp = headerParameters(t);
        ASSERT_TRUE(hp.sampleName.has_value());
        EXPECT_EQ(*hp.sampleName, ref.values[0]);
        ASSERT_TRUE(hp.injectionVolume.has_value());
        EXPECT_EQ(*hp.injectionVolume, std::strtold(ref.values[5].c_str(), nullptr));

        const ColumnMapping m = suggestedMapping(t);
        // Mapping entries are column indexes from 0, and -1 means that no column supplies the
        // signal. These exports have two columns, so the light-scattering entry stays at -1.
        EXPECT_EQ(m.time, 0);
        EXPECT_EQ(m.conc, 1);
        EXPECT_EQ(m.lalls, -1);
        const std::string target = dir.file(fs::path(rel).stem().string() + ".qzc");
        // The run is written and then read back from disk, so the loop below covers the conversion
        // to records as well as the file format.
        writeImportedRun(target, rawRecords(t, m), t.metadata);
        const std::vector<SignalData> back = readRawData(target);
        ASSERT_EQ(back.size(), ref.time.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            // The file holds values as Real, which is coarser than long double. The reference is
            // put through Real as well, so that both sides carry the same rounding and can be
            // compared exactly.
            EXPECT_EQ(back[i].x.value(), Real(ref.time[i]).value()) << "row " << i;
            EXPECT_EQ(back[i].y.value(), Real(ref.signal[i]).value()) << "row " << i;
            // With no light-scattering column mapped, the third value of the record is written as
            // zero.
            EXPECT_EQ(back[i].z.value(), 0.0L);
        }
        const auto header = readImportedHeader(target);
        ASSERT_EQ(header.size(), ref.names.size());
        // The header must come back in its source order, since entry 3 is looked up by position
        // and not by name.
        EXPECT_EQ(header[3].first, "Date Acquired");
        EXPECT_EQ(header[3].second, ref.values[3]);
    }
}

// Delimited text in its dialects: the columns, names, values and header
// fields found.
TEST(InstrumentImport, DelimitedTextInEachDialect)
{
    // One text with what must be read from it. A section heading becomes a prefix of the key: Name
    // under [Sample] is found as "Sample/Name". Of two text rows above the numbers, the last gives
    // the column names and the earlier one becomes a field, as with "t" and "UV". Without a header
    // row the columns are named "column 1", "column 2".
    struct Case {
        const char* name;
        std::string text;
        char delimiter;
        bool decimalComma;
        std::vector<std::string> names;
        std::vector<long double> secondRow;
        std::string key, value;  // a header field that must be found
    } cases[] = {
        {"comma, point, LF",
         "Sample: PS 32.66k\nFlow rate: 1.0 ml/min\ntime (min),RI (mV)\n0.0,1.5\n0.5,2.5\n1.0,3.5\n",
         ',',
         false,
         {"time (min)", "RI (mV)"},
         {0.5L, 2.5L},
         "Sample",
         "PS 32.66k"},
        {"semicolon, comma, CRLF, sections",
         "[Sample]\r\nName;X90V\r\nInjection volume;100,0\r\n[Data]\r\nZeit [s];Signal [µV];LS [µV]\r\n"
         "0;1,25;7\r\n30;2,5;8\r\n60;3,75;9\r\n",
         ';',
         true,
         {"Zeit [s]", "Signal [µV]", "LS [µV]"},
         {30, 2.5L, 8},
         "Sample/Name",
         "X90V"},
        {"tab, CR only", "t\tUV\rmin\tmV\r1\t2\r2\t3\r3\t4\r", '\t', false, {"min", "mV"}, {2, 3}, "t", "UV"},
        {"blanks, exponents, trailing blanks",
         "# run 7\nFlow rate: 0.8 ml/min\n  time   conc   lalls \n 1.0e-1  2E0  -3\n 2.0e-1  3E0 -4  \n 3e-1 4 -5\n",
         ' ',
         false,
         {"time", "conc", "lalls"},
         {0.2L, 3, -4},
         "Flow rate",
         "0.8 ml/min"},
        {"comma fields with a colon in a value",
         "Date: 1/11/2024 9:53\nt,s\n1,2\n2,3\n3,4\n",
         ',',
         false,
         {"t", "s"},
         {2, 3},
         "Date",
         "1/11/2024 9:53"},
        {"blanks with decimal comma, no header",
         "0,5 1,5\n1,0 2,5\n1,5 3,5\n",
         ' ',
         true,
         {"column 1", "column 2"},
         {1.0L, 2.5L},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstrumentTable t = parseInstrumentTable(c.text, "case.csv");
        EXPECT_EQ(t.layout, TextLayout::Delimited);
        EXPECT_EQ(t.delimiter, c.delimiter);
        EXPECT_EQ(t.decimalComma, c.decimalComma);
        EXPECT_EQ(t.columnNames, c.names);
        ASSERT_EQ(t.rows(), 3u);
        // Row index 1 is checked in all columns. The comparison is exact, so "2.0e-1" must parse
        // to the same long double as the literal 0.2L.
        for (std::size_t k = 0; k < c.secondRow.size(); ++k) EXPECT_EQ(t.columns[k][1], c.secondRow[k]);
        // The text without a header has no field to look up, so its key is left empty and the
        // lookup is skipped.
        if (!c.key.empty()) {
            const auto v = t.field(c.key);
            ASSERT_TRUE(v.has_value()) << c.key;
            EXPECT_EQ(*v, c.value);
        }
    }
}

TEST(InstrumentImport, HeaderParametersAndSuggestedMappingComeFromTheNames)
{
    // The time column stands second on purpose, so a mapping by position would fail. The flow rate
    // is written with a decimal comma although the injection volume uses a point; both must be
    // understood.
    const std::string text =
        "[Method]\nFlow rate: 0,5 ml/min\nInjection volume: 0.1 ml\nConcentration: 2.5 mg/ml\n"
        "Detector 1: RI\nDetector 2: LALLS\n[Data]\nRI (mV)\tRetention time (s)\tLALLS (uV)\n"
        "1\t0\t5\n2\t6\t6\n3\t12\t7\n";
    const InstrumentTable t = parseInstrumentTable(text, "run.txt");
    const HeaderParameters p = headerParameters(t);
    ASSERT_TRUE(p.flowRate && p.injectionVolume && p.concentration);
    EXPECT_EQ(*p.flowRate, 0.5L);
    // The value's own unit is converted: 0.1 ml times 1000 gives 100, so the parameter is held in
    // microlitres.
    EXPECT_EQ(*p.injectionVolume, 100.0L);  // ml in the value
    EXPECT_EQ(*p.concentration, 2.5L);
    EXPECT_EQ(p.detectors, (std::vector<std::string>{"RI", "LALLS"}));
    const ColumnMapping m = suggestedMapping(t);
    EXPECT_EQ(m.time, 1);
    EXPECT_EQ(m.timeUnit, TimeUnit::Seconds);
    EXPECT_EQ(m.conc, 0);
    EXPECT_EQ(m.concUnit, SignalUnit::Millivolts);
    EXPECT_EQ(m.lalls, 2);
    EXPECT_EQ(m.lallsUnit, SignalUnit::Microvolts);
    const std::vector<SignalData> r = rawRecords(t, m);
    ASSERT_EQ(r.size(), 3u);
    // Records hold minutes and volts whatever the source units. 12 s become 12/60 = 0.2 min, 2 mV
    // become 2e-3 V and 7 µV become 7e-6 V.
    EXPECT_EQ(r[2].x.value(), Real(12.0L / 60.0L).value());
    EXPECT_EQ(r[1].y.value(), Real(2e-3L).value());
    EXPECT_EQ(r[2].z.value(), Real(7e-6L).value());

    // A Latin-1 header becomes UTF-8 (names, values, units).
    const InstrumentTable l1 =
        parseInstrumentTable("Operator: M\xfcller\nZeit (min);Signal (\xb5V)\n0;1\n1;2\n2;3\n", "latin1.csv");
    // The single byte FC becomes the pair C3 BC, and B5 becomes C2 B5. The unit is still
    // recognised after the conversion, as the mapping check shows.
    EXPECT_EQ(*l1.field("Operator"), "M\xc3\xbcller");
    EXPECT_EQ(l1.columnNames[1], "Signal (\xc2\xb5V)");
    EXPECT_EQ(suggestedMapping(l1).concUnit, SignalUnit::Microvolts);

    // Units named in the header where the column names give none.
    const InstrumentTable u = parseInstrumentTable("Signal unit: mV\ntime;RI;LS\n0;1;2\n1;2;3\n2;3;4\n", "u.csv");
    // Neither RI nor LS carries a unit in its name, so the one "Signal unit" field applies to both
    // signals.
    const ColumnMapping mu = suggestedMapping(u);
    EXPECT_EQ(mu.concUnit, SignalUnit::Millivolts);
    EXPECT_EQ(mu.lallsUnit, SignalUnit::Millivolts);
}

// Every refusal names the line and says what was expected.
TEST(InstrumentImport, MalformedSourcesAreRefusedWithTheLine)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t line;
        const char* says;
    } cases[] = {
        {"empty", "", 1, "empty"},
        {"blank lines only", "\r\n \r\n", 1, "empty"},
        {"header only", "time,signal\nmin,mV\n", 2, "without a row of numbers"},
        {"truncated last row", "time\tRI\n0.1\t1\n0.2\t2\n0.3\t", 4,
         "holds 1 field; expected 2 numbers separated by tabs"},
        {"wrong delimiter in a row", "time\tRI\n0.1\t1\n0.2\t2\n0.3;3\n0.4\t4\n", 4, "separated by tabs"},
        {"text in a number column", "t;s\n1;2\n2;3\n3;n/a\n4;5\n", 4, "column 2 (s) holds \"n/a\", not a number"},
        {"an extra column", "0.1,1\n0.2,2\n0.3,3,4\n", 3, "holds 3 fields; expected 2 numbers separated by commas"},
        {"arw cut after the names", "\"SampleName\"\t\"Vial\"", 2, "ends after the row of field names"},
        {"arw values beyond the names", "\"SampleName\"\t\"Vial\"\r\"A\"\t\"1\"\t\"x\"\r0.1\t1\r0.2\t2\r", 2,
         "expected at most 2"},
        {"arw with a text signal", "\"SampleName\"\t\"Vial\"\r\"A\"\t\"1\"\r0.1\t1\r0.2\t2\r0.3\tover\r", 5,
         "column 2 (Signal) holds \"over\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The same file name is passed for all the texts, the .arw ones included, so the
            // layout has to be recognised from the content.
            parseInstrumentTable(c.text, "bad.txt");
            ADD_FAILURE() << "accepted";
        } catch (const InstrumentImportError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(e.detail().find(c.says), std::string::npos) << e.detail();
            // The complete message must repeat the line number that the exception carries, here in
            // its German form.
            EXPECT_NE(instrumentImportMessage(e, 100).find("Zeile " + std::to_string(c.line)), std::string::npos);
            EXPECT_NE(e.detail(100), e.detail());  // a German text of its own
        }
    }
}

TEST(InstrumentImport, MappingRefusalsNameTheLineAndWriteNothing)
{
    svxtest::TempDir dir;
    const std::string src = dir.file("run.csv");
    svxtest::writeText(src, "time,a,b\n0.1,1,2\n0.3,1,2\n0.2,1,2\n");
    struct Case {
        ColumnMapping m;
        std::size_t line;
        const char* says;
    } cases[] = {
        {{0, 1, -1}, 4, "the time does not increase"},
        {{0, 3, -1}, 0, "column 4 does not exist"},
        {{0, 1, 1}, 0, "chosen twice"},
    };
    for (const Case& c : cases) {
        try {
            importInstrumentRun(src, c.m);
            ADD_FAILURE() << c.says;
        } catch (const InstrumentImportError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(e.detail().find(c.says), std::string::npos) << e.detail();
        }
        // Without a target argument the run would be placed beside the source under the same stem,
        // as a .qzc file with a .hdr file for the header.
        EXPECT_FALSE(fs::exists(dir.file("run.qzc")));
        EXPECT_FALSE(fs::exists(dir.file("run.hdr")));
    }
    // A target that cannot be written leaves neither member.
    svxtest::writeText(src, "time,a\n0.1,1\n0.2,1\n0.3,1\n");
    // The missing directory must not be created as a side effect of the attempt.
    EXPECT_THROW(importInstrumentRun(src, {0, 1, -1}, dir.file("missing/run.qzc")), InstrumentImportError);
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    // A source that is the target itself is left alone.
    const std::string text = "time,a\n0.1,1\n0.2,1\n0.3,1\n";
    svxtest::writeText(dir.file("self.qzc"), text);
    // For a source already named .qzc the default target is the source itself. Importing would
    // replace the text being read, so it is refused and the bytes are compared afterwards.
    EXPECT_THROW(importInstrumentRun(dir.file("self.qzc"), {0, 1, -1}), InstrumentImportError);
    EXPECT_EQ(svxtest::readText(dir.file("self.qzc")), text);
}

// Two single-detector runs: the light-scattering trace moved by the offset
// and interpolated linearly, so a straight line in time stays that line.
TEST(InstrumentImport, TwoDetectorRunsMergeOntoTheConcentrationGrid)
{
    // The default of 6 digits would round the light-scattering values by more than the 1e-9
    // allowed below; 15 digits keep the printed line straight enough.
    std::ostringstream conc, ls;
    conc.precision(15);
    ls.precision(15);
    conc << "time (min),RI (mV)\n";
    ls << "time (s);LS (V)\n";
    for (int i = 0; i < 40; ++i) conc << 0.1L * i << "," << 10 + i << "\n";
    for (int i = 0; i < 50; ++i) ls << 3.7L * i << ";" << (1.0L + 2.0L * (3.7L * i / 60.0L)) << "\n";
    const InstrumentTable a = parseInstrumentTable(conc.str(), "ri.csv");
    const InstrumentTable b = parseInstrumentTable(ls.str(), "ls.csv");
    const long double offset = 0.25L;
    const std::vector<SignalData> r = mergeDetectorRuns(a, suggestedMapping(a), b, suggestedMapping(b), offset);
    // The last light-scattering time in minutes: 3.7 * 49 / 60 is about 3.02. A concentration time
    // t is kept when t - 0.25 lies between 0 and this end, so 0.3 to 3.2 min remain, which is 30
    // of the 40 points.
    const long double lsEnd = 3.7L * 49 / 60.0L;
    std::size_t expected = 0;
    for (int i = 0; i < 40; ++i)
        if (0.1L * i - offset >= 0 && 0.1L * i - offset <= lsEnd) ++expected;
    ASSERT_EQ(r.size(), expected);
    for (const SignalData& s : r) {
        // At t = 0.3 the trace is read at 0.05 min and must give 1 + 2 * 0.05 = 1.1. The
        // concentration value is not interpolated: index 3 gives 13 mV, stored as 0.013.
        EXPECT_NEAR(s.z.value(), 1.0L + 2.0L * (s.x.value() - offset), 1e-9L) << s.x.value();
        EXPECT_NEAR(s.y.value(), (10 + std::round(s.x.value() / 0.1L)) * 1e-3L, 1e-12L);
    }
    // An offset of 100 min leaves no common time range, which is an error and not an empty result.
    EXPECT_THROW(mergeDetectorRuns(a, suggestedMapping(a), b, suggestedMapping(b), 100), InstrumentImportError);
}

}  // namespace
