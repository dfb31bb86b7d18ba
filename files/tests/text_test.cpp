/*
 * These tests cover the text files around a run: settings, calibration points, peak lines and
 * number columns, together with the line splitting. The input is mostly written as literal text,
 * so that separators and line ends are under the test's control, and the output is compared as
 * text before it is read back. Two numbers on a line are parted by one character, whatever it is,
 * and several tests follow from that rule. Errors are checked by their detail text, which names
 * the line counting from 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "files/core/calibrationfile.h"
#include "files/core/peakfile.h"
#include "files/core/scicolumns.h"
#include "files/core/settingsfile.h"
#include "files/core/textfile.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using namespace elvano::files;

namespace {

// Returns the detail text of the FileError that f throws. Without an error it returns a text that
// matches none of the expected messages, so the comparison fails and prints it.
template <class F>
std::string formatError(F&& f)
{
    try {
        f();
    } catch (const FileError& e) {
        return e.detail();
    }
    return "no error";
}

// Twelve lines as an acquisition system writes them: a number, one
// separator, a number.
const char* kFullSettings =
    "1,0\r\n"
    "2,0\r\n"
    "0,1250.5\r\n"          // 3: G0
    "0,0.000012345678\r\n"  // 4: attenuation
    "5,5\r\n"
    "0.75,1.496\r\n"  // 6: flow rate, refractive index
    "100,0.185\r\n"   // 7: loop volume, dn/dc
    "2.5,0.0004\r\n"  // 8: concentration, A2
    "0,12.5\r\n"      // 9: detector lag
    "10,10\r\n"
    "0,6.5\r\n"         // 11: angle
    "0,0.0001835\r\n";  // 12: 1/(sigma' L')

TEST(Settings, FullFileGivesEveryValue)
{
    svxtest::TempDir dir;
    svxtest::writeText(dir.file("s.set"), kFullSettings);
    const RunSettings s = readRunSettings(dir.file("s.set"));
    // Decimals such as 0.185 have no exact binary form, so the expected value is rounded through
    // Real like the one read. Values such as 12.5 are exact and are compared directly.
    EXPECT_EQ(s.detector.G0.value(), Real(1250.5).value());
    EXPECT_EQ(s.detector.attenuation.value(), Real(0.000012345678L).value());
    EXPECT_EQ(s.conc.flowRate.value(), Real(0.75).value());
    EXPECT_EQ(s.detector.refractiveIndex.value(), Real(1.496L).value());
    EXPECT_EQ(s.conc.loopVolume.value(), 100.0L);
    EXPECT_EQ(s.detector.dndc.value(), Real(0.185L).value());
    EXPECT_EQ(s.conc.concentration.value(), 2.5L);
    EXPECT_EQ(s.detector.A2.value(), Real(0.0004L).value());
    EXPECT_EQ(s.conc.detectorLag.value(), 12.5L);
    EXPECT_EQ(s.detector.angle.value(), 6.5L);
    EXPECT_EQ(s.detector.sigmaL.value(), Real(0.0001835L).value());
    // The two narrower readers take the same file and must agree with the full one on the values
    // they share.
    const ConcentrationSettings c = readConcentrationSettings(dir.file("s.set"));
    EXPECT_EQ(c.flowRate.value(), Real(0.75).value());
    EXPECT_EQ(c.detectorLag.value(), 12.5L);
    EXPECT_EQ(readDetectorSettings(dir.file("s.set")).sigmaL.value(), s.detector.sigmaL.value());
}

TEST(Settings, SeparatorIsAnyOneCharacterAndLineEndsMayBeBare)
{
    svxtest::TempDir dir;
    svxtest::writeText(dir.file("s.set"), "x\n\n 1 -2\n3;4\n\n0.5\t7\n1 8\n2 9\n1 -3.5E+0001\n\n0 0\n0 1e-4\n");
    const RunSettings s = readRunSettings(dir.file("s.set"));
    EXPECT_EQ(s.detector.G0.value(), -2.0L);
    EXPECT_EQ(s.detector.attenuation.value(), 4.0L);
    EXPECT_EQ(s.conc.flowRate.value(), 0.5L);
    EXPECT_EQ(s.detector.refractiveIndex.value(), 7.0L);
    EXPECT_EQ(s.conc.detectorLag.value(), -35.0L);
}

TEST(Settings, MissingShortAndMalformedFilesAreClearErrors)
{
    svxtest::TempDir dir;
    EXPECT_THROW(readRunSettings(dir.file("none.set")), FileError);
    try {
        readConcentrationSettings(dir.file("none.set"));
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileErrorKind::Open);
    }
    // Eight lines: the concentration values need line 9.
    std::string eight;
    for (int i = 0; i < 8; ++i) eight += "1,2\r\n";
    svxtest::writeText(dir.file("eight.set"), eight);
    EXPECT_EQ(formatError([&] { readConcentrationSettings(dir.file("eight.set")); }),
              "the settings file has 8 lines; line 9 is missing (at least 9 lines are needed)");
    EXPECT_EQ(formatError([&] { readRunSettings(dir.file("eight.set")); }),
              "the settings file has 8 lines; line 9 is missing (at least 12 lines are needed)");
    // Nine lines are enough for the concentration values only.
    svxtest::writeText(dir.file("nine.set"), eight + "0,4\r\n");
    EXPECT_EQ(readConcentrationSettings(dir.file("nine.set")).detectorLag.value(), 4.0L);
    EXPECT_THROW(readRunSettings(dir.file("nine.set")), FileError);
    // A word where a number belongs names its line.
    std::string bad = kFullSettings;
    bad.replace(bad.find("100,0.185"), 9, "loop,0.185");
    svxtest::writeText(dir.file("bad.set"), bad);
    EXPECT_EQ(formatError([&] { readRunSettings(dir.file("bad.set")); }),
              "line 7 does not hold two numbers separated by one character");
    EXPECT_EQ(formatError([&] { readConcentrationSettings(dir.file("bad.set")); }),
              "line 7 does not start with a number");
    // The light-scattering values do not look at the lines they do not use.
    std::string lagless = kFullSettings;
    lagless.replace(lagless.find("0,12.5"), 6, "lag");
    svxtest::writeText(dir.file("lagless.set"), lagless);
    EXPECT_EQ(readDetectorSettings(dir.file("lagless.set")).G0.value(), 1250.5L);
    EXPECT_EQ(formatError([&] { readConcentrationSettings(dir.file("lagless.set")); }),
              "line 9 does not hold two numbers separated by one character");
    // A line with one number only, where two are needed.
    std::string one = kFullSettings;
    one.replace(one.find("0,6.5"), 5, "6.5");
    svxtest::writeText(dir.file("one.set"), one);
    EXPECT_EQ(formatError([&] { readRunSettings(dir.file("one.set")); }),
              "line 11 does not hold two numbers separated by one character");
}

TEST(Calibration, LogarithmUsesTheDecimalDivisor)
{
    // ln(1e5) / 2.302585 = 5 * ln(10) / 2.302585, slightly above 5.
    const long double lg = lgMolarMass(100000.0L);
    EXPECT_GT(lg, 5.0L);
    EXPECT_NEAR(static_cast<double>(lg), 5.0 * 2.302585092994046 / 2.302585, 1e-12);
    // The result is about 5.0000002019. An exact decimal logarithm would give 5, which is 2e-7
    // away and outside this tolerance, so the shortened divisor cannot be replaced unnoticed.
    EXPECT_NEAR(static_cast<double>(lg), 5.0000002, 1e-7);
    EXPECT_THROW(lgMolarMass(0.0L), std::domain_error);
    EXPECT_THROW(lgMolarMass(-3.0L), std::domain_error);
}

TEST(Calibration, DialogRowsWithVolumeZeroAreSkipped)
{
    // Sixteen rows as entered, most of them unused. Skipped rows leave no gap in the result: the
    // rows at index 2 and 6 become points 0 and 1.
    std::vector<Real> v(16, Real(0.0)), m(16, Real(0.0));
    v[2] = Real(12.5);
    m[2] = Real(100000.0);
    v[6] = Real(14.25);
    m[6] = Real(2500.0);
    const auto pts = calibrationPointsFromRows(v, m);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].volume.value(), 12.5L);
    EXPECT_EQ(pts[0].lgMp.value(), Real(std::log(100000.0L) / 2.302585L).value());
    EXPECT_EQ(pts[1].volume.value(), 14.25L);
    // A row with a volume but no molar mass is an error, not a row to skip, because zero has no
    // logarithm. The row is reported counting from 1, so index 6 is row 7.
    m[6] = Real(0.0);
    try {
        calibrationPointsFromRows(v, m);
        ADD_FAILURE();
    } catch (const CalibrationRowError& e) {
        EXPECT_EQ(e.row(), 7);
    }
}

TEST(Calibration, BothLayoutsAreWrittenExactlyAndReadBack)
{
    svxtest::TempDir dir;
    const std::vector<CalibrationPoint> pts = {{Real(12.0), Real(5.0)},
                                               {Real(13.5), Real(4.25)},
                                               {Real(15.0), Real(0.0)}};
    // The layouts differ in the gap between the numbers. The dialog layout puts a blank before the
    // second number's own sign column, which makes two blanks for a positive value; the window
    // layout has one.
    writeCalibrationFile(dir.file("d.kal"), pts, CalibrationLayout::Dialog);
    writeCalibrationFile(dir.file("w.kal"), pts, CalibrationLayout::Window);
    EXPECT_EQ(svxtest::readText(dir.file("d.kal")),
              " 1.20000000000000E+0001  5.00000000000000E+0000\r\n"
              " 1.35000000000000E+0001  4.25000000000000E+0000\r\n"
              " 1.50000000000000E+0001  0.00000000000000E+0000\r\n");
    EXPECT_EQ(svxtest::readText(dir.file("w.kal")),
              " 1.20000000000000E+0001 5.00000000000000E+0000\r\n"
              " 1.35000000000000E+0001 4.25000000000000E+0000\r\n"
              " 1.50000000000000E+0001 0.00000000000000E+0000\r\n");
    for (const char* f : {"d.kal", "w.kal"}) {
        const auto back = readCalibrationFile(dir.file(f));
        ASSERT_EQ(back.size(), pts.size()) << f;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            // These values are exact both in 15 digits and as Real, so the bytes must come back
            // unchanged. Values that are not exact are tested separately, with a tolerance.
            EXPECT_TRUE(back[i].volume.identical(pts[i].volume)) << f << i;
            EXPECT_TRUE(back[i].lgMp.identical(pts[i].lgMp)) << f << i;
        }
    }
}

TEST(Calibration, ValuesOfFullPrecisionRoundTripInTheWindowLayout)
{
    svxtest::TempDir dir;
    std::vector<CalibrationPoint> pts;
    // The square roots and the steps of 0.2 give numbers without a short decimal form. After
    // rounding to 15 digits and reading again, a small difference is allowed in place of equality.
    for (int i = 0; i < 50; ++i)
        pts.push_back({Real(18.0L - i * 0.2L), Real(2.0L + std::sqrt(static_cast<long double>(i)) / 3.0L)});
    writeCalibrationFile(dir.file("w.kal"), pts, CalibrationLayout::Window);
    const auto back = readCalibrationFile(dir.file("w.kal"));
    ASSERT_EQ(back.size(), pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR_REAL(back[i].volume.value(), pts[i].volume.value(), 2);
        EXPECT_NEAR_REAL(back[i].lgMp.value(), pts[i].lgMp.value(), 2);
    }
}

TEST(Calibration, ANegativeSecondFieldKeepsItsSignInTheWindowLayout)
{
    svxtest::TempDir dir;
    // The read rule consumes one character between the numbers: side by side
    // that character would be the minus sign.
    long double a = 0, b = 0;
    ASSERT_TRUE(readNumberCharNumber(" 1.20000000000000E+0001-5.00000000000000E-0001", a, b));
    EXPECT_EQ(b, 0.5L);
    // So the writer separates such a line with a blank.
    const std::vector<CalibrationPoint> pts = {{Real(12.0), Real(-0.5)}, {Real(11.0), Real(0.5)}};
    // The second point is positive, which shows that the extra blank is added per line and does
    // not widen the rest of the file.
    writeCalibrationFile(dir.file("w.kal"), pts, CalibrationLayout::Window);
    EXPECT_EQ(svxtest::readText(dir.file("w.kal")),
              " 1.20000000000000E+0001 -5.00000000000000E-0001\r\n"
              " 1.10000000000000E+0001 5.00000000000000E-0001\r\n");
    const auto back = readCalibrationFile(dir.file("w.kal"));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].lgMp.value(), -0.5L);
}

TEST(Calibration, ReaderErrorsAndLimits)
{
    svxtest::TempDir dir;
    EXPECT_THROW(readCalibrationFile(dir.file("none.kal")), FileError);
    svxtest::writeText(dir.file("word.kal"), " 1.2E+0001 5.0\r\nvolume lg\r\n");
    EXPECT_EQ(formatError([&] { readCalibrationFile(dir.file("word.kal")); }),
              "line 2 does not hold two numbers separated by one character");
    svxtest::writeText(dir.file("one.kal"), "12.0\r\n");
    EXPECT_THROW(readCalibrationFile(dir.file("one.kal")), FileError);
    // Blank lines (a trailing empty line, a gap) carry no point.
    svxtest::writeText(dir.file("gap.kal"), "12 5\r\n\r\n13 4\r\n\r\n");
    EXPECT_EQ(readCalibrationFile(dir.file("gap.kal")).size(), 2u);
    svxtest::writeText(dir.file("empty.kal"), "");
    EXPECT_TRUE(readCalibrationFile(dir.file("empty.kal")).empty());

    std::string big;
    // Exactly the capacity must load, and the line end after the last point must not count as one
    // more. The next file has one line too many.
    for (std::size_t i = 0; i < CalibrationCapacity; ++i) big += "10 5\r\n";
    svxtest::writeText(dir.file("max.kal"), big);
    EXPECT_EQ(readCalibrationFile(dir.file("max.kal")).size(), CalibrationCapacity);
    svxtest::writeText(dir.file("over.kal"), big + "10 5\r\n");
    try {
        readCalibrationFile(dir.file("over.kal"));
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileErrorKind::Capacity);
    }
    std::vector<CalibrationPoint> many(CalibrationCapacity + 1, {Real(1.0), Real(1.0)});
    EXPECT_THROW(writeCalibrationFile(dir.file("over2.kal"), many, CalibrationLayout::Dialog), FileError);
    // The count is checked before the file is opened, so a refused write leaves nothing behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("over2.kal")));
}

TEST(SciColumns, PeakLinesHaveTheirFixedLength)
{
    svxtest::TempDir dir;
    writePeakLine(dir.file("a.pka"), {Real(-0.5), Real(25.0)});
    EXPECT_EQ(svxtest::readText(dir.file("a.pka")), "-5.00000000000000E-0001  2.50000000000000E+0001\r\n");
    writePeakLine(dir.file("b.pka"), {Real(25.0), Real(0.5), Real(0.3)});
    const std::string line = svxtest::readText(dir.file("b.pka"));
    // A number takes 23 characters: sign column, digit, point, 14 decimals and a six-character
    // exponent. Three of them with two blanks between give 3 * 23 + 2 = 71, plus CR and LF.
    EXPECT_EQ(line.size(), 71u + 2u);
    const auto v = readPeakLine(dir.file("b.pka"), 3);
    EXPECT_EQ(v[0].value(), 25.0L);
    EXPECT_EQ(v[1].value(), 0.5L);
    EXPECT_EQ(v[2].value(), Real(0.3).value());
    // The first file has two numbers, and asking for three is an error instead of a shorter
    // result.
    EXPECT_THROW(readPeakLine(dir.file("a.pka"), 3), FileError);
    EXPECT_THROW(readPeakLine(dir.file("none.pka"), 2), FileError);
}

TEST(SciColumns, ColumnsRoundTrip)
{
    svxtest::TempDir dir;
    const std::vector<Real> x = {Real(1.0), Real(2.5), Real(-3.0)};
    const std::vector<Real> y = {Real(0.0009765625), Real(0.0), Real(6.25e10)};
    writeSciColumns(dir.file("~tmp.tmp"), {x, y});
    // The first line is two numbers of 23 characters, one blank and the line end: 47 + 2 = 49.
    EXPECT_EQ(svxtest::readText(dir.file("~tmp.tmp")).substr(0, 49),
              " 1.00000000000000E+0000  9.76562500000000E-0004\r\n");
    const auto cols = readSciColumns(dir.file("~tmp.tmp"), 2);
    ASSERT_EQ(cols.size(), 2u);
    ASSERT_EQ(cols[0].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(cols[0][i].identical(x[i]));
        EXPECT_TRUE(cols[1][i].identical(y[i]));
    }
    // The third argument limits the rows. The file has three, so a limit of 2 is an error and the
    // rows are not cut off silently. Asking for more columns than the lines hold fails too.
    EXPECT_THROW(readSciColumns(dir.file("~tmp.tmp"), 2, 2), FileError);
    EXPECT_THROW(readSciColumns(dir.file("~tmp.tmp"), 3), FileError);
}

TEST(TextLines, LineEndsAndEndOfFileMark)
{
    // CR, LF and CR LF each end a line, but LF CR counts as two ends with an empty line between. A
    // line end closes its line and starts no new one, so "a" with or without it is one line. The
    // character 1A marks the end of the text and is not returned.
    EXPECT_EQ(splitTextLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(splitTextLines("a\r\n"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(splitTextLines("a\rb\r\rc\r"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(splitTextLines("a\n\rb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(splitTextLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(splitTextLines("a\r\nb\r\n\x1a"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(splitTextLines("").empty());
}

}  // namespace
