/*
 * Checks the conversion of measurement texts into raw data files: the offset and scaling of the
 * columns, the two source layouts, the refusals and their messages. Most tests write a source into
 * a fresh temporary directory, run importMeasurement and read the target back with readRawData.
 * The refusal tests look at the kind of the ImportError, often through failureKind, and at what is
 * left on disk, because a failed import must neither create a target nor damage an older one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "files/core/import.h"
#include "files/core/rawdatafile.h"
#include "files/core/textfile.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace elvano::files;

namespace {

// Runs an import that is expected to fail and returns the kind of its error. If nothing is thrown,
// ADD_FAILURE already marks the test as failed; the UnknownFormat returned then is only a filler
// and cannot make the test pass. Exceptions of other types are not caught here.
ImportError::Kind failureKind(const std::string& path, ImportLayout layout)
{
    try {
        importMeasurement(path, layout);
    } catch (const ImportError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "import of " << path << " did not fail";
    return ImportError::Kind::UnknownFormat;
}

TEST(Import, ColumnOffsetsFollowTheFirstValueOfEachColumn)
{
    // Expected volts are (value + offset + 1000) / 1000: with first value -5 the offset is 2000,
    // so 40 gives 3040 / 1000 = 3.040. In a column starting at 12.5 the offset is 0, and a later
    // -3 gives 997 / 1000 = 0.997.
    struct {
        long double first, value, volts;
    } cases[] = {
        {-5, -5, 2.995L},  // negative first value: offset 2000
        {-5, 40, 3.040L},  // the whole column keeps that offset
        {0, 0, 1.000L},    // 0 or more: offset 0
        {12.5, -3, 0.997L}, {250, 250, 1.250L},
    };
    for (const auto& c : cases) {
        const long double v = importVolts(c.value, importColumnOffset(c.first));
        EXPECT_NEAR_REL(v, c.volts, 1e-15L) << c.first << " " << c.value;
    }
}

TEST(Import, AsciiSourceBecomesAQzcBesideIt)
{
    svxtest::TempDir dir;
    const std::string src = dir.file("sample.txt");
    // Mixes single blanks, a double blank and a tab as separators. The -1 in the last column comes
    // after a first value of 0, so it must not bring in the offset of 2000.
    svxtest::writeText(src, "0.00 -5 0\r\n0.05 -4.5 2.25\r\n0.10  10\t-1\r\n");
    const std::string target = importMeasurement(src, ImportLayout::Ascii);
    EXPECT_EQ(target, dir.file("sample.qzc"));
    const auto recs = readRawData(target);
    ASSERT_EQ(recs.size(), 3u);
    // Independent of the code: offset 2000 for the concentration column
    // (first value -5), 0 for light scattering (first value 0).
    const long double expect[3][3] = {{0.00L, 2.995L, 1.000L}, {0.05L, 2.9955L, 1.00225L}, {0.10L, 3.010L, 0.999L}};
    for (int i = 0; i < 3; ++i) {
        // The volume is neither shifted nor scaled and must match exactly; the two signals go
        // through arithmetic and get a small tolerance.
        EXPECT_TRUE(recs[i].x.identical(Real(expect[i][0]))) << i;
        EXPECT_NEAR_REAL(recs[i].y.value(), expect[i][1], 2) << i;
        EXPECT_NEAR_REAL(recs[i].z.value(), expect[i][2], 2) << i;
    }
    // Three records of 18 bytes each, which leaves no room for a header.
    EXPECT_EQ(fs::file_size(target), 54u);
}

TEST(Import, OldLayoutReadsNumbersOneCharacterApart)
{
    svxtest::TempDir dir;
    // A source without an extension: the target name is the source name with ".qzc" added.
    const std::string src = dir.file("old");
    // Three lines per block; every number followed by its separator.
    svxtest::writeText(src, "1.0,0,3,\r\n1.5,2,4,\r\n2.0,-1,5,\r\n2.5,7,6,\r\n3.0,8,7,\r\n3.5,9,8,\r\n");
    const std::string target = importMeasurement(src, ImportLayout::OldSvx);
    EXPECT_EQ(target, dir.file("old.qzc"));
    const auto recs = readRawData(target);
    ASSERT_EQ(recs.size(), 6u);
    // Both signal columns start at 0 or more (0 and 3), so their offset is 0: -1 becomes 0.999 and
    // 8 becomes 1.008.
    EXPECT_NEAR_REAL(recs[2].y.value(), 0.999L, 2);
    EXPECT_NEAR_REAL(recs[5].z.value(), 1.008L, 2);
    EXPECT_EQ(recs[5].x.value(), 3.5L);
    // The same text is not an ASCII source: its numbers are not blank-separated.
    EXPECT_EQ(failureKind(src, ImportLayout::Ascii), ImportError::Kind::UnknownFormat);
}

TEST(Import, AWordGivesUnknownFormatAndNoFile)
{
    svxtest::TempDir dir;
    // In order: a word after a good line, too few numbers, an empty file, blank lines only, a
    // character stuck to a number, and a number as large as 1e39. All share one target name, so a
    // file left behind by any of them would be noticed.
    for (const char* text : {"0 1 2\r\n0.05 abc 2\r\n", "0 1\r\n", "", "\r\n\r\n", "0 1 2x\r\n", "0 1e39 2\r\n"}) {
        const std::string src = dir.file("w.txt");
        svxtest::writeText(src, text);
        EXPECT_EQ(failureKind(src, ImportLayout::Ascii), ImportError::Kind::UnknownFormat) << text;
        EXPECT_FALSE(fs::exists(dir.file("w.qzc"))) << text;
    }
    // A source that does not exist is reported with the same kind as an unreadable one.
    EXPECT_EQ(failureKind(dir.file("missing.txt"), ImportLayout::Ascii), ImportError::Kind::UnknownFormat);
    // The second argument selects the language: 0 gives English here and 100 German. Comparing
    // rfind(text, 0) with 0 tests that the message begins with the text.
    const auto m = importErrorMessage(ImportError(ImportError::Kind::UnknownFormat, "x", "y"), 0);
    EXPECT_EQ(m.text.rfind("Unknown File Format !\n", 0), 0u) << m.text;
    EXPECT_NE(m.text.find("three numbers separated by blanks"), std::string::npos);
    EXPECT_EQ(m.caption, "Error");
    const auto g = importErrorMessage(ImportError(ImportError::Kind::UnknownFormat, "x", "y"), 100);
    EXPECT_EQ(g.text.rfind("Unbekanntes Datei Format!\n", 0), 0u) << g.text;
    EXPECT_EQ(g.caption, "Fehler");
    // The message names the first line that is not a measurement line (a
    // header of an instrument export, here line 2 after a blank line).
    const std::string src = dir.file("header.arw");
    svxtest::writeText(src, "\r\n\"SampleName\"\t\"Vial\"\r\n0.0 1 2\r\n");
    try {
        readImportSource(src, ImportLayout::Ascii);
        ADD_FAILURE();
    } catch (const ImportError& e) {
        // Blank lines are passed over but still counted, so the number matches what a text editor
        // shows.
        EXPECT_EQ(e.line(), 2u);
        EXPECT_NE(importErrorMessage(e, 0).text.find("Line 2 is not a measurement line."), std::string::npos);
        EXPECT_NE(importErrorMessage(e, 100).text.find("Zeile 2 ist keine Messzeile."), std::string::npos);
    }
}

TEST(Import, ReplacesAnOlderQzcAndKeepsItWhenTheSourceIsBad)
{
    svxtest::TempDir dir;
    const std::string src = dir.file("sample.txt");
    // The older target holds seven records, so a count of 2 afterwards can only come from the new
    // import.
    writeRawData(dir.file("sample.qzc"), std::vector<SignalData>(7));
    svxtest::writeText(src, "0 0 0\n1 1 1\n");
    importMeasurement(src, ImportLayout::Ascii);
    EXPECT_EQ(readRawData(dir.file("sample.qzc")).size(), 2u);
    // The first line is good and the second is not. The two records must survive, so the target
    // may not be touched until the whole source has been read.
    svxtest::writeText(src, "0 0 0\nbroken\n");
    EXPECT_EQ(failureKind(src, ImportLayout::Ascii), ImportError::Kind::UnknownFormat);
    EXPECT_EQ(readRawData(dir.file("sample.qzc")).size(), 2u);
}

TEST(Import, MoreThanTheBufferIsRefusedWithItsCount)
{
    svxtest::TempDir dir;
    const std::string src = dir.file("long.dat");
    std::string text;
    // Exactly as many lines as the limit allows, which must still convert; the refusal starts with
    // the next line.
    for (std::size_t i = 0; i < ImportCapacity; ++i) text += std::to_string(i * 0.05) + " 1 2\r\n";
    svxtest::writeText(src, text);
    EXPECT_EQ(readRawData(importMeasurement(src, ImportLayout::Ascii)).size(), ImportCapacity);
    // Without this the target of the successful import would remain and the check for no file
    // below would fail.
    fs::remove(dir.file("long.qzc"));
    svxtest::writeText(src, text + "999 1 2\r\n1000 1 2\r\n");
    try {
        importMeasurement(src, ImportLayout::Ascii);
        ADD_FAILURE();
    } catch (const ImportError& e) {
        EXPECT_EQ(e.kind(), ImportError::Kind::TooLarge);
        // Counting goes on past the limit so that the message can give the full number: 3500 + 2 =
        // 3502.
        EXPECT_EQ(e.lines(), ImportCapacity + 2);
        EXPECT_EQ(importErrorMessage(e, 0).text,
                  "The file holds 3502 measurement lines; at most 3500 can be converted. No file was written.");
    }
    EXPECT_FALSE(fs::exists(dir.file("long.qzc")));
    // A text of many megabytes is refused without being counted.
    svxtest::writeText(src, std::string(MaxTextBytes + 1, ' '));
    try {
        importMeasurement(src, ImportLayout::Ascii);
        ADD_FAILURE();
    } catch (const ImportError& e) {
        // The text is one byte over MaxTextBytes and holds only blanks. Getting TooLarge and not
        // UnknownFormat shows that the size is judged before the content, and the message says
        // "more than" because no count exists.
        EXPECT_EQ(e.kind(), ImportError::Kind::TooLarge);
        EXPECT_EQ(importErrorMessage(e, 0).text.rfind("The file holds more than 3500 measurement lines", 0), 0u);
    }
    EXPECT_FALSE(fs::exists(dir.file("long.qzc")));
}

TEST(Import, ASourceThatIsItsOwnTargetIsNotOverwritten)
{
    svxtest::TempDir dir;
    // The source already ends in ".qzc", so the target name formed from it is the source itself.
    // The error has to come before any writing, which the unchanged text below confirms.
    const std::string src = dir.file("s.qzc");
    svxtest::writeText(src, "0 1 2\r\n");
    EXPECT_EQ(failureKind(src, ImportLayout::Ascii), ImportError::Kind::SameFile);
    EXPECT_EQ(svxtest::readText(src), "0 1 2\r\n");
}

TEST(Import, AFailedWriteIsReportedAndLeavesNoFile)
{
    svxtest::TempDir dir;
    const std::string src = dir.file("a.txt");
    svxtest::writeText(src, "0 1 2\r\n");
    // A directory where the target belongs cannot be replaced by a file.
    fs::create_directory(dir.path() / "a.qzc");
    try {
        importMeasurement(src, ImportLayout::Ascii);
        ADD_FAILURE();
    } catch (const ImportError& e) {
        EXPECT_EQ(e.kind(), ImportError::Kind::WriteFailed);
        // The error names the target that could not be written, not the source.
        EXPECT_EQ(e.path(), dir.file("a.qzc"));
        EXPECT_EQ(importErrorMessage(e, 0).text.rfind("The file " + e.path() + " could not be written", 0), 0u);
        EXPECT_EQ(importErrorMessage(e, 100).caption, "Fehler");
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "a.qzc"));
    // Lists the whole directory to show that the failed write left no temporary file either. The
    // names are sorted because directory iteration has no fixed order.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.qzc", "a.txt"}));
}

// A real refractive-index run (Empower text export, CR line ends, two header
// lines): its data lines become a three-column source whose light-scattering
// column is the negated signal, so both offset rules meet real values.
TEST(Import, RealRunConvertsPointByPoint)
{
    const fs::path arw = svxtest::dataFile("gpcreader_waters_RI_PMMA/calib_1.arw");
    const std::string raw = svxtest::readText(arw.string());
    // The loop below cuts at CR alone, so a line feed in the data would end up inside the values.
    ASSERT_EQ(raw.find('\n'), std::string::npos);  // CR-only line ends
    svxtest::TempDir dir;

    // The export itself, with its quoted header, is no measurement.
    svxtest::writeText(dir.file("calib_1.arw"), raw);
    EXPECT_EQ(failureKind(dir.file("calib_1.arw"), ImportLayout::Ascii), ImportError::Kind::UnknownFormat);
    EXPECT_FALSE(fs::exists(dir.file("calib_1.qzc")));

    std::vector<std::array<long double, 3>> rows;
    std::string source;
    std::size_t pos = 0;
    int line = 0;
    // A last line without CR runs to the end of the text; pos then lies beyond the size and ends
    // the loop.
    while (pos < raw.size()) {
        std::size_t end = raw.find('\r', pos);
        if (end == std::string::npos) end = raw.size();
        const std::string l = raw.substr(pos, end - pos);
        pos = end + 1;
        if (++line <= 2 || l.empty()) continue;
        const std::size_t tab = l.find('\t');
        ASSERT_NE(tab, std::string::npos) << l;
        const std::string t = l.substr(0, tab), v = l.substr(tab + 1);
        rows.push_back({std::stold(t), std::stold(v), -std::stold(v)});
        // The sign is changed in the text, not by printing a number, so no digit is lost: "-1.5"
        // becomes "1.5" and "2.5" becomes "-2.5".
        source += t + "\t" + v + "\t" + (v[0] == '-' ? v.substr(1) : "-" + v) + "\r";
    }
    // Guards the loop above: if it dropped lines, the comparison below would silently cover fewer
    // points.
    ASSERT_EQ(rows.size(), 1800u);
    svxtest::writeText(dir.file("calib_1.txt"), source);
    const auto recs = readRawData(importMeasurement(dir.file("calib_1.txt"), ImportLayout::Ascii));
    ASSERT_EQ(recs.size(), rows.size());
    // The first RI value is negative (offset 2000); its negation is positive (offset 0).
    ASSERT_LT(rows[0][1], 0);
    // The sums include the offsets: 2000 + 1000 for the signal and 0 + 1000 for its negation. A
    // signal of -5 would give 2.995 and 1.005.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR_REAL(recs[i].x.value(), rows[i][0], 1) << i;
        EXPECT_NEAR(static_cast<double>(recs[i].y.value()), static_cast<double>((rows[i][1] + 3000) / 1000), 1e-11)
            << i;
        EXPECT_NEAR(static_cast<double>(recs[i].z.value()), static_cast<double>((rows[i][2] + 1000) / 1000), 1e-11)
            << i;
    }
}

}  // namespace
